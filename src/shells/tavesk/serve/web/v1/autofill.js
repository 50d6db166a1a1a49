// tavesk autofill, for a page on any origin that `tavesk serve --cors ORIGIN` names:
//   <script src="http://HOST:PORT/v1/autofill.js" defer></script>
// Typing the seventh digit of a field marked data-tavesk="postcode" fills the fields of its form
// marked data-tavesk="prefecture", "municipality", "town", "address" (municipality and town in
// one; for an office's code its rest too unless a field is marked "rest"), "kana" (the reading of
// prefecture, municipality and town), and any other field named as a member of the answer
// ("office", "office_kana", "rest", "town_kana", ...); a member the answer lacks clears its field.
// A code with several towns or offices offers them in a list; a code with none says so in a
// message that screen readers read out.
(function () {
  "use strict";
  var script = document.currentScript;
  var api = new URL("address/", script ? script.src : location.href).href;
  var asked = 0;

  // Full-width digits to ASCII, everything else but digits dropped.
  function digits(text) {
    return text.replace(/[０-９]/g, function (c) {
      return String.fromCharCode(c.charCodeAt(0) - 0xfee0);
    }).replace(/[^0-9]/g, "");
  }

  // The members an answer may hold: a field named so is cleared when the answer lacks it.
  var members = ["prefecture", "municipality", "town", "note", "kind", "prefecture_kana",
    "municipality_kana", "town_kana", "office", "office_kana", "rest"];

  function text(entry, name) {
    return typeof entry[name] === "string" ? entry[name] : "";
  }

  function valueOf(scope, entry, name) {
    if (name === "kana") {
      return text(entry, "prefecture_kana") + text(entry, "municipality_kana") +
        text(entry, "town_kana");
    }
    if (name === "address") {
      var rest = scope.querySelector('[data-tavesk="rest"]') ? "" : text(entry, "rest");
      return text(entry, "municipality") + text(entry, "town") + rest;
    }
    if (typeof entry[name] === "string") return entry[name];
    return members.indexOf(name) < 0 ? null : "";
  }

  function fill(scope, entry) {
    var all = scope.querySelectorAll("[data-tavesk]");
    for (var i = 0; i < all.length; i++) {
      var name = all[i].getAttribute("data-tavesk");
      var value = name === "postcode" ? null : valueOf(scope, entry, name);
      if (value === null || !("value" in all[i])) continue;
      all[i].value = value;
      all[i].dispatchEvent(new Event("input", { bubbles: true }));
    }
  }

  // The message and the town list of one postcode field, made once, just after it.
  function helpers(input) {
    if (input._tavesk) return input._tavesk;
    var status = document.createElement("span");
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    status.setAttribute("data-tavesk-status", "");
    var select = document.createElement("select");
    select.setAttribute("aria-label", "候補を選んでください");
    select.setAttribute("data-tavesk-choice", "");
    select.hidden = true;
    input.insertAdjacentElement("afterend", select);
    input.insertAdjacentElement("afterend", status);
    input._tavesk = { status: status, select: select };
    return input._tavesk;
  }

  function label(a) {
    if (a.office) return a.office;
    return a.note ? a.town + "（" + a.note + "）" : a.town;
  }

  function show(input, scope, ok, body) {
    var h = helpers(input);
    h.select.hidden = true;
    h.select.textContent = "";
    h.status.textContent = "";
    if (!ok) {
      fill(scope, {});
      h.status.textContent = (body && body.error && body.error.message) || "該当する住所がありません";
      return;
    }
    var list = body.addresses && body.addresses.length ? body.addresses : [body];
    fill(scope, list[0]);
    if (list.length < 2) return;
    list.forEach(function (a, k) {
      h.select.add(new Option(label(a), String(k)));
    });
    h.select.onchange = function () {
      fill(scope, list[Number(h.select.value)]);
    };
    h.select.hidden = false;
    h.status.textContent = list.length + (list[0].office ? "件の事業所があります" : "件の町域があります");
  }

  function lookUp(input) {
    var code = digits(input.value);
    if (code.length !== 7) return;
    var mine = ++asked;
    var scope = input.form || document;
    fetch(api + code).then(function (response) {
      return response.json().then(function (body) {
        if (mine === asked) show(input, scope, response.ok, body);
      });
    }).catch(function () {
      if (mine === asked) helpers(input).status.textContent = "住所を調べられませんでした";
    });
  }

  document.addEventListener("input", function (event) {
    var t = event.target;
    if (t && t.getAttribute && t.getAttribute("data-tavesk") === "postcode") lookUp(t);
  });
})();
