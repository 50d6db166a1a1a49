// The address form: the postal code fills prefecture, municipality, town and their reading (and for
// a large office's or PO box's code its rest, name and name's reading); an address shows its code,
// how far it matched, and its customer barcode. Everything comes from this server.
"use strict";

const $ = (id) => document.getElementById(id);

const MATCH_NAMES = {
  prefecture: "都道府県まで",
  municipality: "市区町村まで",
  town: "町域",
  number: "番地",
  building: "建物",
};

// Full-width digits and hyphens to ASCII, everything else but digits dropped.
function postCodeDigits(text) {
  return text
    .replace(/[０-９]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0))
    .replace(/[^0-9]/g, "");
}

// An office by its name, a town by its name and note.
function choiceLabel(a) {
  if (a.office) return a.office;
  return a.note ? `${a.town}（${a.note}）` : a.town;
}

// The reading of prefecture, municipality and town; "" when the dictionary keeps none.
function readingOf(a) {
  return (a.prefecture_kana || "") + (a.municipality_kana || "") + (a.town_kana || "");
}

// An area fills the address fields; a large office or PO box also its rest, name and reading.
function fillAddress(a) {
  $("prefecture").value = a.prefecture || "";
  $("municipality").value = a.municipality || "";
  $("town").value = a.town || "";
  $("kana").value = readingOf(a);
  const office = Boolean(a.kind) && a.kind !== "area";
  $("rest").value = office ? a.rest : "";
  $("office").value = office ? a.office : "";
  $("office-kana").value = office ? a.office_kana : "";
  $("office-fields").hidden = !office;
}

let codeRequest = null;

async function lookUpCode(digits) {
  if (codeRequest) codeRequest.abort();
  codeRequest = new AbortController();
  const status = $("postcode-status");
  const choice = $("town-choice");
  status.textContent = "";
  try {
    const response = await fetch(`/v1/address/${digits}`, { signal: codeRequest.signal });
    const body = await response.json();
    if (!response.ok) {
      status.textContent = response.status === 404 ? "該当する住所がありません" : body.error.message;
      fillAddress({});
      choice.hidden = true;
      return;
    }
    const addresses = body.addresses.length ? body.addresses : [body];
    fillAddress(addresses[0]);
    const select = $("town-select");
    select.replaceChildren();
    if (addresses.length > 1) {
      addresses.forEach((a, k) => select.add(new Option(choiceLabel(a), String(k))));
      select.onchange = () => fillAddress(addresses[Number(select.value)]);
      const what = addresses[0].office ? "事業所" : "町域";
      status.textContent = `${addresses.length}件の${what}があります`;
    }
    choice.hidden = addresses.length <= 1;
  } catch (e) {
    if (e.name !== "AbortError") status.textContent = "問い合わせに失敗しました";
  }
}

// Any other code than a whole one empties what the code before filled in.
function forgetCode() {
  if (codeRequest) codeRequest.abort();
  codeRequest = null;
  fillAddress({});
  $("town-choice").hidden = true;
  $("postcode-status").textContent = "";
}

$("postcode").addEventListener("input", (event) => {
  const digits = postCodeDigits(event.target.value);
  if (digits.length === 7) lookUpCode(digits);
  else forgetCode();
});

let addressRequest = null;

async function resolveAddress() {
  const address = $("address").value.trim();
  if (!address) return;
  if (addressRequest) addressRequest.abort();
  addressRequest = new AbortController();
  const query = encodeURIComponent(address);
  try {
    const response = await fetch(`/v1/resolve?address=${query}`, { signal: addressRequest.signal });
    const body = await response.json();
    if (!response.ok) {
      $("result-code").textContent = body.error.message;
      return;
    }
    $("result-code").textContent = body.szPostCode || "見つかりません";
    $("result-match").textContent =
      body.match && body.match !== "none" ? MATCH_NAMES[body.match] || body.match : "—";
    $("result-address1").textContent = body.szAddress1;
    $("result-address2").textContent = body.szAddress2;
    $("result-barcode").textContent = body.szBarcode;
    const picture = $("barcode");
    if (body.szBarcode) {
      picture.src = `/v1/barcode.svg?address=${query}`;
      picture.hidden = false;
    } else {
      picture.removeAttribute("src");
      picture.hidden = true;
    }
  } catch (e) {
    if (e.name !== "AbortError") $("result-code").textContent = "問い合わせに失敗しました";
  }
}

let addressTimer = 0;
$("address").addEventListener("input", () => {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(resolveAddress, 300);
});
$("form").addEventListener("submit", (event) => {
  event.preventDefault();
  resolveAddress();
});
