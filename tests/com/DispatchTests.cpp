// Automation: the dispatch table as hosts see it, text in and out as code page 932, errors.
#include <windows.h>
// Windows headers that need <windows.h> first.
#include <olectl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ComTestSupport.h"
#include "ComTests.h"
#include "Tavesk_h.h"
#include "control/Dispatch.h"
#include "lookup/AddressLookup.h"

namespace {

const wchar_t* const kPropertyNames[] = {L"szFullAddress", L"szAddress1", L"szAddress2",
                                         L"szPostCode", L"szBarcode"};

std::wstring MemberName(ITypeInfo* info, MEMBERID id) {
    BSTR name = nullptr;
    UINT count = 0;
    info->GetNames(id, &name, 1, &count);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    return text;
}

// A member of the dispatch interface as its type information describes it.
struct CTypeMember {
    const wchar_t* name;  // null for one read from a type library; see `text`
    MEMBERID id;
    bool isProperty;
    bool readOnly;
    VARTYPE type;       // a property's, or a method's result
    int params;         // a method's
    VARTYPE paramType;  // a method's first parameter's, VT_EMPTY for none
    std::wstring text = {};
};

// The layout of the first type library, version 1.0, as hosts built against it know it: these
// DISPIDs with these types must never change.
const CTypeMember kVersion10Members[] = {
    {L"szFullAddress", 1, true, false, VT_BSTR, 0, VT_EMPTY},
    {L"szAddress1", 2, true, false, VT_BSTR, 0, VT_EMPTY},
    {L"szAddress2", 3, true, false, VT_BSTR, 0, VT_EMPTY},
    {L"szPostCode", 4, true, false, VT_BSTR, 0, VT_EMPTY},
    {L"szBarcode", 5, true, false, VT_BSTR, 0, VT_EMPTY},
    {L"Initialize", 6, false, false, VT_BOOL, 1, VT_BSTR},
    {L"AddressChoice", 7, false, false, VT_BSTR, 1, VT_BSTR},
    {L"GetAddress", 8, false, false, VT_BSTR, 1, VT_BSTR},
};

// What version 1.1 added, with new DISPIDs.
const CTypeMember kVersion11Members[] = {
    {L"szMatch", 9, true, true, VT_BSTR, 0, VT_EMPTY},
    {L"GetKind", 13, false, false, VT_BSTR, 1, VT_BSTR},
    {L"GetOfficeName", 14, false, false, VT_BSTR, 1, VT_BSTR},
    {L"GetOfficeKana", 15, false, false, VT_BSTR, 1, VT_BSTR},
    {L"GetAddressKana", 16, false, false, VT_BSTR, 1, VT_BSTR},
    {L"szKana", 17, true, true, VT_BSTR, 0, VT_EMPTY},
};

// What version 1.2 added.
const CTypeMember kVersion12Members[] = {
    {L"szCandidates", 18, true, true, VT_BSTR, 0, VT_EMPTY},
};

// Every property and method that the type information of `attr` lists.
std::vector<CTypeMember> TypeMembers(ITypeInfo* info, const TYPEATTR& attr) {
    std::vector<CTypeMember> members;
    for (UINT i = 0; i < attr.cVars; ++i) {
        VARDESC* var = nullptr;
        if (FAILED(info->GetVarDesc(i, &var))) continue;
        members.push_back({nullptr, var->memid, true, (var->wVarFlags & VARFLAG_FREADONLY) != 0,
                           var->elemdescVar.tdesc.vt, 0, VT_EMPTY, MemberName(info, var->memid)});
        info->ReleaseVarDesc(var);
    }
    for (UINT i = 0; i < attr.cFuncs; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func))) continue;
        members.push_back(
            {nullptr, func->memid, false, false, func->elemdescFunc.tdesc.vt, func->cParams,
             func->cParams > 0 ? func->lprgelemdescParam[0].tdesc.vt : VARTYPE{VT_EMPTY},
             MemberName(info, func->memid)});
        info->ReleaseFuncDesc(func);
    }
    return members;
}

}  // namespace

