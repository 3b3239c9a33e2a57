// The page in headless Chromium (the system's, driven by puppeteer-core), as a person uses
// it: the title, a search and its list, a play that reaches the audio graph, Esc Esc in
// random play, the end and a new start, and disc images picked as the collection. Each
// screen's VGA picture is set beside the Linux program's --png for the same keys, dot for
// dot; the page itself is saved as a screenshot beside them.
// Then a folder picked (VORLANDA.DAT, VORLANDA.CFG and the images): a module on disc 4
// asked for, the disc request answered, the changer's disc played; the order of its discs,
// changed on the form, is remembered for the next pick. Last, a folder walked through its
// directory handle (the page's origin-private one, as a picker would hand it over), with a
// disc folder in it.
//   node page_in_chromium.js NPM_FOLDER SITE LINUX_PICTURES OUTPUT FOLDER IMAGE...
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const [npmFolder, site, linuxPictures, output, folder, ...images] = process.argv.slice(2);
const puppeteer = require(path.join(npmFolder, 'node_modules', 'puppeteer-core'));

const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};
function serve() {
    const server = http.createServer((request, response) => {
        const name = path.join(site, path.normalize(decodeURIComponent(request.url.split('?')[0])).replace(/^\/+/, '') || 'index.html');
        fs.readFile(name, (error, bytes) => {
            if (error) return response.writeHead(404).end();
            response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'}).end(bytes);
        });
    });
    return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const pause = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));
let failures = 0;
function check(condition, what) {
    console.log((condition ? 'ok: ' : 'FAILED: ') + what);
    if (!condition) failures += 1;
}

// A person's pace: a key every 150 ms.
async function type(page, keys) {
    for (const key of keys) {
        if (key.length === 1) await page.keyboard.type(key);
        else await page.keyboard.press(key);
        await pause(150);
    }
}

async function screenText(page) {
    return page.evaluate(() => document.querySelector('.xterm-rows').innerText);
}

async function waitForText(page, text, timeout = 10000) {
    await page.waitForFunction(wanted => document.querySelector('.xterm-rows') &&
                               document.querySelector('.xterm-rows').innerText.includes(wanted), {timeout}, text);
}

// The program's VGA picture against the Linux program's, dot for dot; the page saved too.
async function compareWithLinux(page, name) {
    await page.screenshot({path: path.join(output, name + '.page.png')});
    const linux = fs.readFileSync(path.join(linuxPictures, name + '.png')).toString('base64');
    const differing = await page.evaluate(async linuxPng => {
        const ours = await window.quorvistaPage.picture();
        const image = new Image();
        image.src = 'data:image/png;base64,' + linuxPng;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = 720;
        canvas.height = 400;
        const drawing = canvas.getContext('2d');
        drawing.drawImage(image, 0, 0);
        const theirs = drawing.getImageData(0, 0, 720, 400).data;
        let count = 0;
        for (let dot = 0; dot < 720 * 400; ++dot) {
            const rgb = (theirs[4 * dot] << 16) | (theirs[4 * dot + 1] << 8) | theirs[4 * dot + 2];
            if (rgb !== (ours[dot] & 0xffffff)) count += 1;
        }
        return count;
    }, linux);
    check(differing === 0, name + ': the VGA picture is the Linux program\'s (' + differing + ' dots differ)');
}

// The sound that reached the graph in a tenth of a second, as an RMS.
async function loudness(page) {
    return page.evaluate(async () => {
        const analyser = QuorvistaPlayer.analyser;
        if (!analyser) return 0;
        const samples = new Float32Array(analyser.fftSize);
        let sum = 0, count = 0;
        for (let round = 0; round < 5; ++round) {
            analyser.getFloatTimeDomainData(samples);
            for (const sample of samples) sum += sample * sample;
            count += samples.length;
            await new Promise(resolve => setTimeout(resolve, 20));
        }
        return Math.sqrt(sum / count);
    });
}

