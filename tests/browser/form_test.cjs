// Drives the address form of `tavesk serve` in headless Chromium as a person would: types a postal
// code and checks the filled fields and the town choice, types an address and checks its code and
// that the barcode picture is drawn, and saves a screenshot, at a desktop's width and a phone's.
// Every request must go to the server. Then the shops' pages of shops.cjs, on a second origin.
//   node form_test.cjs BASE_URL SCREENSHOT_PATH SHOP_PORT
"use strict";

const assert = require("node:assert/strict");
const path = require("node:path");
const { launchChromium, runChecks, runShops, typeInto } = require("./shops.cjs");

// Whether the element takes up room on the page (hidden by its attribute or its style or not).
function shown(page, selector) {
  return page.$eval(selector, (e) => e.getClientRects().length > 0);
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

check("a pasted 〒 code goes in whole, and a changed code empties the address before", async (page) => {
  await typeInto(page, "#postcode", "");
  await page.focus("#postcode");
  await page.evaluate(() => document.execCommand("insertText", false, "〒530-0001"));
  assert.equal(await page.$eval("#postcode", (e) => e.value), "〒530-0001");
  await page.waitForFunction(() => document.querySelector("#town").value === "梅田");
  assert.equal(await page.$eval("#prefecture", (e) => e.value), "大阪府");
  await page.keyboard.press("Backspace");
  await page.waitForFunction(() => document.querySelector("#town").value === "");
  assert.equal(await page.$eval("#prefecture", (e) => e.value), "");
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

async function main() {
  const [base, screenshot, shopPort] = process.argv.slice(2);
  assert.ok(base && screenshot && shopPort, "usage: node form_test.cjs BASE_URL SCREENSHOT_PATH SHOP_PORT");
  const shotDir = path.dirname(screenshot);
  const browser = await launchChromium();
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
    // A phone's width: the page scrolls only down, and shows its button whole.
    await page.setViewport({ width: 375, height: 760 });
    await page.reload({ waitUntil: "networkidle0" });
    const narrow = await page.evaluate(() => {
      const button = document.querySelector("#resolve").getBoundingClientRect();
      return [document.documentElement.scrollWidth, button.right];
    });
    const fits = narrow[0] <= 375 && narrow[1] <= 375;
    console.log(`${fits ? "ok" : "not ok"} - the form page fits 375 px (page ${narrow[0]} px, button to ${narrow[1]} px)`);
    if (fits) passed += 1; else failed += 1;
    await page.screenshot({ path: path.join(shotDir, "form-375.png"), fullPage: true });
    const clean = foreign.length === 0 && pageErrors.length === 0;
    console.log(`${clean ? "ok" : "not ok"} - only this server's resources, no script errors` +
                (clean ? "" : `: ${foreign.concat(pageErrors).join(", ")}`));
    if (clean) passed += 1; else failed += 1;

    const [shopsPassed, shopsFailed] = await runShops(browser, base, Number(shopPort), shotDir);
    passed += shopsPassed;
    failed += shopsFailed;
  } finally {
    await browser.close();
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
