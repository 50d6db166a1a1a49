// Drives the address form of `tavesk serve` in headless Chromium as a person would: types a postal
// code and checks the filled fields and the town choice, types an address and checks its code and
// that the barcode picture is drawn, and saves a screenshot. Every request must go to the server.
//   node form_test.cjs BASE_URL SCREENSHOT_PATH
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

// TAVESK_CHROMIUM, else the first browser on PATH.
function findChromium() {
  if (process.env.TAVESK_CHROMIUM) return process.env.TAVESK_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH; set TAVESK_CHROMIUM");
}

// Whether the element takes up room on the page (hidden by its attribute or its style or not).
function shown(page, selector) {
  return page.$eval(selector, (e) => e.getClientRects().length > 0);
}

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, text);
}

const checks = [];
function check(name, fn) {
  checks.push({ name, fn });
}

check("a postal code fills prefecture, municipality and town", async (page) => {
  await typeInto(page, "#postcode", "100000");
  assert.equal(await page.$eval("#prefecture", (e) => e.value), "", "six digits look nothing up");
  await page.type("#postcode", "5");
  await page.waitForFunction(() => document.querySelector("#town").value !== "");
  assert.equal(await page.$eval("#prefecture", (e) => e.value), "東京都");
  assert.equal(await page.$eval("#municipality", (e) => e.value), "千代田区");
  assert.equal(await page.$eval("#town", (e) => e.value), "丸の内");
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダクマルノウチ");
  assert.equal(await shown(page, "#town-choice"), false);
  assert.equal(await shown(page, "#office-fields"), false, "no office fields for an area");
});

check("an office's code shows its name, its reading and the rest of its address", async (page) => {
  await typeInto(page, "#postcode", "1008994");
  await page.waitForFunction(() => document.querySelector("#office").value !== "");
  assert.equal(await shown(page, "#office-fields"), true);
  assert.equal(await page.$eval("#office", (e) => e.value), "東京中央郵便局");
  assert.equal(await page.$eval("#office-kana", (e) => e.value), "トウキヨウチユウオウユウビンキヨク");
  assert.equal(await page.$eval("#rest", (e) => e.value), "２丁目７－２");
  assert.equal(await page.$eval("#town", (e) => e.value), "丸の内");
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダクマルノウチ");
  // A PO box of a town that no area record names: the reading goes as far as the municipality.
  await typeInto(page, "#postcode", "100-8644");
  await page.waitForFunction(() => document.querySelector("#town").value === "大手町");
  assert.equal(await page.$eval("#rest", (e) => e.value), "１丁目７－２（銀座郵便局私書箱第４３３号）");
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダク");
  // A code that four offices share offers them by name.
  await typeInto(page, "#postcode", "1008241");
  await page.waitForFunction(() => document.querySelector("#town-choice").getClientRects().length > 0);
  const options = await page.$$eval("#town-select option", (list) => list.map((o) => o.textContent));
  assert.equal(options.length, 4);
  assert.equal(options[0], "株式会社　みずほ銀行");
  assert.match(await page.$eval("#postcode-status", (e) => e.textContent), /4件の事業所/);
  await page.select("#town-select", "3");
  assert.equal(await page.$eval("#office", (e) => e.value), options[3]);
  // Back to an area: the office fields are emptied and hidden.
  await typeInto(page, "#postcode", "1000001");
  await page.waitForFunction(() => document.querySelector("#town").value === "千代田");
  assert.equal(await page.$eval("#office", (e) => e.value), "");
  assert.equal(await shown(page, "#office-fields"), false);
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダクチヨダ");
});

check("a code with several towns offers the choice", async (page) => {
  await typeInto(page, "#postcode", "452-0961");
  await page.waitForFunction(() => document.querySelector("#town-choice").getClientRects().length > 0);
  const options = await page.$$eval("#town-select option", (list) => list.map((o) => o.textContent));
  assert.ok(options.length > 1, `several towns, got ${options.length}`);
  assert.equal(await page.$eval("#municipality", (e) => e.value), "清須市");
  assert.equal(await page.$eval("#town", (e) => e.value), options[0]);
  await page.select("#town-select", "1");
  assert.equal(await page.$eval("#town", (e) => e.value), options[1]);
});

