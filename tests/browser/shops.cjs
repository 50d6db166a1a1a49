// Shops' own pages that include the autofill script, each marked as its makers' widgets have them
// marked (our data-tavesk names with a prefecture list by its text, the h-adr classes with one code
// field or two and a p-region-id list, two code fields with a prefecture list by JIS code, the
// whole address in one box, a zip2addr-style call with a list by name), served from a second origin; and a
// shop's page of a static site that uses the exported files alone. Each page is checked at a
// desktop's width and at 375 px: the fields filled as GetAddress answers, the caret, a code with
// 66 towns chosen from with the keyboard, a code with none, the events, and a screenshot kept.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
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

// Headless Chromium over a pipe, with a profile of its own that closing it removes; without the
// sandbox only when run as root, where Chromium refuses it.
async function launchChromium() {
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
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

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

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, text);
}

// GetAddress's answers for the codes the checks type (the fixture's records).
const AREA = { code: "1000001", address: "東京都千代田区千代田" };
const OFFICE = { code: "1008994", address: "東京都千代田区丸の内２丁目７－２", office: "東京中央郵便局" };
const TOWNS = { code: "4520961", count: 66 };

const PREFECTURES = ["北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県",
  "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県",
  "山梨県", "長野県", "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県",
  "奈良県", "和歌山県", "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",
  "高知県", "福岡県", "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"];

// A prefecture list; value(k) gives the value of the k-th prefecture (1-based).
function prefectureSelect(attributes, value) {
  const options = PREFECTURES.map((name, k) => `<option value="${value(k + 1, name)}">${name}</option>`);
  return `<select ${attributes}><option value="">選択してください</option>${options.join("")}</select>`;
}

// Full-width digits.
function wide(text) {
  return text.replace(/[0-9]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 0xfee0));
}

function page(title, body, script) {
  return `<!doctype html><html lang="ja"><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${title}</title>
<style>body{font-family:sans-serif;margin:1em}label{display:block;margin:.4em 0}input{max-width:100%}</style>
<h1>${title}</h1>
${body}
${script}</html>`;
}

