// The page's module player: quorvista-play's decoder and screen with libopenmpt in an
// AudioWorklet (player-worklet.js); the keys go to it as the terminal sends them.
'use strict';

const QuorvistaPlayer = (() => {
    const sampleRate = 48000;  // the decoder's
    let context = null, ready = null;

    // One audio graph for the page: the worklet's script and its code, compiled once.
    function audio() {
        if (!ready) {
            context = new AudioContext({sampleRate});
            ready = Promise.all([WebAssembly.compileStreaming(fetch('openmpt.wasm')),
                                 context.audioWorklet.addModule('player-worklet.js')]).then(([wasm]) => wasm);
        }
        context.resume();
        return ready;
    }

    function start(terminal, module, name, done) {
        let node = null, finished = false;
        // The player's screen goes down a line with a bare line feed, as a terminal's does.
        terminal.options.convertEol = true;

        function end() {
            if (finished) return;
            finished = true;
            terminal.options.convertEol = false;
            if (node) node.disconnect();
            done();
        }

        audio().then(wasm => {
            if (finished) return;
            node = new AudioWorkletNode(context, 'quorvista-module', {
                numberOfInputs: 0, outputChannelCount: [2],
                processorOptions: {wasm, module, name: new TextEncoder().encode(name)},
            });
            const analyser = context.createAnalyser();
            node.connect(analyser);
            analyser.connect(context.destination);
            QuorvistaPlayer.analyser = analyser;
            node.port.onmessage = event => {
                const message = event.data;
                if (message.type === 'screen') terminal.write(message.text);
                if (message.type === 'ended') end();
                if (message.type === 'failed') {
                    terminal.write('\x1b[0m\x1b[H\x1b[2J  ' + name + ': ' + message.reason + '\r\n');
                    setTimeout(end, 2000);
                }
            };
        }, error => {
            terminal.write('\x1b[0m\x1b[H\x1b[2J  ' + name + ': no sound here (' + error + ')\r\n');
            setTimeout(end, 2000);
        });

        return {
            typed(bytes) {
                if (node) node.port.postMessage({key: bytes});
            },
            stop() {
                end();
                return null;
            },
        };
    }

    return {start, analyser: null};
})();
