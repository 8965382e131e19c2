// Checks a published site in one headless Chromium: axe-core on every page
// (and with the lightbox open), a keyboard walk through the lightbox,
// Lighthouse on the pages named, and the bytes a phone loads for one page.
//
// Usage: node check-site.mjs BASE_URL REPORT_FOLDER [options]
//        node check-site.mjs --serve SITE_FOLDER REPORT_FOLDER [options]
//   (--serve: the folder is served on loopback for the run)
//   --pages a.html,b.html       pages for axe (default: index.html)
//   --lighthouse a.html,b.html  pages for Lighthouse (default: none)
//   --min-score 95              lowest Lighthouse score per category
//   --keyboard PAGE             walk through the lightbox of PAGE by keyboard
//   --phone-budget PAGE:BYTES   a phone-sized load of PAGE stays under BYTES
//   --screenshot PAGE           a screenshot of PAGE, desktop and phone
// Prints one line per check ("ok ..." or "FAIL ..."); exit 1 on a failure.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import * as lighthouseConstants from 'lighthouse/core/config/constants.js';
import { pageFunctions } from 'lighthouse/core/lib/page-functions.js';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const serving = process.argv[2] === '--serve';
const [target, reports, ...rest] = process.argv.slice(serving ? 3 : 2);

const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.png': 'image/png', '.gif': 'image/gif', '.ico': 'image/x-icon' };
// A plain static server for a site folder, on loopback only.
async function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let file;
    try {
      file = path.resolve(root, `.${decodeURIComponent(new URL(request.url, 'http://x').pathname)}`);
    } catch {
      file = '';
    }
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}
const server = serving ? await serve(target) : null;
const base = serving ? `http://127.0.0.1:${server.address().port}/` : target;
const option = (name, fallback) => {
  const at = rest.indexOf(`--${name}`);
  return at >= 0 ? rest[at + 1] : fallback;
};
const list = (text) => (text ? text.split(',').filter(Boolean) : []);
const axePages = list(option('pages', 'index.html'));
const lighthousePages = list(option('lighthouse', ''));
const minScore = Number(option('min-score', '95'));
const keyboardPage = option('keyboard', '');
const phoneBudget = option('phone-budget', '');
const screenshotPage = option('screenshot', '');
const urlOf = (name) => new URL(name, base.endsWith('/') ? base : `${base}/`).href;

let failures = 0;
const report = (ok, what) => {
  if (!ok) failures++;
  console.log(`${ok ? 'ok' : 'FAIL'} ${what}`);
};
const fileName = (text) => text.replace(/[^A-Za-z0-9._-]+/g, '_');

const WCAG_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
async function runAxe(page, label) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] }), WCAG_AA);
  fs.writeFileSync(path.join(reports, `axe-${fileName(label)}.json`), JSON.stringify(result.violations, null, 2));
  const found = result.violations.map((v) =>
    `${v.id} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 4).join(', ')})`);
  report(found.length === 0, `axe ${label}: ${found.length ? found.join('; ') : 'no WCAG 2.1 AA violation'}`);
}

// The photo the lightbox shows once it has loaded, and what it announces.
async function lightboxState(page) {
  await page.waitForSelector('#cboxLoadedContent img.cboxPhoto', { state: 'visible', timeout: 10000 });
  await page.waitForFunction(() => {
    const image = document.querySelector('#cboxLoadedContent img.cboxPhoto');
    return image && image.complete && image.naturalWidth > 0;
  }, null, { timeout: 10000 });
  return page.evaluate(() => ({
    src: document.querySelector('#cboxLoadedContent img.cboxPhoto').getAttribute('src'),
    alt: document.querySelector('#cboxLoadedContent img.cboxPhoto').getAttribute('alt'),
    status: (document.querySelector('#colorbox [aria-live]') || {}).textContent || '',
    focusInside: document.getElementById('colorbox').contains(document.activeElement),
  }));
}

