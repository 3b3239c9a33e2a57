// The page: the program's screen in xterm.js, the program itself in a Worker, and the
// page's own module player.
'use strict';

const columns = 80, rows = 25, baseFontSize = 16;
const screen = document.getElementById('screen');
const endedPanel = document.getElementById('ended');
const terminal = new Terminal({
    cols: columns, rows, fontSize: baseFontSize, fontFamily: 'DejaVu Sans Mono, monospace',
    lineHeight: 1, letterSpacing: 0, customGlyphs: true, cursorBlink: false, scrollback: 0,
    theme: {background: '#000000'},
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
    // Ctrl+C copies, as everywhere on a page (the browser's copy, which the terminal answers
    // with its selection), and never reaches the program; Ctrl-Break has a key of its own.
    if (event.ctrlKey && !event.altKey && (event.key === 'c' || event.key === 'C')) return false;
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
        if (message.type === 'picture' && pictureWanted) pictureWanted(message.dots);
        if (message.type === 'busy') window.quorvistaPage.lastBusy = message.milliseconds;
    };
    worker.postMessage({type: 'start', arguments: programArguments, files: collectionFiles});
    terminal.focus();
}

// For the tests: the program's VGA picture, and the player's analyser.
let pictureWanted = null;
window.quorvistaPage = {
    picture: () => new Promise(resolve => {
        pictureWanted = dots => {
            pictureWanted = null;
            resolve(Array.from(dots));
        };
        worker.postMessage({type: 'picture'});
    }),
    playing: () => player !== null,
    // A run of the program with these arguments over the collection picked, for the figures.
    run: programArguments => new Promise(resolve => {
        const started = performance.now();
        window.quorvistaPage.onEnd = code => resolve({code, milliseconds: performance.now() - started});
        if (worker) worker.terminate();
        startProgram(programArguments);
    }),
    ended: () => !endedPanel.hidden,
};

function programEnded(code) {
    if (window.quorvistaPage.onEnd) window.quorvistaPage.onEnd(code);
    window.quorvistaPage.onEnd = null;
    worker.terminate();
    worker = null;
    document.getElementById('ended-text').textContent =
        code === 0 ? 'Quorvista has ended.' : 'Quorvista has ended (exit code ' + code + ').';
    endedPanel.hidden = false;
    document.getElementById('start-again').focus();
}
document.getElementById('start-again').addEventListener('click', () => startProgram(currentArguments()));

// The collection: the demo, or the user's files, each {name: its path, data: the File}.
let collectionFiles = null;
const storedDrives = 'quorvista.drives';
const driveLetter = document.getElementById('drive-letter');
const discsField = document.getElementById('discs');
const problem = document.getElementById('collection-problem');

function currentArguments() {
    const common = ['--ui', 'terminal'];
    if (!collectionFiles) return common.concat(['--demo']);
    const catalogue = collectionFiles.find(file => /(^|\/)VORLANDA\.DAT$/i.test(file.name));
    const programFolder = catalogue ? '/collection/' + catalogue.name.replace(/\/?[^/]*$/, '') : null;
    const discs = discsField.value.split('\n').map(line => line.trim()).filter(line => line);
    const drive = ['--cdrom', driveLetter.value.toUpperCase() + '=' + discs.map(disc => '/collection/' + disc).join(',')];
    // Without a catalogue of its own the demo's program folder serves, with these discs.
    return (programFolder ? [] : ['--demo-catalogue']).concat(common, discs.length ? drive : [],
                                                               programFolder ? [programFolder] : []);
}

// The folders at the top that hold a MODULES folder, then the images (a cue sheet, not the
// BIN it names), in the order of their names.
function discsOf(files) {
    const folders = new Set(), images = [];
    for (const file of files) {
        const parts = file.name.split('/');
        const modules = parts.findIndex(part => part.toUpperCase() === 'MODULES');
        if (modules > 0) folders.add(parts.slice(0, modules).join('/'));
        if (/\.(iso|cue)$/i.test(file.name)) images.push(file.name);
    }
    const cueSheets = images.filter(name => /\.cue$/i.test(name)).map(name => name.replace(/\.cue$/i, '').toUpperCase());
    const plainImages = images.filter(name => !/\.iso$/i.test(name) || !cueSheets.includes(name.replace(/\.iso$/i, '').toUpperCase()));
    return [...folders].sort().concat(plainImages.sort());
}

