// A shop's page on a static site: the page and the files of `tavesk export autofill` served by a
// plain static file server, with no tavesk serve running. The page is checked as the shops' pages
// of shops.cjs are, and every request must go to the static site.
//   node static_test.cjs SITE_DIR SITE_URL SHOT_DIR   (the export in SITE_DIR/tavesk/)
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const { launchChromium, checkPage, STATIC_PAGE } = require("./shops.cjs");

async function main() {
  const [site, url, shotDir] = process.argv.slice(2);
  fs.writeFileSync(path.join(site, "shop.html"), STATIC_PAGE.html("tavesk/autofill.js"));
  const browser = await launchChromium();
  let passed = 0;
  let failed = 0;
  try {
    [passed, failed] = await checkPage(browser, new URL("shop.html", url).href, STATIC_PAGE, shotDir,
      [new URL(url).origin]);
  } finally {
    await browser.close();
  }
  console.log(`browser (static site): ${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
