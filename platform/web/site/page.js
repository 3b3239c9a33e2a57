// The page: the program's screen in xterm.js, the program itself in a Worker, and the
// page's own module player.
'use strict';

const columns = 80, rows = 25, baseFontSize = 16;
const screen = document.getElementById('screen');
const endedPanel = document.getElementById('ended');
const terminal = new Terminal({
    cols: columns, rows, fontSize: baseFontSize, fontFamily: 'DejaVu Sans Mono, monospace',
    lineHeight: 1, letterSpacing: 0, customGlyphs: true, cursorBlink: false, scrollback: 0,
    allowProposedApi: true, theme: {background: '#000000'},
});
terminal.open(screen);
const encoder = new TextEncoder();
let worker = null;
let player = null;

// The screen grows in whole steps of its first size, so that each cell stays whole at any
// zoom (a zoom changes the window's size in CSS pixels).
function scaleScreen() {
    const available = {width: window.innerWidth, height: window.innerHeight - 48};
    const element = screen.querySelector('.xterm-screen');
    if (!element) return;
    const size = {width: element.offsetWidth / terminal.options.fontSize, height: element.offsetHeight / terminal.options.fontSize};
    const step = Math.max(1, Math.floor(Math.min(available.width / (size.width * baseFontSize),
                                                 available.height / (size.height * baseFontSize))));
    if (terminal.options.fontSize !== baseFontSize * step) terminal.options.fontSize = baseFontSize * step;
}
window.addEventListener('resize', scaleScreen);

function send(bytes) {
    if (player) player.typed(bytes);
    else if (worker) worker.postMessage({type: 'typed', bytes: Array.from(bytes)});
}

function askBreak() {
    if (worker && !player) worker.postMessage({type: 'break'});
}

terminal.onData(data => send(encoder.encode(data)));
terminal.onBinary(data => send(Uint8Array.from(data, c => c.charCodeAt(0))));
terminal.attachCustomKeyEventHandler(event => {
    if (event.type !== 'keydown') return true;
    // Ctrl+C copies, as everywhere on a page; Ctrl-Break has a key of its own.
    if (event.ctrlKey && !event.altKey && (event.key === 'c' || event.key === 'C')) {
        if (terminal.hasSelection()) navigator.clipboard.writeText(terminal.getSelection());
        return false;
    }
    if (event.ctrlKey && (event.code === 'Pause' || event.key === 'Cancel' || event.key === 'Pause')) {
        askBreak();
        return false;
    }
    return true;
});
document.getElementById('break').addEventListener('click', () => {
    askBreak();
    terminal.focus();
});

function startProgram(programArguments) {
    endedPanel.hidden = true;
    terminal.reset();
    worker = new Worker('worker.js');
    worker.onmessage = event => {
        const message = event.data;
        if (message.type === 'terminal') terminal.write(message.bytes);
        if (message.type === 'output') terminal.write(message.line.replace(/\n/g, '\r\n') + '\r\n');
        if (message.type === 'play') playModule(message.module, message.name);
        if (message.type === 'ended') programEnded(message.code);
    };
    worker.postMessage({type: 'start', arguments: programArguments});
    terminal.focus();
}

function programEnded(code) {
    worker.terminate();
    worker = null;
    document.getElementById('ended-text').textContent =
        code === 0 ? 'Quorvista has ended.' : 'Quorvista has ended (exit code ' + code + ').';
    endedPanel.hidden = false;
    document.getElementById('start-again').focus();
}
document.getElementById('start-again').addEventListener('click', () => startProgram(currentArguments()));

function currentArguments() {
    return ['--ui', 'terminal', '--demo'];
}

function playModule(module, name) {
    player = QuorvistaPlayer.start(terminal, module, name, () => {
        player = null;
        worker.postMessage({type: 'playerEnded'});
    });
}

window.addEventListener('load', () => {
    scaleScreen();
    startProgram(currentArguments());
});
