// Drives an installed TAVESK.OCX from JScript: created by its ProgID, on the dictionary installed
// beside it. Output is ASCII only (text read back is shown as hex code units) and ends with DONE.
// Argument: the installed dictionary's index file.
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
WScript.Echo("Initialize=" + o.Initialize(WScript.Arguments(0)));
// "\u5317\u6d77\u9053\u672d\u5e4c\u5e02\u4e2d\u592e\u533a\u65ed\u30b1\u4e18" is Hokkaido, Sapporo,
// Chuo-ku, Asahigaoka: in the national file and in the sample alike.
WScript.Echo("GetAddress=" + hex(o.GetAddress("064-0941")));
o.szFullAddress = "\u5317\u6d77\u9053\u672d\u5e4c\u5e02\u4e2d\u592e\u533a\u65ed\u30b1\u4e18 5-6-7";
WScript.Echo("szPostCode=" + o.szPostCode + " szBarcode=" + o.szBarcode);
WScript.Echo("szAddress2=" + hex(o.szAddress2));
// Members of type library 1.1 on the installed control.
WScript.Echo("GetKind=" + o.GetKind("064-0941") + " szMatch=" + o.szMatch);
WScript.Echo("DONE");
