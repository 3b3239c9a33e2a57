// The page's module player: libopenmpt in an AudioWorklet, its screen in the terminal, the
// keys of quorvista-play.
'use strict';

const QuorvistaPlayer = (() => {
    const seekSeconds = 5, gainStep = 3, lowestGain = -30, highestGain = 6;
    let context = null, ready = null;

    // One audio graph for the page: the worklet's script and libopenmpt's code, compiled once.
    function audio() {
        if (!ready) {
            context = new AudioContext();
            ready = Promise.all([WebAssembly.compileStreaming(fetch('openmpt.wasm')),
                                 context.audioWorklet.addModule('player-worklet.js')]).then(([wasm]) => wasm);
        }
        context.resume();
        return ready;
    }

    function clock(seconds) {
        const whole = Math.max(0, Math.floor(seconds));
        return Math.floor(whole / 60) + ':' + String(whole % 60).padStart(2, '0');
    }

    // The keys as the terminal sends them.
    function commandOf(text) {
        const arrows = {'\x1b[D': 'seekBack', '\x1b[C': 'seekOn', '\x1b[5~': 'subsongBefore', '\x1b[6~': 'subsongAfter'};
        if (arrows[text]) return {action: arrows[text]};
        if (text === '\x1b' || text === 'q' || text === 'Q') return {action: 'end'};
        if (text === ' ') return {action: 'pause'};
        if (text === '+' || text === '=') return {action: 'louder'};
        if (text === '-' || text === '_') return {action: 'softer'};
        if (text === '[') return {action: 'subsongBefore'};
        if (text === ']') return {action: 'subsongAfter'};
        if (text >= '1' && text <= '9' && text.length === 1) return {action: 'mute', channel: text.charCodeAt(0) - 49};
        if (text === '0') return {action: 'mute', channel: 9};
        return null;
    }

    function start(terminal, module, name, done) {
        const decoder = new TextDecoder();
        let node = null, state = null, header = [], gain = 0, finished = false, analyser = null;
        const keysLine = 'Esc end  Space pause  \u2190\u2192 5 s  +/- volume  1-0 mute  [ ] subsong';

        function draw() {
            let text = '\x1b[0m\x1b[H\x1b[2J';
            for (const line of header) text += line + '\r\n';
            if (state) {
                const bar = 40, filled = state.seconds > 0 ? Math.round(bar * Math.min(1, state.position / state.seconds)) : 0;
                text += '\r\n  ' + (state.paused ? '\u2016 ' : '\u25b6 ') + clock(state.position) + ' / ' + clock(state.seconds) +
                        '  ' + '\u2588'.repeat(filled) + '\u2591'.repeat(bar - filled) +
                        '  ' + (gain >= 0 ? '+' : '') + gain + ' dB' +
                        (state.subsongs > 1 ? '  subsong ' + (state.subsong + 1) + '/' + state.subsongs : '') + '\r\n';
                text += '  order ' + state.order + '  pattern ' + state.pattern + '  row ' + state.row + '\r\n';
                text += '  ' + keysLine + '\r\n\r\n';
                for (let channel = 0; channel < Math.min(state.channels, 16); ++channel) {
                    const level = Math.round(30 * state.levels[channel]);
                    text += '  ' + String(channel + 1).padStart(2) + ' ' +
                            (state.muted[channel] ? 'muted' : '\u2588'.repeat(level)) + '\r\n';
                }
            }
            terminal.write(text);
        }

        function end() {
            if (finished) return;
            finished = true;
            if (node) {
                node.port.postMessage({pause: true});
                node.disconnect();
            }
            done();
        }

        header = ['  ' + name, '  (opening)'];
        draw();
        audio().then(wasm => {
            if (finished) return;
            node = new AudioWorkletNode(context, 'quorvista-module', {
                numberOfInputs: 0, outputChannelCount: [2], processorOptions: {wasm, module},
            });
            analyser = context.createAnalyser();
            node.connect(analyser);
            analyser.connect(context.destination);
            QuorvistaPlayer.analyser = analyser;
            node.port.onmessage = event => {
                const message = event.data;
                if (message.type === 'opened')
                    header = ['  ' + name + '  ' + message.kind, '  ' + (message.title || '(no title)') +
                              (message.tracker ? '  (' + message.tracker + ')' : '')];
                if (message.type === 'state') state = message;
                if (message.type === 'failed') {
                    header = ['  ' + name + ': libopenmpt cannot read this module'];
                    draw();
                    return setTimeout(end, 2000);
                }
                if (message.type === 'ended') return end();
                draw();
            };
        }, error => {
            header = ['  ' + name + ': no sound here (' + error + ')'];
            draw();
            setTimeout(end, 2000);
        });

        function obey(command) {
            if (command.action === 'end') return end();
            if (!node || !state) return;
            const send = message => node.port.postMessage(message);
            if (command.action === 'pause') send({pause: !state.paused});
            if (command.action === 'seekBack') send({seek: Math.max(0, state.position - seekSeconds)});
            // Never past the end: an arrow does not end the module.
            if (command.action === 'seekOn' && state.position + seekSeconds < state.seconds) send({seek: state.position + seekSeconds});
            if (command.action === 'louder') send({gain: gain = Math.min(gain + gainStep, highestGain)});
            if (command.action === 'softer') send({gain: gain = Math.max(gain - gainStep, lowestGain)});
            if (command.action === 'mute') send({mute: command.channel});
            if (command.action === 'subsongBefore' && state.subsong > 0) send({subsong: state.subsong - 1});
            if (command.action === 'subsongAfter' && state.subsong + 1 < state.subsongs) send({subsong: state.subsong + 1});
        }

        return {
            typed(bytes) {
                const command = commandOf(decoder.decode(bytes));
                if (command) obey(command);
            },
            stop() {
                end();
                return null;
            },
        };
    }

    return {start, analyser: null};
})();