void TestNamesAndTypeLibrary() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    // Every member by name, in any letter case.
    for (const DispEntry& entry : kDispatchTable) {
        const std::wstring name = Wide(entry.pszName);
        if (entry.scope == DispScope::hostOnly) {
            // Members of the tavesk program only: automation does not know them.
            CHECK(caller.IdOf(name.c_str()) == DISPID_UNKNOWN);
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            VARIANT result;
            VariantInit(&result);
            CHECK_HR(DISP_E_MEMBERNOTFOUND,
                     control->Invoke(entry.nDispId, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                     &result, nullptr, nullptr));
            continue;
        }
        std::wstring upper = name;
        std::wstring lower = name;
        CharUpperW(upper.data());
        CharLowerW(lower.data());
        CHECK(caller.IdOf(name.c_str()) == entry.nDispId);
        CHECK(caller.IdOf(upper.c_str()) == entry.nDispId);
        CHECK(caller.IdOf(lower.c_str()) == entry.nDispId);
    }
    CHECK(caller.IdOf(L"szZipCode") == DISPID_UNKNOWN);
    CHECK(caller.IdOf(L"szPostCod\x00E9") == DISPID_UNKNOWN);  // no match after a lossy conversion
    CHECK(caller.IdOf(L"\xFF53\xFF5A"
                      L"PostCode") == DISPID_UNKNOWN);  // full-width "ｓｚ"

    DISPID ids[2] = {0, 0};
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"GetAddress"), const_cast<LPOLESTR>(L"szPostCode")};
    CHECK_HR(DISP_E_UNKNOWNNAME, control->GetIDsOfNames(IID_NULL, names, 2, 0, ids));
    CHECK(ids[0] == 8 && ids[1] == DISPID_UNKNOWN);
    CHECK_HR(DISP_E_UNKNOWNINTERFACE, control->GetIDsOfNames(IID_IUnknown, names, 1, 0, ids));

    // The type library describes exactly the table's automation members: names, DISPIDs, kinds.
    UINT count = 0;
    CHECK_HR(S_OK, control->GetTypeInfoCount(&count));
    CHECK(count == 1);
    CPtr<ITypeInfo> info;
    CHECK_HR(S_OK, control->GetTypeInfo(0, 0, info.Out()));
    CHECK_HR(DISP_E_BADINDEX, control->GetTypeInfo(1, 0, info.Out()));
    CHECK_HR(S_OK, control->GetTypeInfo(0, 0, info.Out()));
    if (!info) return;
    TYPEATTR* attr = nullptr;
    CHECK_HR(S_OK, info->GetTypeAttr(&attr));
    if (!attr) return;
    CHECK(IsEqualGUID(attr->guid, DIID__DTavesk));
    CHECK(attr->typekind == TKIND_DISPATCH);
    CHECK((attr->wTypeFlags & TYPEFLAG_FHIDDEN) != 0);
    CHECK((attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE) != 0);
    const std::vector<CTypeMember> members = TypeMembers(info.Get(), *attr);
    info->ReleaseTypeAttr(attr);
    CHECK(members.size() == static_cast<std::size_t>(std::count_if(
                                kDispatchTable.begin(), kDispatchTable.end(),
                                [](const auto& e) { return e.scope == DispScope::automation; })));
    for (const CTypeMember& member : members) {
        const DispEntry* entry = FindDispEntry(static_cast<int>(member.id), DispScope::automation);
        CHECK(entry != nullptr);
        if (!entry) continue;
        CHECK_WSTR(Wide(entry->pszName), member.text);
        CHECK(member.isProperty == (entry->kind != DispKind::method));
        CHECK(member.readOnly == (entry->kind == DispKind::readOnlyProperty));
        CHECK(member.params == (entry->kind == DispKind::method ? entry->nArgCount : 0));
        CHECK(member.type == (entry->resultType == DispType::boolean ? VT_BOOL : VT_BSTR));
    }
}