// Each page: its markup, the fields whose values joined make the address, the field the caret
// goes to, the office's field, how the code is entered (typed into one field, typed across two
// fields that move on by themselves, typed into each of two, or pasted), and the text typed.
const PAGES = [
  {
    name: "marked",
    html: (src) => page("お届け先", `<form>
<label>郵便番号 <input id="zip" data-tavesk="postcode" maxlength="7"></label>
<label>都道府県 ${prefectureSelect('id="pref" data-tavesk="prefecture"', (k) => `pref-${k}`)}</label>
<label>住所 <input id="addr" data-tavesk="address"></label>
<label>フリガナ <input id="kana" data-tavesk="kana"></label>
<label>会社名 <input id="office" data-tavesk="office"></label>
</form>`, `<script src="${src}" defer></script>`),
    codes: ["#zip"], parts: ["#pref", "#addr"], caret: "#addr", office: "#office",
    // Eight characters typed into a field of seven.
    enter: "type", text: (code) => code.slice(0, 3) + "-" + code.slice(3),
    also: async (p) => assert.equal(await p.$eval("#pref", (e) => e.value), "pref-13", "a list by its text"),
  },
  {
    name: "h-adr",
    html: (src) => page("お届け先", `<form class="h-adr">
<span class="p-country-name" style="display:none;">Japan</span>
<label>郵便番号 〒<input type="text" id="zip" class="p-postal-code" size="8" maxlength="8"></label>
<input type="hidden" id="pref-id" class="p-region-id">
<label>都道府県 <input type="text" id="pref" class="p-region" readonly></label>
<label>市区町村 <input type="text" id="city" class="p-locality"></label>
<label>町域・番地 <input type="text" id="street" class="p-street-address p-extended-address"></label>
<label>会社名 <input type="text" id="org" class="p-organization"></label>
</form>`, `<script src="${src}" charset="UTF-8"></script>`),
    codes: ["#zip"], parts: ["#pref", "#city", "#street"], caret: "#street", office: "#org",
    // Nine characters typed into a field of eight.
    enter: "type", text: (code) => "〒" + wide(code.slice(0, 3)) + "－" + wide(code.slice(3)),
    also: async (p) => assert.equal(await p.$eval("#pref-id", (e) => e.value), "13"),
  },
  {
    name: "h-adr-split",
    html: (src) => page("お届け先", `<form class="h-adr">
<input type="hidden" id="country" class="p-country-name" value="Japan">
<label>郵便番号 〒<input type="text" id="zip1" class="p-postal-code" size="3" maxlength="3">
－<input type="text" id="zip2" class="p-postal-code" size="4" maxlength="4" aria-label="郵便番号の下4桁"></label>
<label>都道府県 ${prefectureSelect('id="pref" class="p-region-id"', (k) => String(k))}</label>
<label>市区町村 <input type="text" id="city" class="p-locality"></label>
<label>町域 <input type="text" id="street" class="p-street-address"></label>
<label>番地・建物 <input type="text" id="ext" class="p-extended-address"></label>
<label>会社名 <input type="text" id="org" class="p-organization"></label>
</form>`, `<script src="${src}" charset="UTF-8"></script>`),
    codes: ["#zip1", "#zip2"], parts: ["#pref", "#city", "#street", "#ext"], caret: "#street", office: "#org",
    enter: "across", text: (code) => code,
    also: async (p) => assert.equal(await p.$eval("#pref", (e) => e.value), "13", "a p-region-id list by its code"),
    extra: [["a country other than Japan leaves the form alone", async (p, shop) => {
      await p.$eval("#country", (e) => { e.value = "United States"; });
      await p.evaluate((s) => s.forEach((x) => { document.querySelector(x).value = ""; }), ["#city", "#street"]);
      await enterCode(p, shop, "1000002");
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await p.$eval("#city", (e) => e.value), "");
      assert.deepEqual(await events(p), []);
      await p.$eval("#country", (e) => { e.value = "日本"; });
    }]],
  },
  {
    name: "split",
    html: (src) => page("ご住所", `<form>
<label>郵便番号 <input id="zip1" data-tavesk="postcode" size="3" maxlength="3" inputmode="numeric">
－<input id="zip2" data-tavesk="postcode" size="4" maxlength="4" inputmode="numeric" aria-label="郵便番号の下4桁"></label>
<label>都道府県 ${prefectureSelect('id="pref" data-tavesk="prefecture"', (k) => String(k).padStart(2, "0"))}</label>
<label>市区町村 <input id="city" data-tavesk="municipality"></label>
<label>町域・番地 <input id="town" data-tavesk="town rest"></label>
<label>会社名 <input id="office" data-tavesk="office"></label>
</form>`, `<script src="${src}" defer></script>`),
    codes: ["#zip1", "#zip2"], parts: ["#pref", "#city", "#town"], caret: "#town", office: "#office",
    enter: "across", text: (code) => code, paste: "〒100-0001",
    also: async (p) => assert.equal(await p.$eval("#pref", (e) => e.value), "13"),
  },
  {
    name: "one-box",
    html: (src) => page("ご住所", `<form>
<label>郵便番号 <input id="zip" data-tavesk="postcode" inputmode="numeric"></label>
<label>住所 <input id="address" data-tavesk="prefecture address" size="40"></label>
<label>会社名 <input id="office" data-tavesk="office"></label>
</form>`, `<script src="${src}" defer></script>`),
    codes: ["#zip"], parts: ["#address"], caret: "#address", office: "#office",
    enter: "type", text: wide,
  },
  {
    name: "fill-call",
    html: (src) => page("ご住所", `<form>
<label>郵便番号 <input name="zip21" id="zip21" size="4" maxlength="3"> －
<input name="zip22" id="zip22" size="5" maxlength="4" aria-label="郵便番号の下4桁"
 onkeyup="Tavesk.fill('zip21','zip22','pref21','addr21','addr21');"></label>
<label>都道府県 ${prefectureSelect('name="pref21" id="pref21"', (k, name) => name)}</label>
<label>住所 <input name="addr21" id="addr21" size="40"></label>
</form>`, `<script src="${src}"></script>`),
    codes: ["#zip21", "#zip22"], parts: ["#pref21", "#addr21"], caret: "#addr21", office: null,
    enter: "each", text: (code) => code,
  },
];

// What the fields show, joined: a list by its chosen option's text.
function shownAddress(p, shop) {
  return p.evaluate((selectors) => selectors.map((s) => {
    const e = document.querySelector(s);
    if (e.tagName !== "SELECT") return e.value;
    return e.value === "" ? "" : e.selectedOptions[0].text;
  }).join(""), shop.parts);
}