(async () => {
    const server = await serve();
    const address = 'http://127.0.0.1:' + server.address().port + '/index.html';
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
    });
    try {
        const page = await browser.newPage();
        page.on('pageerror', error => console.log('page error: ' + error.message));
        await page.setViewport({width: 1000, height: 700});
        await page.goto(address);
        await waitForText(page, 'Mods Quorvista Data Manager');
        await pause(200);
        await compareWithLinux(page, 'title');

        // Ctrl+C copies the selection and leaves the program be: a key after it still acts.
        await browser.defaultBrowserContext().overridePermissions(new URL(address).origin,
                                                                  ['clipboard-read', 'clipboard-write']);
        await page.evaluate(() => terminal.selectAll());
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyC');
        await page.keyboard.up('Control');
        await page.evaluate(() => terminal.clearSelection());
        await type(page, ['Enter']);
        await waitForText(page, 'chaîne de recherche');
        check(!(await page.evaluate(() => window.quorvistaPage.ended())), 'Ctrl+C: the program goes on');
        check((await page.evaluate(() => navigator.clipboard.readText())).includes('Mods Quorvista Data Manager'),
              'Ctrl+C: the selection is in the clipboard');
        await type(page, ['Escape']);
        await waitForText(page, 'Lecture al');

        // At any zoom (the window's size in CSS pixels) the cells grow in whole steps.
        for (const [width, height] of [[1000, 700], [1700, 1100], [2600, 1500]]) {
            await page.setViewport({width, height});
            await pause(300);
            const size = await page.evaluate(() => terminal.options.fontSize);
            check(size % 16 === 0, 'a window of ' + width + 'x' + height + ': the font is ' + size + ' px, a whole step of 16');
        }
        await page.setViewport({width: 1000, height: 700});
        await pause(300);

        await type(page, ['Enter', ...'brodu', 'Enter']);
        await page.waitForFunction(() => !document.querySelector('.xterm-rows').innerText.includes('chaîne de recherche'),
                                   {timeout: 10000}).catch(() => {});
        await pause(300);
        await compareWithLinux(page, 'list');

        await type(page, ['Enter']);
        await page.waitForFunction(() => window.quorvistaPage.playing(), {timeout: 10000});
        // quorvista-play's screen: the module's header, then its keys.
        await waitForText(page, 'Esc or q: back');
        check((await screenText(page)).includes('Module:'), 'the player shows quorvista-play\'s screen');
        await pause(500);
        const heard = await loudness(page);
        await page.screenshot({path: path.join(output, 'player.page.png')});
        check(heard > 0.001, 'a play reached the audio graph (RMS ' + heard.toFixed(4) + ')');
        // quorvista-play's keys: the channel cursor, mute, loop and the texts view.
        await type(page, ['.', 'm', 'l', 't']);
        await waitForText(page, 'of them named');
        const keyed = await screenText(page);
        await page.screenshot({path: path.join(output, 'player-keys.page.png')});
        check(/>2 \[ *muted *\]/.test(keyed) && keyed.includes('looping'),
              'the player\'s keys: channel 2 muted from the cursor, the loop on, the texts shown');
        await type(page, ['Escape']);
        await page.waitForFunction(() => !window.quorvistaPage.playing(), {timeout: 5000});
        await pause(800);
        await compareWithLinux(page, 'list_after_play');

        // Random play: Esc ends the player, the next Esc (in the grace after it) random play.
        await type(page, ['Escape']);
        await waitForText(page, 'Lecture al');
        await type(page, ['ArrowDown', 'Enter']);
        await page.waitForFunction(() => window.quorvistaPage.playing(), {timeout: 10000});
        await pause(500);
        await type(page, ['Escape', 'Escape']);
        await page.waitForFunction(() => !window.quorvistaPage.playing(), {timeout: 5000});
        await pause(1000);
        check(!(await page.evaluate(() => window.quorvistaPage.playing())), 'Esc Esc: no player after random play');
        await compareWithLinux(page, 'title');

        // Esc at the menu ends the program; the page offers a new start.
        await type(page, ['Escape']);
        await page.waitForFunction(() => window.quorvistaPage.ended(), {timeout: 5000});
        await page.screenshot({path: path.join(output, 'ended.page.png')});
        check(await page.evaluate(() => document.getElementById('ended-text').textContent === 'Quorvista has ended.'),
              'Esc at the menu: the page says the program ended (code 0) and offers a new start');
        await page.click('#start-again');
        await waitForText(page, 'Mods Quorvista Data Manager');

        // The disc images, picked.
        await page.click('#collection summary');
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#pick-images')]);
        await chooser.accept(images);
        await page.waitForFunction(() => document.getElementById('discs').value.split('\n').length === 4, {timeout: 5000});
        await page.screenshot({path: path.join(output, 'collection.page.png')});
        await page.click('#start-collection');

        await waitForText(page, 'Mods Quorvista Data Manager');
        await page.focus('.xterm-helper-textarea');
        await type(page, ['Enter', ...'brodu', 'Enter']);
        await pause(500);
        await type(page, ['Enter']);
        await page.waitForFunction(() => window.quorvistaPage.playing(), {timeout: 10000});
        await pause(500);
        const heardFromImage = await loudness(page);
        check(heardFromImage > 0.001, 'a module from a picked image reached the audio graph (RMS ' + heardFromImage.toFixed(4) + ')');
        await type(page, ['Escape']);
        await page.waitForFunction(() => !window.quorvistaPage.playing(), {timeout: 5000});

        // Ctrl+Pause is the PC's Ctrl-Break: the program ends (255), the page offers a new start.
        await pause(800);
        await page.keyboard.down('Control');
        await page.keyboard.press('Pause');
        await page.keyboard.up('Control');
        await page.waitForFunction(() => window.quorvistaPage.ended(), {timeout: 5000});
        check(await page.evaluate(() => document.getElementById('ended-text').textContent.includes('exit code 255')),
              'Ctrl+Pause: the program ended by Ctrl-Break (exit code 255)');

        // The folder, picked through the folder input; its discs in the order of their names.
        const folderInput = await page.$('#folder-input');
        await folderInput.uploadFile(folder);
        await page.waitForFunction(() => document.getElementById('discs').value.split('\n').length === 4, {timeout: 10000});
        const found = await page.evaluate(() => document.getElementById('collection-found').textContent);
        check(found.startsWith('7 files, 4 discs') && !found.includes('demo'), 'the folder picked: ' + found);
        await page.click('#start-collection');
        await waitForText(page, 'Mods Quorvista Data Manager');
        await page.focus('.xterm-helper-textarea');
        // ARNNEM lies on disc 4 alone: the prompt, a key, the changer's disc 4, six seconds' settle.
        await type(page, ['Enter', ...'arnnem', 'Enter']);
        await pause(500);
        await type(page, ['Enter']);
        await waitForText(page, 'Insérez le CD Mods Quorvista n°4');
        await page.screenshot({path: path.join(output, 'disc-request.page.png')});
        // Esc and x typed during the settle wait for the program, as two keys: after the
        // player, Esc leaves the list (as Alt+X, one key, it would not).
        await type(page, [' ', 'Escape', 'x']);
        await page.waitForFunction(() => window.quorvistaPage.playing(), {timeout: 15000});
        await pause(500);
        const heardFromDisc4 = await loudness(page);
        check(heardFromDisc4 > 0.001, 'the module of disc 4, after the prompt, reached the audio graph (RMS ' +
              heardFromDisc4.toFixed(4) + ')');
        await type(page, ['Escape']);
        await waitForText(page, 'Lecture al');
        check(!(await screenText(page)).includes('jouer le morceau'),
              'Esc typed ahead during the settle left the list after the player');

        // The discs in another order, kept for the next pick of the same folder.
        const reversed = (await page.evaluate(() => document.getElementById('discs').value)).split('\n').reverse().join('\n');
        await page.evaluate(order => {
            document.getElementById('collection').open = true;
            document.getElementById('discs').value = order;
        }, reversed);
        await page.click('#start-collection');
        await waitForText(page, 'Mods Quorvista Data Manager');
        await page.reload();
        await waitForText(page, 'Mods Quorvista Data Manager');
        await (await page.$('#folder-input')).uploadFile(folder);
        await page.waitForFunction(() => document.getElementById('discs').value.split('\n').length === 4, {timeout: 10000});
        check(await page.evaluate(() => document.getElementById('discs').value) === reversed,
              'the order of the discs is remembered for the next pick');

        // --check over the picked images, read through the Worker's blocks, finds what the
        // Linux program finds in the same files.
        const checked = await page.evaluate(() => window.quorvistaPage.run(
            ['--check', '--cdrom', 'D=/collection/disc1.iso,/collection/disc2.iso,/collection/disc3.iso,/collection/disc4.iso',
             '/collection']));
        const findings = (await screenText(page)).split('\n').filter(line => line.includes('is disc'))
                             .map(line => line.replace('/collection/', '').trimEnd());
        const linuxFindings = fs.readFileSync(path.join(linuxPictures, 'check.txt'), 'utf8').trimEnd().split('\n');
        check(findings.length === 4 && findings.join('\n') === linuxFindings.join('\n'),
              '--check of the picked images finds what Linux finds (' + findings.length + ' discs, ' +
              checked.milliseconds.toFixed(0) + ' ms)');
        const checkText = await screenText(page);
        check(checkText.includes('the player PLAY.SH is not started here') && !checkText.includes('PROBLEM'),
              '--check on the page does not judge the player it never runs');

        const catalogue = fs.readFileSync(path.join(folder, 'VORLANDA.DAT')).toString('base64');
        const module = fs.readFileSync(path.join(linuxPictures, 'demo', 'DISC4', 'MODULES', 'MISC', 'TECHNO.N-Z',
                                                 'ARNNEM81.MOD')).toString('base64');
        const walked = await page.evaluate(async (catalogueBytes, moduleBytes) => {
            const bytes = text => Uint8Array.from(atob(text), character => character.charCodeAt(0));
            const root = await navigator.storage.getDirectory();
            const write = async (folderHandle, name, content) => {
                const writable = await (await folderHandle.getFileHandle(name, {create: true})).createWritable();
                await writable.write(content);
                await writable.close();
            };
            await write(root, 'VORLANDA.DAT', bytes(catalogueBytes));
            await write(root, 'VORLANDA.CFG', 'PLAYER.EXE\r\n\r\n');
            let at = await root.getDirectoryHandle('DISC4', {create: true});
            for (const name of ['MODULES', 'MISC', 'TECHNO.N-Z']) at = await at.getDirectoryHandle(name, {create: true});
            await write(at, 'ARNNEM81.MOD', bytes(moduleBytes));
            takeCollection(await filesOfHandle(root, '', []));
            return document.getElementById('discs').value;
        }, catalogue, module);
        check(walked === 'DISC4', 'the folder walked by its handle: its disc folder ' + walked);
        await page.click('#start-collection');
        await waitForText(page, 'Mods Quorvista Data Manager');
        await page.focus('.xterm-helper-textarea');
        await type(page, ['Enter', ...'arnnem', 'Enter']);
        await pause(500);
        await type(page, ['Enter']);
        await page.waitForFunction(() => window.quorvistaPage.playing(), {timeout: 10000});
        await pause(500);
        const heardFromFolder = await loudness(page);
        check(heardFromFolder > 0.001, 'the module of the walked folder reached the audio graph (RMS ' +
              heardFromFolder.toFixed(4) + ')');
        await type(page, ['Escape']);

        // The licence page names what the site holds, each with its text.
        await page.goto(address.replace('index.html', 'licences.html'));
        const parts = await page.evaluate(() => Array.from(document.querySelectorAll('h2'), part => part.textContent));
        check(['libcdio', 'libopenmpt', 'xterm.js', 'emscripten'].every(name => parts.some(part => part.includes(name))) &&
              (await page.evaluate(() => document.querySelectorAll('pre').length)) === parts.length,
              'the licence page: ' + parts.join(', '));
    } finally {
        await browser.close();
        server.close();
    }
    process.exit(failures === 0 ? 0 : 1);
})().catch(error => {
    console.log('FAILED: ' + error.stack);
    process.exit(1);
});