void TestTypeLibraryVersions() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CPtr<ITypeInfo> info;
    CHECK_HR(S_OK, control->GetTypeInfo(0, 0, info.Out()));
    if (!info) return;
    // The library is version 1.2.
    CPtr<ITypeLib> library;
    UINT index = 0;
    CHECK_HR(S_OK, info->GetContainingTypeLib(library.Out(), &index));
    TLIBATTR* libAttr = nullptr;
    if (library) library->GetLibAttr(&libAttr);
    CHECK(libAttr && IsEqualGUID(libAttr->guid, LIBID_TAVESKLib) && libAttr->wMajorVerNum == 1 &&
          libAttr->wMinorVerNum == 2 && libAttr->lcid == 0x0409);
    if (libAttr) library->ReleaseTLibAttr(libAttr);
    // A host that asks the registry for the 1.0 library is given this one.
    CPtr<ITypeLib> registered;
    CHECK_HR(S_OK, LoadRegTypeLib(LIBID_TAVESKLib, 1, 0, 0x0409, registered.Out()));
    if (registered) registered->GetLibAttr(&libAttr);
    CHECK(registered && libAttr && libAttr->wMinorVerNum == 2);
    if (registered && libAttr) registered->ReleaseTLibAttr(libAttr);

    // Every member of 1.0 as 1.0 published it, and what 1.1 and 1.2 added, in the type library and
    // through the control's own IDispatch; nothing else.
    TYPEATTR* attr = nullptr;
    CHECK_HR(S_OK, info->GetTypeAttr(&attr));
    if (!attr) return;
    const std::vector<CTypeMember> members = TypeMembers(info.Get(), *attr);
    info->ReleaseTypeAttr(attr);
    CHECK(members.size() == std::size(kVersion10Members) + std::size(kVersion11Members) +
                                std::size(kVersion12Members));
    CDispatchCaller caller(control.Get());
    std::vector<CTypeMember> published(std::begin(kVersion10Members), std::end(kVersion10Members));
    published.insert(published.end(), std::begin(kVersion11Members), std::end(kVersion11Members));
    published.insert(published.end(), std::begin(kVersion12Members), std::end(kVersion12Members));
    {
        for (const CTypeMember& expected : published) {
            const auto found = std::find_if(members.begin(), members.end(),
                                            [&](const auto& m) { return m.id == expected.id; });
            CHECK(found != members.end());
            if (found == members.end()) continue;
            CHECK_WSTR(expected.name, found->text);
            CHECK(found->isProperty == expected.isProperty && found->readOnly == expected.readOnly);
            CHECK(found->type == expected.type && found->params == expected.params);
            CHECK(found->paramType == expected.paramType);
            MEMBERID id = MEMBERID_NIL;
            LPOLESTR name = const_cast<LPOLESTR>(expected.name);
            CHECK_HR(S_OK, info->GetIDsOfNames(&name, 1, &id));
            CHECK(id == expected.id);
            CHECK(caller.IdOf(expected.name) == expected.id);
        }
    }
}

