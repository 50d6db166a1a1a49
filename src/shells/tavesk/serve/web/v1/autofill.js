// tavesk autofill, one line on any page:
//   <script src="http://HOST:PORT/v1/autofill.js" defer></script>  (tavesk serve --cors ORIGIN)
//   <script src="/js/tavesk/autofill.js" defer></script>  (the files of tavesk export autofill)
// A copy from the export reads the data files beside it; data-tavesk-service="URL" on the script
// names a service instead.
//
// Fields are found by their marks: data-tavesk="postcode", "prefecture", "municipality", "town",
// "address" (municipality and town), "rest" (an office's; else after the address, else after the
// town), "kana",
// "office", any member of the answer, or several names in one ("prefecture address"), which fill
// the field with the parts joined; or the h-adr classes in an element of class h-adr
// (p-postal-code, p-region, p-region-id, p-locality, p-street-address, p-extended-address,
// p-organization; p-country-name other than Japan stops the filling). Two code fields (3 + 4)
// make one code. Tavesk.fill(zip1, zip2, pref, city, town, rest) does the same for fields named
// by name, id or element.
//
// Full-width digits, 〒 and hyphens may be typed or pasted. The seventh digit fills the form, sends tavesk:filled on the code field and moves the caret to
// the end of the address; a code with several towns or offices offers a listbox after the code
// field (tavesk:choices), reached with the down arrow; a code with none says so in a status
// message and sends tavesk:notfound. Each event's detail is the answer. A field is emptied only
// when it still holds what the script put there.
(function () {
  "use strict";
  var script = document.currentScript;
  var here = script ? script.src : location.href;
  var named = script && script.getAttribute("data-tavesk-service");
  var fromService = "tavesk:service:1".slice(-1) === "1";
  // The export writes its dictionary's editions after the colon, so that a new export's files are
  // fetched anew rather than taken from the browser's cache.
  var edition = "tavesk:edition:".slice(15);
  var api = named ? new URL("v1/address/", new URL(named.replace(/\/?$/, "/"), location.href)).href
    : fromService ? new URL("address/", here).href : null;
  var folder = new URL("./", here).href;
  var files = {};
  // The prefectures in the order of their JIS codes; a name without 都, 道 or 府 ends in 県.
  var PREFS = ("北海道,青森,岩手,宮城,秋田,山形,福島,茨城,栃木,群馬,埼玉,千葉,東京都,神奈川,新潟,富山," +
    "石川,福井,山梨,長野,岐阜,静岡,愛知,三重,滋賀,京都府,大阪府,兵庫,奈良,和歌山,鳥取,島根,岡山,広島," +
    "山口,徳島,香川,愛媛,高知,福岡,佐賀,長崎,熊本,大分,宮崎,鹿児島,沖縄").split(",").map(function (name) {
    return /[都道府]$/.test(name) ? name : name + "県";
  });
  // The members an answer may hold: a field of one the answer lacks is emptied.
  var MEMBERS = "prefecture municipality town note kind prefecture_kana municipality_kana " +
    "town_kana office office_kana rest";
  var HADR = { "p-postal-code": "postcode", "p-region": "prefecture", "p-region-id": "prefecture_id",
    "p-locality": "municipality", "p-street-address": "town", "p-extended-address": "rest",
    "p-organization": "office" };
  var ORDER = ["postcode", "prefecture", "prefecture_id", "municipality", "town", "rest", "office"];
  var ADDRESS_PARTS = ["address", "town", "rest"];
  var NOT_FOUND = "該当する住所がありません";

  // Full-width digits and hyphens to ASCII, the 〒 and spaces dropped.
  function ascii(text) {
    return String(text || "").replace(/[０-９]/g, function (c) {
      return String.fromCharCode(c.charCodeAt(0) - 0xfee0);
    }).replace(/[－ー‐―−]/g, "-").replace(/[〒\s]/g, "");
  }

  // The digits alone.
  function digits(text) {
    return ascii(text).replace(/[^0-9]/g, "");
  }

  function has(list, name) {
    return list.indexOf(name) >= 0;
  }

  // The names one element is marked with.
  function marks(el) {
    var own = (el.getAttribute("data-tavesk") || "").split(/\s+/).filter(Boolean);
    if (own.length || !el.closest(".h-adr")) return own;
    return ORDER.filter(function (name) {
      return Object.keys(HADR).some(function (c) {
        return HADR[c] === name && el.classList.contains(c);
      });
    });
  }

  // The fields of a form: [{el, names}] in document order.
  function fieldsOf(scope) {
    var list = [];
    scope.querySelectorAll("[data-tavesk],.h-adr [class*='p-']").forEach(function (el) {
      var names = marks(el);
      if (names.length) list.push({ el: el, names: names });
    });
    return list;
  }

  function codeFields(fields) {
    return fields.filter(function (f) {
      return has(f.names, "postcode");
    }).map(function (f) {
      return f.el;
    });
  }

  function text(entry, name) {
    return typeof entry[name] === "string" ? entry[name] : "";
  }

  // A field's value for one name, or null when the name is none the script fills.
  function part(entry, name, fields) {
    var id = PREFS.indexOf(entry.prefecture) + 1;
    if (name === "kana") return text(entry, "prefecture_kana") + text(entry, "municipality_kana") + text(entry, "town_kana");
    if (name === "prefecture_id") return id ? (id < 10 ? "0" : "") + id : "";
    // An office's rest goes to its own field, else to the address field, else after the town.
    var takes = function (n) {
      return fields.some(function (f) {
        return has(f.names, n);
      });
    };
    var rest = takes("rest") ? "" : text(entry, "rest");
    if (name === "address") return text(entry, "municipality") + text(entry, "town") + rest;
    if (name === "town" && !takes("address")) return text(entry, "town") + rest;
    if (typeof entry[name] === "string") return entry[name];
    return has(MEMBERS.split(" "), name) ? "" : null;
  }

  // A select takes the option whose value or text is the name, or (for a prefecture) its code.
  function choose(select, value) {
    var id = PREFS.indexOf(value) + 1;
    var wanted = id ? [value, (id < 10 ? "0" : "") + id, String(id)] : [value];
    var k = PREFS.indexOf(value) < 0 && /^\d\d$/.test(value) ? Number(value) : 0;
    if (k) wanted.push(PREFS[k - 1], String(k));
    for (var i = 0; i < select.options.length; i++) {
      var o = select.options[i];
      if (has(wanted, o.value) || has(wanted, o.text.trim())) return i;
    }
    return value ? -1 : 0;
  }

  function put(el, value) {
    if (el.tagName === "SELECT") {
      var i = choose(el, value);
      if (i < 0) return;
      el.selectedIndex = i;
      value = el.value;
    } else if (!("value" in el)) {
      return;
    } else {
      el.value = value;
    }
    el._tavesk = value;
    ["input", "change"].forEach(function (type) {
      el.dispatchEvent(new Event(type, { bubbles: true }));
    });
  }

  // Fills every field but the code; an empty value replaces only what the script put there.
  function fill(fields, entry) {
    var last = null;
    fields.forEach(function (f) {
      if (has(f.names, "postcode")) return;
      var parts = f.names.map(function (name) {
        return part(entry, name, fields);
      });
      if (parts.every(function (p) { return p === null; })) return;
      var value = parts.join("");
      if (!value && f.el.value !== f.el._tavesk && f.el.value !== "") return;
      put(f.el, value);
      if (value && f.names.some(function (n) { return has(ADDRESS_PARTS, n); })) last = f.el;
    });
    return last;
  }

  function caret(el) {
    if (!el || el.tagName === "SELECT") return;
    el.focus();
    try {
      el.setSelectionRange(el.value.length, el.value.length);
    } catch (e) {}
  }

  // The status message and the listbox of one form, made once, after its last code field.
  var made = 0;
  function helpers(after) {
    if (after._taveskUi) return after._taveskUi;
    var n = ++made;
    var status = document.createElement("span");
    status.id = "tavesk-status-" + n;
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    status.setAttribute("data-tavesk-status", "");
    var list = document.createElement("select");
    list.setAttribute("data-tavesk-choice", "");
    list.setAttribute("aria-describedby", status.id);
    list.hidden = true;
    after.insertAdjacentElement("afterend", list);
    after.insertAdjacentElement("afterend", status);
    after._taveskUi = { status: status, list: list };
    return after._taveskUi;
  }

  function label(a) {
    if (a.office) return a.office;
    return a.note ? a.town + "（" + a.note + "）" : a.town;
  }

  function tell(el, name, detail) {
    el.dispatchEvent(new CustomEvent("tavesk:" + name, { bubbles: true, detail: detail }));
  }

  function show(form, answer) {
    var codes = form.codes;
    var at = codes[codes.length - 1];
    var ui = helpers(at);
    var typing = has(codes, document.activeElement);
    ui.list.hidden = true;
    ui.list.textContent = "";
    if (!answer.addresses) {
      fill(form.fields, {});
      ui.status.textContent = answer.message;
      tell(at, "notfound", answer);
      return;
    }
    var list = answer.addresses;
    var chosen = function (k) {
      var address = fill(form.fields, list[k]);
      tell(at, "filled", { code: answer.code, address: list[k], addresses: list });
      return address;
    };
    var address = chosen(0);
    if (list.length < 2) {
      ui.status.textContent = "";
      if (typing) caret(address);
      return;
    }
    list.forEach(function (a, k) {
      ui.list.add(new Option(label(a), String(k)));
    });
    ui.list.size = Math.min(list.length, 6);
    ui.list.setAttribute("aria-label", list.length + "件の候補");
    ui.list.onchange = function () {
      chosen(Number(ui.list.value));
    };
    ui.list.onkeydown = function (e) {
      if (e.key === "Enter") {
        e.preventDefault();
        caret(chosen(Math.max(0, ui.list.selectedIndex)));
      } else if (e.key === "Escape") {
        at.focus();
      }
    };
    ui.list.ondblclick = function () {
      caret(chosen(Math.max(0, ui.list.selectedIndex)));
    };
    at.onkeydown = function (e) {
      if (e.key === "ArrowDown" && !ui.list.hidden) {
        e.preventDefault();
        ui.list.focus();
        if (ui.list.selectedIndex < 0) ui.list.selectedIndex = 0;
      }
    };
    ui.list.hidden = false;
    ui.status.textContent = list.length + (list[0].office ? "件の事業所" : "件の町域") +
      "があります。↓キーで一覧から選べます";
    tell(at, "choices", { code: answer.code, addresses: list });
  }

  // An answer as {code, addresses} (found) or {code, message} (not found).
  function answerOf(code) {
    var shown = code.slice(0, 3) + "-" + code.slice(3);
    if (api) {
      return fetch(api + code).then(function (response) {
        return response.json().then(function (body) {
          if (!response.ok) return { code: shown, message: response.status === 404 ? NOT_FOUND : body.error.message };
          return { code: shown, addresses: body.addresses && body.addresses.length ? body.addresses : [body] };
        });
      });
    }
    var prefix = code.slice(0, 3);
    if (!files[prefix]) {
      files[prefix] = fetch(folder + prefix + ".json" + (edition ? "?" + edition : "")).then(function (response) {
        if (response.status === 404) return { codes: {} };
        if (!response.ok) throw new Error(response.statusText);
        return response.json();
      });
      files[prefix].catch(function () {
        delete files[prefix];
      });
    }
    return files[prefix].then(function (file) {
      var rows = file.codes[code];
      if (!rows) return { code: shown, message: NOT_FOUND };
      return { code: shown, edition: file.edition, addresses: rows.map(function (row) {
        var a = {};
        row.forEach(function (v, k) {
          a[file.fields[k]] = v;
        });
        return a;
      }) };
    });
  }

  function japanese(scope) {
    var c = scope.querySelector(".p-country-name");
    var name = c ? ("value" in c && c.tagName !== "LI" ? c.value : c.textContent).trim() : "";
    return !name || /^(japan|jp|jpn|日本)$/i.test(name);
  }

  function lookUp(form) {
    var code = form.codes.map(function (el) {
      return digits(el.value);
    }).join("");
    var scope = form.scope;
    // A call on every key (zip2addr's way) looks a code up once.
    if (code.length !== 7 || code === scope._taveskCode || !japanese(scope)) {
      if (code.length !== 7) scope._taveskCode = "";
      return Promise.resolve(null);
    }
    scope._taveskCode = code;
    var mine = form.scope._taveskAsked = (form.scope._taveskAsked || 0) + 1;
    return answerOf(code).then(function (answer) {
      if (mine === form.scope._taveskAsked) show(form, answer);
      return answer;
    }, function () {
      if (mine === form.scope._taveskAsked) helpers(form.codes[form.codes.length - 1]).status.textContent = "住所を調べられませんでした";
      return null;
    });
  }

  // The form of a code field marked on the page.
  function markedForm(el) {
    var scope = el.closest(".h-adr") || el.form || document;
    var fields = fieldsOf(scope);
    return { scope: scope, fields: fields, codes: codeFields(fields) };
  }

  function isCode(el) {
    return el && el.getAttribute && has(marks(el), "postcode");
  }

  // A code field's value with full-width digits and hyphens made ASCII and the 〒 and spaces
  // dropped, so that a field with a maxlength keeps room for the digits. Only while the caret is
  // at the end and no input method is composing, so as not to disturb the typing.
  function tidy(el, event) {
    if (event.isComposing || el.selectionStart !== el.value.length) return;
    var tidied = ascii(el.value);
    // A field too short for the hyphen keeps the digits alone.
    if (el.maxLength > 0 && el.maxLength < 8) tidied = tidied.replace(/-/g, "");
    if (tidied !== el.value) el.value = tidied;
  }

  document.addEventListener("input", function (event) {
    var el = event.target;
    if (!isCode(el)) return;
    tidy(el, event);
    var form = markedForm(el);
    var k = form.codes.indexOf(el);
    // The first of two code fields moves on after its three digits.
    if (form.codes.length === 2 && k === 0 && digits(el.value).length === 3 && event.inputType !== "deleteContentBackward") form.codes[1].focus();
    lookUp(form);
  });

  // A whole code pasted into a code field goes in whole, split over two fields if there are two.
  document.addEventListener("paste", function (event) {
    var el = event.target;
    if (!isCode(el) || !event.clipboardData) return;
    var code = digits(event.clipboardData.getData("text"));
    if (code.length !== 7) return;
    event.preventDefault();
    var form = markedForm(el);
    if (form.codes.length === 2) {
      form.codes[0].value = code.slice(0, 3);
      form.codes[1].value = code.slice(3);
    } else {
      el.value = el.maxLength > 0 && el.maxLength < 8 ? code : code.slice(0, 3) + "-" + code.slice(3);
    }
    lookUp(form);
  });

  function find(name, within) {
    if (!name) return null;
    if (name.nodeType) return name;
    var q = "[name='" + CSS.escape(name) + "']";
    return (within && within.querySelector(q)) || document.querySelector(q) || document.getElementById(name);
  }

  window.Tavesk = {
    // Fields named as a call in the style of zip2addr names them; a field named twice gets the
    // parts joined. Without a town field the city field takes the town and an office's rest.
    fill: function (zip1, zip2, pref, city, town, rest) {
      var first = find(zip1);
      var within = first && first.form;
      var codes = [first, find(zip2, within)].filter(Boolean);
      var roles = [[pref, "prefecture"], [city, town ? "municipality" : "address"], [town, "town"], [rest, "rest"]];
      var fields = [];
      roles.forEach(function (r) {
        var el = find(r[0], within);
        if (!el) return;
        var f = fields.filter(function (g) { return g.el === el; })[0];
        if (!f) fields.push(f = { el: el, names: [] });
        f.names.push(r[1]);
      });
      return lookUp({ scope: within || document, fields: fields, codes: codes });
    },
  };
})();
