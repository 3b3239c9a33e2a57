// The page's module player.
'use strict';

const QuorvistaPlayer = {
    start(terminal, module, name, done) {
        terminal.write('\x1b[0m\x1b[2J\x1b[H' + name + ' (' + module.length + ' bytes)\r\nEsc: back\r\n');
        return {
            typed(bytes) {
                if (bytes.length === 1 && bytes[0] === 27) done();
            },
        };
    },
};
