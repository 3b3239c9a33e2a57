// Runs the browser's program (site/quorvista.js) in node, for the tests: the folders given
// with --mount are the host's own at the same paths, the rest of the arguments are the
// program's. Its exit code is the program's.
//   node run_in_node.js SITE [--mount FOLDER]... -- ARGUMENTS...
'use strict';

const path = require('path');
const site = path.resolve(process.argv[2]);
const rest = process.argv.slice(3);
const separator = rest.indexOf('--');
const ours = separator < 0 ? [] : rest.slice(0, separator);
const programArguments = separator < 0 ? rest : rest.slice(separator + 1);
const mounts = [];
for (let i = 0; i < ours.length; i += 2) {
    if (ours[i] !== '--mount' || i + 1 >= ours.length) {
        console.error('run_in_node: expected --mount FOLDER, got ' + ours[i]);
        process.exit(2);
    }
    mounts.push(path.resolve(ours[i + 1]));
}

// emscripten's glue would fetch the wasm if node has fetch; it is to read the file.
delete globalThis.fetch;
const createQuorvista = require(path.join(site, 'quorvista.js'));
createQuorvista({
    arguments: programArguments,
    // The page's player, here a line on standard error for each module played.
    page: {
        typed: [], breakAsked: false, wake: null,
        play: (module, name) => Promise.resolve(process.stderr.write('played ' + name + ' (' + module.length + ' bytes)\n')),
    },
    preRun: [module => {
        for (const folder of mounts) {
            module.FS.mkdirTree(folder);
            module.FS.mount(module.FS.filesystems.NODEFS, {root: folder}, folder);
        }
        module.FS.chdir(process.cwd().startsWith(mounts[0] || '\0') ? process.cwd() : '/');
    }],
    onExit: code => process.exit(code),
});