async function waitForAddress(p, shop, address) {
  try {
    await p.waitForFunction((selectors, want) => selectors.map((s) => {
      const e = document.querySelector(s);
      return e.tagName === "SELECT" ? (e.value === "" ? "" : e.selectedOptions[0].text) : e.value;
    }).join("") === want, { timeout: 5000 }, shop.parts, address);
  } catch (error) {
    throw new Error(`the fields show ${JSON.stringify(await shownAddress(p, shop))}, not ${address}`);
  }
}

async function enterCode(p, shop, code) {
  await p.evaluate((selectors) => selectors.forEach((s) => { document.querySelector(s).value = ""; }), shop.codes);
  const text = shop.text(code);
  if (shop.enter === "each") {
    await p.type(shop.codes[0], text.slice(0, 3));
    await p.type(shop.codes[1], text.slice(3));
  } else {
    await p.focus(shop.codes[0]);
    await p.keyboard.type(text);
  }
}

async function pasteCode(p, selector, text) {
  await p.$eval(selector, (e, pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    e.focus();
    e.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

function events(p) {
  return p.evaluate(() => window.taveskEvents.splice(0));
}

async function caretAtEnd(p, selector) {
  const [active, at, length] = await p.$eval(selector, (e) => [document.activeElement === e, e.selectionStart, e.value.length]);
  assert.ok(active, `the caret is in ${selector}`);
  assert.equal(at, length, "the caret at the end of the address");
}

// The checks of one page, in order, on one loaded page.
function pageChecks(shop, width, shot) {
  const list = [];
  const check = (name, fn) => list.push({ name: `${shop.name} at ${width} px: ${name}`, fn });
  check("a code fills the fields as GetAddress answers, and the caret goes to the address", async (p) => {
    if (shop.paste) await pasteCode(p, shop.codes[0], shop.paste);
    else await enterCode(p, shop, AREA.code);
    if (shop.paste) {
      const codes = await p.evaluate((s) => s.map((x) => document.querySelector(x).value), shop.codes);
      assert.deepEqual(codes, ["100", "0001"], "a pasted code goes in whole, over both fields");
    }
    await waitForAddress(p, shop, AREA.address);
    if (shop.also) await shop.also(p);
    await caretAtEnd(p, shop.caret);
    const seen = await events(p);
    const filled = seen.filter((e) => e.type === "tavesk:filled");
    assert.equal(filled.length, 1, `one tavesk:filled, saw ${JSON.stringify(seen)}`);
    assert.equal(filled[0].code, "100-0001");
    assert.equal(filled[0].town, "千代田");
  });
  check(`an office's code fills ${shop.office ? "its name and " : ""}its address`, async (p) => {
    await enterCode(p, shop, OFFICE.code);
    await waitForAddress(p, shop, OFFICE.address);
    if (shop.office) assert.equal(await p.$eval(shop.office, (e) => e.value), OFFICE.office);
    await enterCode(p, shop, AREA.code);
    await waitForAddress(p, shop, AREA.address);
    if (shop.office) assert.equal(await p.$eval(shop.office, (e) => e.value), "", "an area's code empties it");
    await events(p);
  });
  check("a code with 66 towns offers a listbox that the keyboard chooses from", async (p) => {
    await enterCode(p, shop, TOWNS.code);
    await p.waitForSelector("[data-tavesk-choice]:not([hidden])", { timeout: 5000 });
    const list = await p.$("[data-tavesk-choice]");
    const node = await p.accessibility.snapshot({ root: list, interestingOnly: false });
    assert.equal(node.role, "listbox");
    assert.match(node.name, /66件/);
    assert.match(await p.$eval("[data-tavesk-status]", (e) => e.textContent), /66件の町域/);
    const options = await p.$$eval("[data-tavesk-choice] option", (all) => all.map((o) => o.textContent));
    assert.equal(options.length, TOWNS.count);
    await p.keyboard.press("ArrowDown");
    assert.ok(await p.$eval("[data-tavesk-choice]", (e) => document.activeElement === e), "the down arrow reaches the list");
    await p.keyboard.press("ArrowDown");
    await p.keyboard.press("ArrowDown");
    await p.keyboard.press("Enter");
    await waitForAddress(p, shop, "愛知県清須市" + options[2]);
    await caretAtEnd(p, shop.caret);
    const seen = await events(p);
    const choices = seen.filter((e) => e.type === "tavesk:choices");
    assert.equal(choices.length, 1);
    assert.equal(choices[0].count, TOWNS.count);
    assert.equal(seen[seen.length - 1].type, "tavesk:filled");
    assert.equal(seen[seen.length - 1].town, options[2]);
    await p.screenshot({ path: shot, fullPage: true });
  });
  check("a code with none says so, keeps what the user typed and sends tavesk:notfound", async (p) => {
    await p.$eval(shop.caret, (e) => { e.value = "手で書いた住所"; });
    await enterCode(p, shop, "9999999");
    await p.waitForFunction(() => /該当する住所がありません/.test(document.querySelector("[data-tavesk-status]").textContent), { timeout: 5000 });
    assert.equal(await p.$eval(shop.caret, (e) => e.value), "手で書いた住所");
    assert.equal(await p.$eval("[data-tavesk-choice]", (e) => e.hidden), true);
    if (shop.parts.length > 1) assert.equal(await p.$eval(shop.parts[0], (e) => e.value), "", "what the script filled is emptied");
    const seen = await events(p);
    assert.deepEqual(seen.map((e) => e.type), ["tavesk:notfound"]);
    assert.equal(seen[0].code, "999-9999");
  });
  for (const [name, fn] of shop.extra || []) check(name, (p) => fn(p, shop));
  check("the page scrolls only down", async (p) => {
    const scroll = await p.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(scroll <= width, `${scroll} px wide`);
  });
  return list;
}

// Every event of the script, as {type, code, town, count}.
function recordEvents() {
  window.taveskEvents = [];
  for (const type of ["tavesk:filled", "tavesk:choices", "tavesk:notfound"]) {
    document.addEventListener(type, (e) => window.taveskEvents.push({
      type, code: e.detail.code, town: e.detail.address && e.detail.address.town,
      count: e.detail.addresses && e.detail.addresses.length,
    }));
  }
}

// Loads url at both widths and runs shop's checks; every request must stay on allowed origins.
async function checkPage(browser, url, shop, shotDir, allowed) {
  let passed = 0;
  let failed = 0;
  for (const width of [1000, 375]) {
    const p = await browser.newPage();
    p.setDefaultTimeout(10000);
    const problems = [];
    p.on("pageerror", (error) => problems.push(String(error)));
    p.on("request", (request) => {
      if (!allowed.some((origin) => request.url().startsWith(origin + "/"))) problems.push(request.url());
    });
    await p.evaluateOnNewDocument(recordEvents);
    await p.setViewport({ width, height: 800 });
    await p.goto(url, { waitUntil: "networkidle0" });
    const shot = path.join(shotDir, `${shop.name}-${width}.png`);
    const [ok, bad] = await runChecks(p, pageChecks(shop, width, shot));
    passed += ok;
    failed += bad;
    const clean = problems.length === 0;
    console.log(`${clean ? "ok" : "not ok"} - ${shop.name} at ${width} px: no script errors, no other origin` +
      (clean ? "" : `: ${problems.join(", ")}`));
    if (clean) passed += 1; else failed += 1;
    await p.close();
  }
  return [passed, failed];
}

// The pages above on 127.0.0.1:port, each at /NAME, including the service's script.
async function runShops(browser, base, port, shotDir) {
  const src = `${base}v1/autofill.js`;
  const server = http.createServer((request, response) => {
    const shop = PAGES.find((s) => request.url === `/${s.name}`);
    response.writeHead(shop ? 200 : 404, { "Content-Type": "text/html; charset=utf-8" });
    response.end(shop ? shop.html(src) : "");
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  let passed = 0;
  let failed = 0;
  try {
    const [ok, bad] = await runChecks(null, [{
      name: "the pages' addresses are the service's GetAddress answers",
      fn: async () => {
        for (const want of [AREA, OFFICE]) {
          const body = await (await fetch(`${base}v1/address/${want.code}`)).json();
          assert.equal(body.address, want.address);
        }
      },
    }]);
    passed += ok;
    failed += bad;
    const origins = [new URL(base).origin, `http://127.0.0.1:${port}`];
    for (const shop of PAGES) {
      const [p, f] = await checkPage(browser, `http://127.0.0.1:${port}/${shop.name}`, shop, shotDir, origins);
      passed += p;
      failed += f;
    }
  } finally {
    server.close();
  }
  return [passed, failed];
}

// A static site's page of the h-adr kind, at url, whose script and data are the exported files.
const STATIC_PAGE = Object.assign({}, PAGES.find((s) => s.name === "h-adr"), { name: "static" });

module.exports = { launchChromium, runChecks, runShops, typeInto, checkPage, STATIC_PAGE };