check("an unknown code says so", async (page) => {
  await typeInto(page, "#postcode", "9999999");
  await page.waitForFunction(() => document.querySelector("#postcode-status").textContent !== "");
  assert.match(await page.$eval("#postcode-status", (e) => e.textContent), /該当する住所がありません/);
  assert.equal(await shown(page, "#town-choice"), false, "no choice left from the code before");
  assert.equal(await page.$eval("#town", (e) => e.value), "", "no town left from the code before");
});

check("an address shows its code, match level and barcode picture", async (page) => {
  await typeInto(page, "#address", "東京都千代田区霞が関1-3-1");
  await page.waitForFunction(() => document.querySelector("#result-code").textContent !== "");
  assert.equal(await page.$eval("#result-code", (e) => e.textContent), "100-0013");
  assert.notEqual(await page.$eval("#result-match", (e) => e.textContent), "");
  assert.match(await page.$eval("#result-barcode", (e) => e.textContent), /^10000131-3-1d+.$/);
  await page.waitForFunction(() => {
    const img = document.querySelector("#barcode");
    return img.getClientRects().length > 0 && img.complete && img.naturalWidth > 0;
  });
  const size = await page.$eval("#barcode", (e) => [e.naturalWidth, e.naturalHeight]);
  assert.deepEqual(size, [423, 42]);
});

// A shop's own page on a second origin, as docs/service.md shows it: it includes the server's
// autofill script and marks its own fields.
function shopPage(base) {
  return `<!doctype html><meta charset="utf-8"><title>お届け先</title>
<form>
  <label>郵便番号 <input id="zip" data-tavesk="postcode"></label>
  <label>都道府県 <input id="pref" data-tavesk="prefecture"></label>
  <label>市区町村 <input id="city" data-tavesk="municipality"></label>
  <label>町域 <input id="town" data-tavesk="town"></label>
  <label>住所 <input id="addr" data-tavesk="address"></label>
  <label>フリガナ <input id="kana" data-tavesk="kana"></label>
  <label>町域のフリガナ <input id="town-kana" data-tavesk="town_kana"></label>
  <label>会社名 <input id="office" data-tavesk="office"></label>
  <label>会社名のフリガナ <input id="office-kana" data-tavesk="office_kana"></label>
</form>
<script src="${base}v1/autofill.js"></script>`;
}

