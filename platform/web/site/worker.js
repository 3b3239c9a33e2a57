// The program runs here, off the page's thread. Its waits for a key, for the clock and for
// the player yield to this Worker's events, by which the page's keys and news come in.
importScripts('quorvista.js');

// typed: the keys, each the bytes the terminal sent for it.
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

// How long the program worked on the last keys before it waited again, for the figures.
page.waiting = () => {
    if (page.typedAt) postMessage({type: 'busy', milliseconds: performance.now() - page.typedAt});
    page.typedAt = 0;
};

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
// for many: reads go by aligned blocks of 128 KB, and the last blocks read of each file are
// kept (an image's folders lie together, so a few blocks serve the walks through them).
const blockBytes = 128 * 1024;
const blocksKept = 32;

function readAhead(WORKERFS) {
    const reader = new FileReaderSync();
    const blockOf = (node, index) => {
        const blocks = node.blocks || (node.blocks = new Map());
        let block = blocks.get(index);
        if (block) {
            blocks.delete(index);
        } else {
            const slice = node.contents.slice(index * blockBytes, (index + 1) * blockBytes);
            block = new Uint8Array(reader.readAsArrayBuffer(slice));
            if (blocks.size >= blocksKept) blocks.delete(blocks.keys().next().value);
        }
        blocks.set(index, block);  // the newest last
        return block;
    };
    WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
        const node = stream.node;
        const end = Math.min(position + length, node.size);
        for (let at = position; at < end;) {
            const index = Math.floor(at / blockBytes);
            const block = blockOf(node, index);
            const from = at - index * blockBytes;
            const count = Math.min(end - at, blockBytes - from);
            buffer.set(block.subarray(from, from + count), offset + (at - position));
            at += count;
        }
        return Math.max(0, end - position);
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
        page.typedAt = performance.now();
        page.typed.push(Uint8Array.from(message.bytes));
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