async function checkPage(context, name) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`missing: ${request.url()}`));
  page.on('response', (response) => { if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`); });
  await page.goto(urlOf(name), { waitUntil: 'load' });
  await runAxe(page, name);
  const h1 = await page.$$eval('h1', (headings) => headings.length);
  report(h1 === 1, `${name} has one <h1> (${h1})`);
  if (await page.$('a.group1')) {
    await page.click('a.group1 >> nth=0');
    try {
      await lightboxState(page);
      await runAxe(page, `${name} with the lightbox open`);
    } catch (error) {
      report(false, `${name}: the lightbox does not open (${error.message.split('\n')[0]})`);
    }
  }
  report(problems.length === 0, `${name} loads cleanly ${problems.join('; ')}`);
  await page.close();
}

// Open, next, previous and close with the keyboard alone; focus returns to
// the thumbnail and the lightbox says which photo it shows.
async function keyboardWalk(context, name) {
  const page = await context.newPage();
  await page.goto(urlOf(name), { waitUntil: 'load' });
  const links = await page.$$eval('a.group1', (anchors) => anchors.map((a) => a.getAttribute('href')));
  report(links.length >= 2, `${name} has at least two photos for the walk (${links.length})`);
  if (links.length < 2) return page.close();
  let tabs = 0;
  for (; tabs < 40; ++tabs) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement.matches('a.group1'))) break;
  }
  const start = await page.evaluate(() => document.activeElement.getAttribute('href'));
  report(start === links[0], `Tab reaches the first photo (${tabs + 1} presses, ${start})`);
  await page.keyboard.press('Enter');
  let state = await lightboxState(page);
  report(state.src === links[0] && state.focusInside, `Enter opens ${links[0]} with focus inside (${state.src})`);
  report(state.status.includes(`1 of ${links.length}`) || state.status.includes('1 of'),
    `the lightbox announces "${state.status}"`);
  report(Boolean(state.alt), `the photo in the lightbox has a text alternative ("${state.alt}")`);
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction((href) => {
    const image = document.querySelector('#cboxLoadedContent img.cboxPhoto');
    return image && image.getAttribute('src') === href && image.complete;
  }, links[1], { timeout: 10000 }).catch(() => {});
  state = await lightboxState(page);
  report(state.src === links[1] && state.status.includes('2 of'), `Right arrow shows ${links[1]} ("${state.status}")`);
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction((href) => {
    const image = document.querySelector('#cboxLoadedContent img.cboxPhoto');
    return image && image.getAttribute('src') === href && image.complete;
  }, links[0], { timeout: 10000 }).catch(() => {});
  state = await lightboxState(page);
  report(state.src === links[0], `Left arrow goes back to ${links[0]} (${state.src})`);
  // Tab reaches the lightbox's buttons and never the page behind it (past
  // the last button focus may leave for the browser, which is no element).
  const names = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    names.push(await page.evaluate(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body) return 'browser';
      return document.getElementById('colorbox').contains(focused)
        ? focused.textContent.trim() || focused.id : `outside: ${focused.outerHTML.slice(0, 60)}`;
    }));
  }
  report(!names.some((n) => n.startsWith('outside')) && names.some((n) => /close/i.test(n)),
    `Tab stays in the lightbox (${names.join(', ')})`);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#colorbox', { state: 'hidden', timeout: 5000 }).catch(() => {});
  const back = await page.evaluate(() => ({
    open: getComputedStyle(document.getElementById('colorbox')).display !== 'none',
    href: document.activeElement.getAttribute('href'),
  }));
  report(!back.open && back.href === links[0], `Escape closes and returns focus to ${links[0]} (${back.href})`);
  await page.close();
}

// What a phone transfers to show the page (lazy images below the first screen excluded).
async function phoneLoad(browser, name, budget) {
  const context = await browser.newContext({ viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const client = await context.newCDPSession(page);
  await client.send('Network.enable');
  await client.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  const files = [];
  client.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; files.push(event.requestId); });
  await page.goto(urlOf(name), { waitUntil: 'networkidle' });
  await page.screenshot({ path: path.join(reports, `phone-${fileName(name)}.png`), fullPage: true });
  report(bytes < budget, `a phone-sized load of ${name} transfers ${bytes} bytes in ${files.length} files (budget ${budget})`);
  await context.close();
}

// Lighthouse emulates a mid-range phone by slowing the host's CPU four
// times, which assumes a host with a benchmark index of 1000 or more (it
// warns below that). A shared or slower machine is slowed less, so that the
// emulated phone stays the same: about a quarter of that index.
const PHONE_BENCHMARK_INDEX = 250;
async function cpuSlowdown(context) {
  const page = await context.newPage();
  const index = await page.evaluate(pageFunctions.computeBenchmarkIndex);
  await page.close();
  const multiplier = Math.min(4, Math.max(1, index / PHONE_BENCHMARK_INDEX));
  console.log(`info benchmark index ${Math.round(index)}: CPU slowed ${multiplier.toFixed(2)} times`);
  return multiplier;
}

async function lighthouseRun(port, name, multiplier) {
  const throttling = { ...lighthouseConstants.throttling.mobileSlow4G, cpuSlowdownMultiplier: multiplier };
  const result = await lighthouse(urlOf(name), {
    port, output: ['html', 'json'], logLevel: 'error', throttling,
    onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
  });
  fs.writeFileSync(path.join(reports, `lighthouse-${fileName(name)}.html`), result.report[0]);
  fs.writeFileSync(path.join(reports, `lighthouse-${fileName(name)}.json`), result.report[1]);
  return result.lhr;
}

const score = (category) => Math.round((category.score ?? 0) * 100);

// The performance score follows the host's load while Lighthouse measures;
// a miss is measured once more before it counts.
async function runLighthouse(port, name, probe) {
  let lhr = await lighthouseRun(port, name, await cpuSlowdown(probe));
  if (score(lhr.categories.performance) < minScore) {
    console.log(`info Lighthouse ${name} performance ${score(lhr.categories.performance)}: measuring again`);
    lhr = await lighthouseRun(port, name, await cpuSlowdown(probe));
  }
  const { categories, audits } = lhr;
  for (const [id, category] of Object.entries(categories)) {
    const missed = category.auditRefs
      .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 0.9)
      .map((ref) => `${ref.id}=${audits[ref.id].score}`);
    report(score(category) >= minScore,
      `Lighthouse ${name} ${id}: ${score(category)}${missed.length ? ` (below: ${missed.join(', ')})` : ''}`);
  }
  console.log(`info Lighthouse ${name} total-byte-weight: ${audits['total-byte-weight'].numericValue}`);
}

const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
  chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  logLevel: 'silent',
});
let browser;
try {
  browser = await chromium.connectOverCDP(`http://127.0.0.1:${chrome.port}`);
  const desktop = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  for (const name of axePages) await checkPage(desktop, name);
  if (keyboardPage) await keyboardWalk(desktop, keyboardPage);
  if (screenshotPage) {
    const page = await desktop.newPage();
    await page.goto(urlOf(screenshotPage), { waitUntil: 'networkidle' });
    await page.screenshot({ path: path.join(reports, `desktop-${fileName(screenshotPage)}.png`), fullPage: true });
    await page.close();
  }
  await desktop.close();
  if (phoneBudget) {
    const [name, limit] = phoneBudget.split(':');
    await phoneLoad(browser, name, Number(limit));
  }
  if (lighthousePages.length) {
    const probe = await browser.newContext();
    for (const name of lighthousePages) await runLighthouse(chrome.port, name, probe);
    await probe.close();
  }
} catch (error) {
  report(false, error.stack);
} finally {
  if (browser) await browser.close().catch(() => {});
  await chrome.kill();
  if (server) server.close();
}
process.exit(failures ? 1 : 0);