void TestProperties() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CPtr<IPersistStreamInit> persist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()));
    CDispatchCaller caller(control.Get());

    // A new control: five empty strings, nothing modified.
    for (const wchar_t* name : kPropertyNames) CHECK_WSTR(L"", caller.Get(name));
    CHECK_HR(S_FALSE, persist->IsDirty());

    // Each of DISPIDs 2 to 5 stores exactly what was written, changes no other property and marks
    // the control modified. The text crosses as code page 932 both ways.
    const std::wstring texts[] = {L"東京都千代田区", L"丸の内１丁目", L"100-0005", L"ﾃｽﾄ 1-2-3"};
    for (int id = 2; id <= 5; ++id) {
        CHECK_HR(S_OK, caller.Put(kPropertyNames[id - 1], texts[id - 2]));
        for (int other = 1; other <= 5; ++other) {
            CVariant value;
            CHECK_HR(S_OK, caller.Get(other, value));
            CHECK(value.v.vt == VT_BSTR);
            CHECK_WSTR(other <= id && other >= 2 ? texts[other - 2] : L"", value.Text());
        }
    }
    CHECK_HR(S_OK, persist->IsDirty());

    // Unicode that code page 932 writes otherwise comes back in its code page 932 form; what it
    // cannot hold comes back as its substitute, or as "?" where it has none.
    struct {
        std::wstring written;
        std::wstring read;
    } const conversions[] = {
        {L"1\x301C"
         L"3",
         L"1\xFF5E"
         L"3"},                  // WAVE DASH → FULLWIDTH TILDE
        {L"\x2212", L"\xFF0D"},  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
        // Characters that code page 932 cannot hold arrive as their substitutes, those of its
        // extension rows as they are.
        {L"\x5DFF", L"\x5E02"},        // 巿 → 市
        {L"\xD842\xDFB7", L"\x5409"},  // 𠮷 (a surrogate pair) → 吉
        {L"1\x2013"
         L"2",
         L"1\xFF0D"
         L"2"},                                                // EN DASH → FULLWIDTH HYPHEN-MINUS
        {L"\x9AD9\xFA11", L"\x9AD9\xFA11"},                    // 髙﨑
        {L"\xAC00", L"?"},                                     // a Hangul syllable
        {std::wstring(L"a\0b", 3), std::wstring(L"a\0b", 3)},  // the whole BSTR, embedded NUL too
    };
    for (const auto& c : conversions) {
        CHECK_HR(S_OK, caller.Put(L"szAddress2", c.written));
        CHECK_WSTR(c.read, caller.Get(L"szAddress2"));
    }

    // Values of other types are converted as the host's own conversion does; references are read.
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 1000001;
    CHECK_HR(S_OK, caller.Put(4, number));
    CHECK_WSTR(L"1000001", caller.Get(L"szPostCode"));
    CVariant text(L"０６４－０９４１");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = &text.v.bstrVal;
    CHECK_HR(S_OK, caller.Put(4, byRef));
    CHECK_WSTR(L"０６４－０９４１", caller.Get(L"szPostCode"));

    // Script hosts read properties with DISPATCH_METHOD | DISPATCH_PROPERTYGET.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CVariant result;
    CHECK_HR(S_OK, control->Invoke(4, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                   &result.v, nullptr, nullptr));
    CHECK_WSTR(L"０６４－０９４１", result.Text());
}

void TestInvokeErrors() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CVariant result;
    // DISPIDs that no member has.
    CHECK_HR(DISP_E_MEMBERNOTFOUND,
             control->Invoke(19, IID_NULL, 0, DISPATCH_METHOD, &none, &result.v, nullptr, nullptr));
    CHECK_HR(DISP_E_MEMBERNOTFOUND, control->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                    &result.v, nullptr, nullptr));
    // A method read as a property, a property called with arguments.
    CHECK_HR(DISP_E_MEMBERNOTFOUND, caller.Get(8, result));
    CHECK_HR(DISP_E_BADPARAMCOUNT, caller.Call(4, {L"x"}, result));
    CHECK_HR(DISP_E_BADPARAMCOUNT, caller.Call(8, {}, result));
    CHECK_HR(DISP_E_BADPARAMCOUNT, caller.Call(7, {L"a", L"b"}, result));
    CHECK_HR(DISP_E_UNKNOWNINTERFACE, control->Invoke(8, IID_IUnknown, 0, DISPATCH_METHOD, &none,
                                                      &result.v, nullptr, nullptr));
    // Arguments are positional only.
    VARIANT arg;
    VariantInit(&arg);
    DISPID named = 1;
    DISPPARAMS withName{&arg, &named, 1, 1};
    CHECK_HR(DISP_E_NONAMEDARGS, control->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &withName,
                                                 &result.v, nullptr, nullptr));
    // An argument that cannot become a string names itself.
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = control.Get();
    DISPPARAMS withObject{&object, nullptr, 1, 0};
    UINT argErr = 99;
    CHECK_HR(DISP_E_TYPEMISMATCH, control->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &withObject,
                                                  &result.v, nullptr, &argErr));
    CHECK(argErr == 0);
    // The control stays usable.
    CHECK_HR(S_OK, caller.Put(L"szBarcode", L"ok"));
    CHECK_WSTR(L"ok", caller.Get(L"szBarcode"));
}