function takeCollection(files) {
    problem.textContent = '';
    if (files.some(file => file.name.includes(','))) {
        problem.textContent = 'A name holds a comma, which the list of discs cannot hold: rename it first.';
        return;
    }
    collectionFiles = files;
    const stored = JSON.parse(localStorage.getItem(storedDrives) || 'null');
    const found = discsOf(files);
    const remembered = stored && stored.discs.every(disc => found.includes(disc)) ? stored : null;
    driveLetter.value = remembered ? remembered.letter : 'D';
    discsField.value = (remembered ? remembered.discs : found).join('\n');
    const catalogue = files.some(file => /(^|\/)VORLANDA\.DAT$/i.test(file.name));
    document.getElementById('collection-found').textContent = files.length + ' files, ' + found.length + ' discs' +
        (catalogue ? '' : ', no VORLANDA.DAT: the demo\'s catalogue and set-up serve');
    document.getElementById('collection').open = true;
}

document.getElementById('start-collection').addEventListener('click', () => {
    if (!collectionFiles) {
        problem.textContent = 'Pick a folder or images first.';
        return;
    }
    if (!/^[A-Za-z]$/.test(driveLetter.value)) {
        problem.textContent = 'The drive is one letter.';
        return;
    }
    const discs = discsField.value.split('\n').map(line => line.trim()).filter(line => line);
    localStorage.setItem(storedDrives, JSON.stringify({letter: driveLetter.value.toUpperCase(), discs}));
    restartProgram();
});
document.getElementById('start-demo').addEventListener('click', () => {
    collectionFiles = null;
    restartProgram();
});

function restartProgram() {
    document.getElementById('collection').open = false;
    window.scrollTo(0, 0);
    if (worker) worker.terminate();
    worker = null;
    player = player && player.stop();
    startProgram(currentArguments());
}

// A directory handle where the browser has one (a walk of milliseconds), the folder input
// elsewhere (which takes seconds over a whole collection).
async function filesOfHandle(handle, prefix, into) {
    for await (const entry of handle.values()) {
        if (entry.kind === 'file') into.push({name: prefix + entry.name, data: await entry.getFile()});
        else await filesOfHandle(entry, prefix + entry.name + '/', into);
    }
    return into;
}
document.getElementById('pick-folder').addEventListener('click', async () => {
    if (!window.showDirectoryPicker) return document.getElementById('folder-input').click();
    try {
        takeCollection(await filesOfHandle(await window.showDirectoryPicker(), '', []));
    } catch (error) {
        if (error.name !== 'AbortError') problem.textContent = String(error);
    }
});
document.getElementById('folder-input').addEventListener('change', event => {
    // The first part of each path is the picked folder itself.
    takeCollection(Array.from(event.target.files, file => ({name: file.webkitRelativePath.replace(/^[^/]*\//, ''), data: file})));
});
document.getElementById('pick-images').addEventListener('click', () => document.getElementById('images-input').click());
document.getElementById('images-input').addEventListener('change', event => {
    takeCollection(Array.from(event.target.files, file => ({name: file.name, data: file})));
});
document.addEventListener('dragover', event => event.preventDefault());
document.addEventListener('drop', event => {
    event.preventDefault();
    takeCollection(Array.from(event.dataTransfer.files, file => ({name: file.name, data: file})));
});

function playModule(module, name) {
    const playingFor = worker;
    player = QuorvistaPlayer.start(terminal, module, name, () => {
        player = null;
        // A new start may have ended the program meanwhile.
        if (worker === playingFor) worker.postMessage({type: 'playerEnded'});
    });
}

window.addEventListener('load', () => {
    scaleScreen();
    startProgram(currentArguments());
});
