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

function start(message) {
    createQuorvista({
        arguments: message.arguments,
        page,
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
};