void TestInitialize() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    // A dictionary in a folder with a Japanese name: the path crosses as code page 932 and the
    // files open through it.
    const std::string index = WriteWindowsFixture(TestFolder(), "dict", false);
    CVariant result;
    CHECK_HR(S_OK, caller.Call(6, {Wide(index)}, result));
    CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE);
    // Initialize again by name, with the data file's name: the index beside it is read.
    const std::wstring data = Wide(index.substr(0, index.size() - 4) + ".dat");
    CHECK_HR(S_OK, caller.Call(caller.IdOf(L"initialize"), {data}, result));
    CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE);
    // None of this marks the control modified or writes a property.
    CPtr<IPersistStreamInit> persist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()));
    CHECK_HR(S_FALSE, persist->IsDirty());
    for (const wchar_t* name : kPropertyNames) CHECK_WSTR(L"", caller.Get(name));
}

void TestLookups() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    // Before any dictionary: the built-in prefecture list, no other candidates, no address.
    const std::wstring prefectures = Wide(std::string(kPrefectureList));
    CHECK_WSTR(prefectures, caller.CallText(L"AddressChoice", L""));
    CHECK(prefectures.rfind(L"東京都,", 0) == 0);
    CHECK(std::count(prefectures.begin(), prefectures.end(), L',') == 46);
    CHECK_WSTR(L"", caller.CallText(L"AddressChoice", L"東京都"));
    CHECK_WSTR(L"ERROR:該当の住所が見つかりません", caller.CallText(L"GetAddress", L"1000001"));

    CVariant opened;
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "lookup", false))}, opened));
    // Results are new BSTRs of the Japanese text the dictionary holds in code page 932.
    struct {
        const wchar_t* member;
        std::wstring arg;
        std::wstring result;
    } const cases[] = {
        {L"GetAddress", L"1000001", L"東京都千代田区千代田"},
        {L"getaddress", L"100-0005", L"東京都千代田区丸の内（次のビルを除く）"},
        {L"GetAddress", L"0600042", L"北海道札幌市中央区大通西（１～１９丁目）"},
        {L"GetAddress", L"1000009", L"ERROR:該当の住所が見つかりません"},
        {L"GetAddress", L"10000", L"ERROR:郵便番号の指定が間違っています"},
        {L"AddressChoice", L"東京都", L"千代田区"},
        {L"ADDRESSCHOICE", L"北海道札幌市中央区", L"旭ケ丘,大通西"},
        {L"AddressChoice", L"大阪府", L""},
    };
    for (const auto& c : cases) CHECK_WSTR(c.result, caller.CallText(c.member, c.arg));
    // The lookups change no property and do not mark the control modified.
    for (const wchar_t* name : kPropertyNames) CHECK_WSTR(L"", caller.Get(name));
    CPtr<IPersistStreamInit> persist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()));
    CHECK_HR(S_FALSE, persist->IsDirty());
}

void TestDamagedDataFile() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    CVariant result;
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "damaged", true))}, result));
    CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE);
    // The data file ends inside a record: the call fails with the reason, nothing crosses.
    EXCEPINFO excep{};
    CHECK_HR(DISP_E_EXCEPTION, caller.Call(8, {L"0600042"}, result, &excep));
    CHECK(excep.scode != 0 && excep.bstrDescription && SysStringLen(excep.bstrDescription) > 0);
    CHECK_WSTR(L"TAVESK.TaveskCtrl.1", excep.bstrSource ? excep.bstrSource : L"");
    CHECK(excep.bstrDescription &&
          std::wstring(excep.bstrDescription).find(L"damaged.dat") != std::wstring::npos);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    // Without an EXCEPINFO the answer is the same.
    CHECK_HR(DISP_E_EXCEPTION, caller.Call(7, {L"北海道札幌市中央区"}, result));
    // The control stays usable: properties work, and a sound dictionary opens and answers.
    CHECK_HR(S_OK, caller.Put(L"szPostCode", L"1000001"));
    CHECK_WSTR(L"1000001", caller.Get(L"szPostCode"));
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "sound", false))}, result));
    CHECK_WSTR(L"北海道札幌市中央区旭ケ丘", caller.CallText(L"GetAddress", L"0640941"));
}

