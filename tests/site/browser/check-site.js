// Opens every page of a generated site from disk in headless Chromium and
// checks: no missing file, no script error, the gallery pager moves between
// pages, and a click on a thumbnail opens the lightbox with its photo.
// Usage: node check-site.js SITE_FOLDER ARTEFACT_FOLDER
// Prints one line per check ("ok ..." or "FAIL ..."); exit 1 on a failure.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');

const [siteFolder, artefacts] = process.argv.slice(2);
let failures = 0;
const report = (ok, what) => {
  if (!ok) failures++;
  console.log(`${ok ? 'ok' : 'FAIL'} ${what}`);
};

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'folioset-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: 1200, height: 900 },
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
    // A load the browser gave up on (a lazy image when the page moves on) is not a missing file.
    page.on('requestfailed', (request) => {
      const reason = request.failure().errorText;
      if (reason !== 'net::ERR_ABORTED') problems.push(`missing: ${request.url()} (${reason})`);
    });
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    const open = async (name) => {
      problems.length = 0;
      await page.goto(pathToFileURL(path.join(siteFolder, name)).href, { waitUntil: 'load' });
      // Every image on the page decoded (a broken file loads with no size).
      const broken = await page.$$eval('img', (images) =>
        images.filter((image) => !image.complete || image.naturalWidth === 0).map((image) => image.src));
      broken.forEach((src) => problems.push(`broken image: ${src}`));
    };

    const pages = fs.readdirSync(siteFolder).filter((name) => name.endsWith('.html')).sort();
    for (const name of pages) {
      await open(name);
      await page.screenshot({ path: path.join(artefacts, `${name}.png`), fullPage: true });
      report(problems.length === 0, `${name} loads cleanly ${problems.join('; ')}`);
    }

    // The pager: Next from the first gallery page, and Previous back again.
    await open('gallery.html');
    await page.click('.thumbcontainer p a:text-is("Next")');
    await page.waitForLoadState('load');
    report(page.url().endsWith('/gallery_2.html'), `Next leads to gallery_2.html (${page.url()})`);
    await page.click('.thumbcontainer p a:text-is("Previous")');
    await page.waitForLoadState('load');
    report(page.url().endsWith('/gallery.html'), `Previous leads back to gallery.html (${page.url()})`);

    // The lightbox: a click on the first thumbnail shows its full-size photo.
    await open('gallery.html');
    const href = await page.getAttribute('a.group1 >> nth=0', 'href');
    await page.click('a.group1 >> nth=0');
    const photo = page.locator('#cboxLoadedContent img.cboxPhoto');
    let shown = false;
    try {
      await photo.waitFor({ state: 'visible', timeout: 10000 });
      shown = await photo.evaluate((image) => image.complete && image.naturalWidth > 0);
    } catch (error) {
      problems.push(error.message.split('\n')[0]);
    }
    const src = shown ? await photo.getAttribute('src') : '';
    await page.screenshot({ path: path.join(artefacts, 'lightbox.png') });
    report(shown && src === href && problems.length === 0, `lightbox shows ${href} (${src}) ${problems.join('; ')}`);

    // Under the photo: its caption and its details, as text (the first
    // photo's caption and camera hold markup characters), the details
    // describing the photo.
    const expected = await page.$eval('a.group1 >> nth=0', (link) => [link.title, link.dataset.details]);
    const under = await page.$$eval('#cboxTitle > span', (spans) => spans.map((span) => span.textContent));
    const describedBy = shown ? await photo.getAttribute('aria-describedby') : '';
    const markup = await page.$$eval('#cboxTitle b, #cboxTitle i', (found) => found.length);
    report(JSON.stringify(under) === JSON.stringify(expected) && describedBy === 'cboxDetails' && markup === 0,
      `lightbox caption and details as text ${JSON.stringify(under)} (expected ${JSON.stringify(expected)}, ` +
      `described by ${describedBy})`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failures ? 1 : 0);
})().catch((error) => {
  console.log(`FAIL ${error.stack}`);
  process.exit(1);
});