// Serves shopPage on 127.0.0.1:port; resolves to the server.
function serveShop(port, base) {
  const http = require("node:http");
  const server = http.createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(shopPage(base));
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

const shopChecks = [];
function shopCheck(name, fn) {
  shopChecks.push({ name, fn });
}

shopCheck("the autofill script fills a page of another origin", async (page) => {
  await typeInto(page, "#zip", "100-000");
  assert.equal(await page.$eval("#pref", (e) => e.value), "", "six digits look nothing up");
  await page.type("#zip", "5");
  await page.waitForFunction(() => document.querySelector("#town").value !== "");
  assert.equal(await page.$eval("#pref", (e) => e.value), "東京都");
  assert.equal(await page.$eval("#city", (e) => e.value), "千代田区");
  assert.equal(await page.$eval("#town", (e) => e.value), "丸の内");
  assert.equal(await page.$eval("#addr", (e) => e.value), "千代田区丸の内");
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダクマルノウチ");
  assert.equal(await page.$eval("#town-kana", (e) => e.value), "マルノウチ");
  assert.equal(await shown(page, "[data-tavesk-choice]"), false);
});

shopCheck("the autofill script fills an office's name and reading, and clears them after", async (page) => {
  await typeInto(page, "#zip", "100-8994");
  await page.waitForFunction(() => document.querySelector("#office").value !== "");
  assert.equal(await page.$eval("#office", (e) => e.value), "東京中央郵便局");
  assert.equal(await page.$eval("#office-kana", (e) => e.value), "トウキヨウチユウオウユウビンキヨク");
  // No field for the rest: the address field takes it.
  assert.equal(await page.$eval("#addr", (e) => e.value), "千代田区丸の内２丁目７－２");
  assert.equal(await page.$eval("#kana", (e) => e.value), "トウキョウトチヨダクマルノウチ");
  await typeInto(page, "#zip", "1000001");
  await page.waitForFunction(() => document.querySelector("#town").value === "千代田");
  assert.equal(await page.$eval("#office", (e) => e.value), "", "an area's answer clears the office");
  assert.equal(await page.$eval("#office-kana", (e) => e.value), "");
  assert.equal(await page.$eval("#addr", (e) => e.value), "千代田区千代田");
});

shopCheck("the autofill script offers several towns", async (page) => {
  await typeInto(page, "#zip", "4520961");
  await page.waitForFunction(() => document.querySelector("[data-tavesk-choice]").getClientRects().length > 0);
  const options = await page.$$eval("[data-tavesk-choice] option", (list) => list.map((o) => o.textContent));
  assert.ok(options.length > 1, `several towns, got ${options.length}`);
  assert.equal(await page.$eval("#town", (e) => e.value), options[0]);
  await page.select("[data-tavesk-choice]", "1");
  assert.equal(await page.$eval("#town", (e) => e.value), options[1]);
  assert.equal(await page.$eval("#addr", (e) => e.value), "清須市" + options[1]);
});

shopCheck("the autofill script says when a code has no address", async (page) => {
  await typeInto(page, "#zip", "9999999");
  await page.waitForFunction(() => document.querySelector("[data-tavesk-status]").textContent !== "");
  assert.equal(await page.$eval("[data-tavesk-status]", (e) => e.getAttribute("role")), "status");
  assert.match(await page.$eval("[data-tavesk-status]", (e) => e.textContent), /住所/);
  assert.equal(await page.$eval("#town", (e) => e.value), "", "no town left from the code before");
  assert.equal(await shown(page, "[data-tavesk-choice]"), false);
});

async function runChecks(page, list) {
  let passed = 0;
  let failed = 0;
  for (const { name, fn } of list) {
    try {
      await fn(page);
      passed += 1;
      console.log(`ok - ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`not ok - ${name}: ${error.message}`);
    }
  }
  return [passed, failed];
}

async function main() {
  const [base, screenshot, shopPort] = process.argv.slice(2);
  assert.ok(base && screenshot && shopPort, "usage: node form_test.cjs BASE_URL SCREENSHOT_PATH SHOP_PORT");
  const shop = await serveShop(Number(shopPort), base);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tavesk-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${userDataDir}`,
    "--remote-debugging-pipe",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    ignoreDefaultArgs: true,
    args,
    pipe: true,
    timeout: 30000,
  });
  let passed = 0;
  let failed = 0;
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(10000);
    const foreign = [];
    const origin = new URL(base).origin;
    page.on("request", (request) => {
      if (!request.url().startsWith(origin + "/")) foreign.push(request.url());
    });
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    await page.setViewport({ width: 900, height: 760 });
    await page.goto(base, { waitUntil: "networkidle0" });
    [passed, failed] = await runChecks(page, checks);
    await page.screenshot({ path: screenshot, fullPage: true });
    const clean = foreign.length === 0 && pageErrors.length === 0;
    console.log(`${clean ? "ok" : "not ok"} - only this server's resources, no script errors` +
                (clean ? "" : `: ${foreign.concat(pageErrors).join(", ")}`));
    if (clean) passed += 1; else failed += 1;

    const shopPage = await browser.newPage();
    shopPage.setDefaultTimeout(10000);
    const shopErrors = [];
    shopPage.on("pageerror", (error) => shopErrors.push(String(error)));
    await shopPage.goto(`http://127.0.0.1:${shopPort}/`, { waitUntil: "networkidle0" });
    const [shopPassed, shopFailed] = await runChecks(shopPage, shopChecks);
    passed += shopPassed;
    failed += shopFailed;
    console.log(`${shopErrors.length ? "not ok" : "ok"} - no script errors on the shop's page` +
                (shopErrors.length ? `: ${shopErrors.join(", ")}` : ""));
    if (shopErrors.length) failed += 1; else passed += 1;
  } finally {
    shop.close();
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