void TestFullAddress() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    CPtr<IPersistStreamInit> persist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()));
    CVariant opened;
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "resolve", false))}, opened));

    // The assignment resolves the address: the text is consumed, the results are filled, the
    // control is marked modified.
    CHECK_HR(S_OK, caller.Put(L"szFullAddress", L"東京都千代田区千代田1-1"));
    CHECK_WSTR(L"", caller.Get(L"szFullAddress"));
    CHECK_WSTR(L"東京都千代田区", caller.Get(L"szAddress1"));
    CHECK_WSTR(L"千代田１－１", caller.Get(L"szAddress2"));
    CHECK_WSTR(L"100-0001", caller.Get(L"szPostCode"));
    CHECK_WSTR(L"10000011-1ddddddddddg", caller.Get(L"szBarcode"));
    CHECK_HR(S_OK, persist->IsDirty());

    // The same text again runs the resolution again, also over a result written meanwhile.
    CHECK_HR(S_OK, caller.Put(L"szPostCode", L"999-9999"));
    CHECK_HR(S_OK, caller.Put(1, CVariant(L"東京都千代田区千代田1-1").v));
    CHECK_WSTR(L"100-0001", caller.Get(L"szPostCode"));

    // A note in the record: 大通西（１～１９丁目）.
    CHECK_HR(S_OK, caller.Put(L"szfulladdress", L"北海道札幌市中央区大通西5丁目"));
    CHECK_WSTR(L"北海道札幌市中央区", caller.Get(L"szAddress1"));
    CHECK_WSTR(L"060-0042", caller.Get(L"szPostCode"));

    // An address the dictionary does not hold leaves the results empty.
    CHECK_HR(S_OK, caller.Put(L"szFullAddress", L"大阪府大阪市北区梅田1-1"));
    CHECK_WSTR(L"", caller.Get(L"szPostCode"));
    CHECK_WSTR(L"", caller.Get(L"szBarcode"));
}

void TestVersion10ByDispId() {
    // A host built against 1.0 calls by the DISPIDs it compiled in, without asking for names.
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    CVariant result;
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "late", false))}, result));
    CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE);
    const struct {
        DISPID id;
        std::wstring arg;
        std::wstring answer;
    } calls[] = {
        {8, L"1000005", L"東京都千代田区丸の内（次のビルを除く）"},
        {8, L"1000009", L"ERROR:該当の住所が見つかりません"},
        {7, L"北海道札幌市中央区", L"旭ケ丘,大通西"},
        // The offices answer through the old members too, as addresses.
        {8, L"1008994", L"東京都千代田区丸の内２丁目７－２"},
        {7, L"東京都千代田区", L"千代田,丸の内"},
    };
    for (const auto& c : calls) {
        CHECK_HR(S_OK, caller.Call(c.id, {c.arg}, result));
        CHECK_WSTR(c.answer, result.Text());
    }
    CHECK_HR(S_OK, caller.Put(1, CVariant(L"北海道札幌市中央区大通西5丁目").v));
    const wchar_t* const results[] = {L"", L"北海道札幌市中央区", L"大通西５丁目", L"060-0042",
                                      L"06000425dddddddddddd5"};
    for (DISPID id = 1; id <= 5; ++id) {
        CHECK_HR(S_OK, caller.Get(id, result));
        CHECK(result.v.vt == VT_BSTR);
        CHECK_WSTR(results[id - 1], result.Text());
    }
}

