// The program runs here, off the page's thread. Its waits for a key, for the clock and for
// the player yield to this Worker's events, by which the page's keys and news come in.
importScripts('quorvista.js');

const page = {
    typed: [], breakAsked: false, wake: null, playerEnded: null,
    play(module, name) {
        return new Promise(resolve => {
            page.playerEnded = () => {
                page.playerEnded = null;
                resolve();
            };
            postMessage({type: 'play', module, name}, [module.buffer]);
        });
    },
};
let ended = false;
let program = null;

function wake() {
    if (page.wake) page.wake();
}

function end(code) {
    if (ended) return;
    ended = true;
    postMessage({type: 'ended', code});
}

// A program that ends inside an awaited wait leaves by a thrown ExitStatus.
self.addEventListener('unhandledrejection', event => {
    if (event.reason && event.reason.name === 'ExitStatus') {
        event.preventDefault();
        end(event.reason.status);
    }
});
self.addEventListener('error', event => {
    if (event.error && event.error.name === 'ExitStatus') {
        event.preventDefault();
        end(event.error.status);
    }
});

// A picked file is read through FileReaderSync, which costs about the same for a sector as
// for many: each read takes this much ahead, and the next reads are served from it.
const readAheadBytes = 128 * 1024;

function readAhead(WORKERFS) {
    const reader = new FileReaderSync();
    WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
        const node = stream.node;
        if (position >= node.size) return 0;
        const end = Math.min(position + length, node.size);
        let held = node.readAhead;
        if (!held || position < held.start || end > held.start + held.bytes.length) {
            const slice = node.contents.slice(position, position + Math.max(readAheadBytes, end - position));
            held = node.readAhead = {start: position, bytes: new Uint8Array(reader.readAsArrayBuffer(slice))};
        }
        buffer.set(held.bytes.subarray(position - held.start, end - held.start), offset);
        return end - position;
    };
}

// The user's files, each {name: its path in the collection, data: the File}, under
// /collection.
function mountCollection(module, files) {
    const WORKERFS = module.FS.filesystems.WORKERFS;
    readAhead(WORKERFS);
    module.FS.mkdir('/collection');
    module.FS.mount(WORKERFS, {blobs: files}, '/collection');
}

function start(message) {
    createQuorvista({
        arguments: message.arguments,
        page,
        preRun: [module => {
            program = module;
            if (message.files) mountCollection(module, message.files);
        }],
        print: line => postMessage({type: 'output', line}),
        printErr: line => postMessage({type: 'output', line}),
        onExit: end,
        onAbort: reason => {
            postMessage({type: 'output', line: 'quorvista: ' + reason});
            end(134);
        },
    });
}

onmessage = event => {
    const message = event.data;
    if (message.type === 'start') start(message);
    if (message.type === 'typed') {
        page.typed.push(...message.bytes);
        wake();
    }
    if (message.type === 'break') {
        page.breakAsked = true;
        wake();
    }
    if (message.type === 'playerEnded' && page.playerEnded) page.playerEnded();
    // The VGA picture of the screen (720 x 400, 0xRRGGBB a dot), for the tests.
    if (message.type === 'picture' && program) {
        const at = program._quorvistaPicture() / 4;
        postMessage({type: 'picture', dots: program.HEAPU32.slice(at, at + 720 * 400)});
    }
};
