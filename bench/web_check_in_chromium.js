// --check of four disc images picked on the page, in headless Chromium: the Worker reads the
// picked files through its read-ahead. From the Worker's start to the program's end (the
// WebAssembly module's start included); medians of the runs.
//   node web_check_in_chromium.js NPM_FOLDER SITE_URL PROGRAM_FOLDER IMAGE... [--runs N]
'use strict';

const fs = require('fs');
const path = require('path');
const [npmFolder, address, programFolder, ...rest] = process.argv.slice(2);
const runsAt = rest.indexOf('--runs');
const runs = runsAt < 0 ? 5 : Number(rest[runsAt + 1]);
const images = runsAt < 0 ? rest : rest.slice(0, runsAt);
const puppeteer = require(path.resolve(npmFolder, 'node_modules', 'puppeteer-core'));

(async () => {
    const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                            args: ['--no-sandbox']});
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForFunction(() => document.querySelector('.xterm-rows') &&
                               document.querySelector('.xterm-rows').innerText.includes('Mods Quorvista Data Manager'));
    await page.click('#collection summary');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#pick-images')]);
    const files = ['VORLANDA.DAT', 'VORLANDA.CFG'].map(name => path.join(programFolder, name)).concat(images);
    await chooser.accept(files.filter(file => fs.existsSync(file)));
    const drive = 'D=' + images.map(image => '/collection/' + path.basename(image)).join(',');
    const times = [];
    let code = 0;
    for (let run = 0; run < runs; ++run) {
        const result = await page.evaluate(arguments_ => window.quorvistaPage.run(arguments_),
                                           ['--check', '--cdrom', drive, '/collection']);
        times.push(result.milliseconds);
        code = result.code;
    }
    const text = await page.evaluate(() => document.querySelector('.xterm-rows').innerText);
    await browser.close();
    console.log(text.split('\n').filter(line => /disc \d|problem|well/.test(line)).join('\n'));
    times.sort((a, b) => a - b);
    console.log('--check of ' + images.length + ' images: median ' + times[Math.floor(runs / 2)].toFixed(0) + ' ms of ' +
                times.map(time => time.toFixed(0)).join(', ') + ' (exit code ' + code + ')');
})();
