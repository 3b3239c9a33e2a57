// Figures of the page in headless Chromium: load to title, a key to its screen (a menu
// move), Enter to the result list (a search of the demo's whole catalogue and its screen),
// and of that the program's own time in the Worker until it waits again.
// Medians of the runs; each run a fresh page.
//   node web_in_chromium.js NPM_FOLDER SITE_URL [RUNS]
'use strict';

const path = require('path');
const [npmFolder, address, runsText] = process.argv.slice(2);
const puppeteer = require(path.resolve(npmFolder, 'node_modules', 'puppeteer-core'));
const runs = Number(runsText || 5);
const median = values => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// In the page: the time from now until the screen's text holds the wanted text.
function timedUntil(page, wanted, press) {
    return Promise.all([
        page.evaluate(text => new Promise(resolve => {
            const rows = document.querySelector('.xterm-rows');
            const start = performance.now();
            const observer = new MutationObserver(() => {
                if (!rows.innerText.includes(text)) return;
                observer.disconnect();
                resolve(performance.now() - start);
            });
            observer.observe(rows, {childList: true, subtree: true, characterData: true});
        }), wanted),
        press(),
    ]).then(([milliseconds]) => milliseconds);
}

(async () => {
    const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                            args: ['--no-sandbox']});
    const figures = {title: [], key: [], search: [], searchInWorker: []};
    for (let run = 0; run < runs; ++run) {
        const page = await browser.newPage();
        await page.setViewport({width: 1000, height: 700});
        await page.goto(address);
        await page.waitForFunction(() => document.querySelector('.xterm-rows') &&
                                   document.querySelector('.xterm-rows').innerText.includes('Mods Quorvista Data Manager'));
        figures.title.push(await page.evaluate(() => {
            // The first paint of the title, by the terminal's own render event, is close enough:
            // the text is there when the wait above ends.
            return performance.now();
        }));
        await new Promise(resolve => setTimeout(resolve, 300));
        // A menu move: Down, then the second item highlighted (its row repainted).
        figures.key.push(await timedUntil(page, 'Recherche', () => page.keyboard.press('ArrowDown')));
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('Enter');
        await new Promise(resolve => setTimeout(resolve, 300));
        await page.keyboard.type('brodu');
        await new Promise(resolve => setTimeout(resolve, 300));
        figures.search.push(await timedUntil(page, 'jouer le morceau', () => page.keyboard.press('Enter')));
        await new Promise(resolve => setTimeout(resolve, 100));
        // The program's own time for that Enter: the search, and the list painted.
        figures.searchInWorker.push(await page.evaluate(() => window.quorvistaPage.lastBusy));
        await page.close();
    }
    await browser.close();
    for (const [name, values] of Object.entries(figures))
        console.log(name + ': median ' + median(values).toFixed(1) + ' ms of ' + values.map(v => v.toFixed(1)).join(', '));
})();
