// Time from the seventh digit to a filled form, in headless Chromium: a shop's page on a second
// loopback origin including the service's autofill script, and a static site's page whose script
// reads the exported files. The clock runs in the page, from the keydown of the seventh digit to
// tavesk:filled; the codes are spread over every prefix of the export, in a fixed shuffled order
// (a static site's first code of a prefix fetches its file, later ones find it loaded). Prints JSON.
//   node latency.cjs SERVICE_URL SHOP_PORT STATIC_URL EXPORT_DIR COUNT
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { launchChromium } = require("../../tests/browser/shops.cjs");

const PAGE = (src) => `<!doctype html><meta charset="utf-8"><form>
<input id="zip" data-tavesk="postcode"><input data-tavesk="prefecture"><input data-tavesk="address">
</form><script>
window.taveskTimes = [];
document.addEventListener("keydown", (e) => { window.taveskStart = performance.now(); }, true);
document.addEventListener("tavesk:filled", () => taveskTimes.push(performance.now() - taveskStart));
document.addEventListener("tavesk:notfound", () => taveskTimes.push(-1));
</script><script src="${src}"></script>`;

// COUNT codes over the export's prefixes, the same ones every run (a linear congruential shuffle).
function pickCodes(dir, count) {
  const all = [];
  for (const name of fs.readdirSync(dir).filter((n) => /^\d{3}\.json$/.test(n)).sort()) {
    all.push(...Object.keys(JSON.parse(fs.readFileSync(path.join(dir, name), "utf8")).codes));
  }
  let seed = 12345;
  const picked = [];
  for (let k = 0; k < count; k++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    picked.push(all[seed % all.length]);
  }
  return picked;
}

function summary(times) {
  const sorted = times.filter((t) => t >= 0).sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { n: sorted.length, missed: times.length - sorted.length, p50: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

async function timeCodes(browser, url, codes) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: "networkidle0" });
  for (const code of codes) {
    await page.$eval("#zip", (e) => { e.value = ""; e.focus(); });
    const before = await page.evaluate(() => taveskTimes.length);
    await page.keyboard.type(code);
    await page.waitForFunction((n) => taveskTimes.length > n, { timeout: 5000 }, before);
  }
  const times = await page.evaluate(() => taveskTimes);
  await page.close();
  return summary(times);
}

async function main() {
  const [service, shopPort, staticUrl, exportDir, count] = process.argv.slice(2);
  const codes = pickCodes(exportDir, Number(count));
  const server = http.createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(PAGE(`${service}v1/autofill.js`));
  });
  await new Promise((resolve) => server.listen(Number(shopPort), "127.0.0.1", resolve));
  const browser = await launchChromium();
  try {
    const result = {
      service: await timeCodes(browser, `http://127.0.0.1:${shopPort}/`, codes),
      static: await timeCodes(browser, new URL("shop.html", staticUrl).href, codes),
    };
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
    server.close();
  }
}

module.exports = { PAGE };
if (require.main === module) {
  main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