void TestOfficesAndReadings() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    // Before a dictionary is open: nothing holds any code.
    for (const wchar_t* member :
         {L"GetKind", L"GetOfficeName", L"GetOfficeKana", L"GetAddressKana"}) {
        CHECK_WSTR(L"", caller.CallText(member, L"1008994"));
    }
    CHECK_WSTR(L"none", caller.Get(L"szMatch"));
    CHECK_WSTR(L"", caller.Get(L"szKana"));

    CVariant opened;
    CHECK_HR(S_OK,
             caller.Call(6, {Wide(WriteWindowsFixture(TestFolder(), "offices", false))}, opened));
    const struct {
        std::wstring code;
        const wchar_t* kind;
        const wchar_t* office;
        const wchar_t* officeKana;
        const wchar_t* addressKana;
    } cases[] = {
        {L"1008994", L"office", L"東京中央郵便局", L"トウキヨウチユウオウユウビンキヨク",
         L"トウキョウトチヨダクマルノウチ"},
        // Typed as people do.
        {L"〒１００－８９９４", L"office", L"東京中央郵便局", L"トウキヨウチユウオウユウビンキヨク",
         L"トウキョウトチヨダクマルノウチ"},
        // An office in a town the dictionary's runs do not hold: no reading of the town.
        {L"1008792", L"office", L"日本郵便　株式会社", L"ニツポンユウビン　カブシキガイシヤ",
         L"トウキョウトチヨダク"},
        {L"060-8661", L"po-box", L"株式会社　北洋銀行　本店",
         L"カブシキガイシヤ　ホクヨウギンコウ　ホンテン",
         L"ホッカイドウサッポロシチュウオウクオオドオリニシ"},
        // An area: its reading without that of the note.
        {L"0600042", L"area", L"", L"", L"ホッカイドウサッポロシチュウオウクオオドオリニシ"},
        {L"1000001", L"area", L"", L"", L"トウキョウトチヨダクチヨダ"},
        {L"1000009", L"", L"", L"", L""},
        {L"10000", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        CHECK_WSTR(c.kind, caller.CallText(L"GetKind", c.code));
        CHECK_WSTR(c.office, caller.CallText(L"GetOfficeName", c.code));
        CHECK_WSTR(c.officeKana, caller.CallText(L"getofficekana", c.code));
        CHECK_WSTR(c.addressKana, caller.CallText(L"GetAddressKana", c.code));
    }

    // The match level and the reading of the last resolution.
    const struct {
        std::wstring address;
        const wchar_t* match;
        const wchar_t* kana;
    } resolutions[] = {
        {L"東京都千代田区千代田1-1", L"town", L"トウキョウトチヨダクチヨダ"},
        {L"北海道札幌市中央区大通西5丁目", L"number",
         L"ホッカイドウサッポロシチュウオウクオオドオリニシ"},
        {L"北海道札幌市", L"municipality", L"ホッカイドウサッポロシチュウオウク"},
        {L"大阪府大阪市北区梅田1-1", L"none", L""},
    };
    for (const auto& r : resolutions) {
        CHECK_HR(S_OK, caller.Put(L"szFullAddress", r.address));
        CHECK_WSTR(r.match, caller.Get(L"szMatch"));
        CHECK_WSTR(r.kana, caller.Get(L"SZKANA"));
        CHECK_WSTR(L"", caller.Get(L"szCandidates"));  // every answer here decides its code
    }
    CHECK_HR(S_OK, caller.Put(1, CVariant(L"東京都千代田区千代田1-1").v));

    // All three are read-only: a put is refused as controls refuse it, and changes nothing.
    for (DISPID id : {9, 17, 18}) {
        CVariant value(L"x");
        VARIANT arg = value.v;
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&arg, &named, 1, 1};
        EXCEPINFO excep{};
        CHECK_HR(DISP_E_EXCEPTION, control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params,
                                                   nullptr, &excep, nullptr));
        CHECK(excep.scode == CTL_E_SETNOTSUPPORTED);
        CHECK_WSTR(L"TAVESK.TaveskCtrl.1", excep.bstrSource ? excep.bstrSource : L"");
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        CHECK_HR(DISP_E_EXCEPTION, caller.Put(id, value.v));  // without an EXCEPINFO
        // Read with an argument: the count is wrong.
        CVariant result;
        CHECK_HR(DISP_E_BADPARAMCOUNT, caller.Call(id, {L"x"}, result));
    }
    CHECK_WSTR(L"town", caller.Get(L"szMatch"));
    CHECK_WSTR(L"トウキョウトチヨダクチヨダ", caller.Get(L"szKana"));
    CHECK_WSTR(L"100-0001", caller.Get(L"szPostCode"));
}
