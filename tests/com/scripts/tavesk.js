// Drives TAVESK.OCX from JScript as a script host does. Output is ASCII only (text read back is
// shown as hex code units) and ends with DONE. Argument: the fixture folder.
var folder = WScript.Arguments(0);

function hex(s) {
    var out = [];
    for (var i = 0; i < s.length; i++) {
        var h = s.charCodeAt(i).toString(16).toUpperCase();
        while (h.length < 4) h = "0" + h;
        out.push(h);
    }
    return out.join(" ");
}

var o = new ActiveXObject("TAVESK.TaveskCtrl.1");
WScript.Echo("new: szFullAddress=[" + o.szFullAddress + "] szPostCode=[" + o.szPostCode + "]");
WScript.Echo("Initialize=" + o.Initialize(folder + "\\fixture.idx"));

// Japanese text round trip: "\u6771\u4eac\u90fd\u5343\u4ee3\u7530\u533a" is Tokyo, Chiyoda.
o.szAddress1 = "\u6771\u4eac\u90fd\u5343\u4ee3\u7530\u533a";
WScript.Echo("szAddress1=" + hex(o.szAddress1));
o.szPostCode = "100-0001";
o.szBarcode = "";
WScript.Echo("szPostCode=" + o.szPostCode + " szAddress1=" + hex(o.szAddress1));

// Lookups: the fixture's address of 100-0001, and the municipalities of Tokyo.
WScript.Echo("GetAddress=" + hex(o.GetAddress("1000001")));
WScript.Echo("AddressChoice=" + hex(o.AddressChoice("\u6771\u4eac\u90fd")));
WScript.Echo("AddressChoice('')=" + o.AddressChoice("").split(",").length + " prefectures");

// Address to postal code: "\u6771\u4eac\u90fd\u5343\u4ee3\u7530\u533a\u5343\u4ee3\u7530" is
// Tokyo, Chiyoda, Chiyoda.
o.szFullAddress = "\u6771\u4eac\u90fd\u5343\u4ee3\u7530\u533a\u5343\u4ee3\u7530 1-1";
WScript.Echo("szFullAddress=[" + o.szFullAddress + "] szPostCode=" + o.szPostCode + " szBarcode=" + o.szBarcode);
WScript.Echo("szAddress1=" + hex(o.szAddress1));
WScript.Echo("szAddress2=" + hex(o.szAddress2));

// A data file that ends inside a record: the call raises an error that says so.
var damaged = new ActiveXObject("TAVESK.TaveskCtrl.1");
WScript.Echo("Initialize damaged=" + damaged.Initialize(folder + "\\damaged.idx"));
try {
    damaged.GetAddress("0600042");
    WScript.Echo("damaged: no error");
} catch (e) {
    WScript.Echo("damaged: error, names the file: " + (e.description.indexOf("damaged.dat") >= 0));
}
damaged.szPostCode = "still usable";
WScript.Echo("damaged: szPostCode=" + damaged.szPostCode);

// The members that type library 1.1 added: what holds a code, the office's name and the
// readings; the match level and the reading of the last resolution (the address above).
var codes = ["1008994", "060-8661", "1000001", "1000009"];
for (var i = 0; i < codes.length; i++) {
    var code = codes[i];
    WScript.Echo(code + ": GetKind=" + o.GetKind(code) + " GetOfficeName=" + hex(o.GetOfficeName(code)));
    WScript.Echo(code + ": GetOfficeKana=" + hex(o.GetOfficeKana(code)));
    WScript.Echo(code + ": GetAddressKana=" + hex(o.GetAddressKana(code)));
}
WScript.Echo("szMatch=" + o.szMatch + " szKana=" + hex(o.szKana));
try {
    o.szKana = "x";
    WScript.Echo("szKana put: no error");
} catch (e) {
    WScript.Echo("szKana put: error " + (e.number & 0xFFFF) + ", szMatch=" + o.szMatch + " szPostCode=" + o.szPostCode);
}

try {
    o.NoSuchMember();
    WScript.Echo("unknown member: called");
} catch (e) {
    WScript.Echo("unknown member: error");
}
WScript.Echo("DONE");
