/*
 * Reaches the control as an automation host does, by ProgID and IDispatch, and writes the
 * dictionary files that the tests open. A call by name first asks for the DISPID and then goes
 * through the overload that takes one, so both forms share the same Invoke code. A fixture is
 * written complete, then either cut short or extended with offices and readings, never both. Paths
 * and dictionary text stay in code page 932 and become UTF-16 only for Windows and COM.
 */
#include "ComTestSupport.h"

#include <cstdint>
#include <filesystem>

#include "dictionary/OfficeSection.h"
#include "dictionary/ReadingSection.h"
#include "platform/win32/WideText.h"
#include "support/DictionaryFiles.h"
#include "support/TestSupport.h"

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const wchar_t* const kControlProgId = L"TAVESK.TaveskCtrl.1";
const wchar_t* const kPropPageProgId = L"TAVESK.TaveskPropPage.1";

// Needs the control registered: a ProgID that is not found returns its error before ppv is
// touched.
HRESULT CreateControl(REFIID riid, void** ppv) {
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(kControlProgId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

DISPID CDispatchCaller::IdOf(const wchar_t* name) {
    // The result of GetIDsOfNames is dropped, so this preset is the answer when the call fails
    // without writing an id.
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    m_pDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

HRESULT CDispatchCaller::Get(DISPID id, CVariant& result) {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    // Invoke overwrites the result without freeing it, so a string left from an earlier call is
    // released first.
    VariantClear(&result.v);
    return m_pDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                               &result.v, nullptr, nullptr);
}

HRESULT CDispatchCaller::Put(DISPID id, const VARIANT& value) {
    // A shallow copy, because DISPPARAMS takes a non-const pointer. The caller still owns any
    // string in it, so it is not cleared here.
    VARIANT arg = value;
    // IDispatch requires the new value of a property put to be passed as a named argument with
    // this id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return m_pDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                               nullptr, nullptr, nullptr);
}

HRESULT CDispatchCaller::Call(DISPID id, const std::vector<std::wstring>& args, CVariant& result,
                              EXCEPINFO* excep) {
    std::vector<VARIANT> values(args.size());
    // For the arguments "a", "b", values[0] holds "b" and values[1] holds "a".
    for (std::size_t i = 0; i < args.size(); ++i) {
        VariantInit(&values[i]);
        values[i].vt = VT_BSTR;
        // DISPPARAMS holds the arguments last first.
        values[i].bstrVal = SysAllocString(args[args.size() - 1 - i].c_str());
    }
    DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    VariantClear(&result.v);
    UINT argErr = 0;
    const HRESULT hr = m_pDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                           &params, &result.v, excep, &argErr);
    // The caller of Invoke keeps ownership of the arguments, so they are freed whether or not the
    // call succeeded.
    for (VARIANT& v : values) VariantClear(&v);
    return hr;
}

// Never empty on failure: DISP_E_MEMBERNOTFOUND reads as "<failed 0x80020003>", so a check that
// expects an empty string still catches it.
std::wstring CDispatchCaller::Get(const wchar_t* name) {
    CVariant result;
    const HRESULT hr = Get(IdOf(name), result);
    return SUCCEEDED(hr) ? result.Text() : L"<failed " + Wide(HrText(hr)) + L">";
}

HRESULT CDispatchCaller::Put(const wchar_t* name, const std::wstring& value) {
    CVariant v(value);
    return Put(IdOf(name), v.v);
}

std::wstring CDispatchCaller::CallText(const wchar_t* name, const std::wstring& arg) {
    CVariant result;
    const HRESULT hr = Call(IdOf(name), {arg}, result);
    return SUCCEEDED(hr) ? result.Text() : L"<failed " + Wide(HrText(hr)) + L">";
}

std::wstring Wide(const std::string& cp932) { return Cp932ToWide(cp932); }
std::string Narrow(const std::wstring& wide) { return WideToCp932(wide); }

namespace {

// Real offices of Japan Post's 2026-05-29 JIGYOSYO file in the fixture's two municipalities (index
// entries 0 and 1), with the reading as the file writes it.
std::vector<COffice> FixtureOffices() {
    const struct {
        const char* code;
        EOfficeKind kind;
        std::uint16_t municipality;
        const char* town;
        const char* rest;
        const char* name;
        const char* kana;
    } rows[] = {
        {"1008994", EOfficeKind::largeOffice, 0, "丸の内", "２丁目７－２", "東京中央郵便局",
         "ﾄｳｷﾖｳﾁﾕｳｵｳﾕｳﾋﾞﾝｷﾖｸ"},
        {"1008792", EOfficeKind::largeOffice, 0, "大手町", "２－３－１", "日本郵便　株式会社",
         "ﾆﾂﾎﾟﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ"},
        {"0608661", EOfficeKind::poBox, 1, "大通西",
         "３丁目７番地（札幌中央郵便局私書箱第１２１号）", "株式会社　北洋銀行　本店",
         "ｶﾌﾞｼｷｶﾞｲｼﾔ ﾎｸﾖｳｷﾞﾝｺｳ ﾎﾝﾃﾝ"},
    };
    std::vector<COffice> offices;
    for (const auto& r : rows) {
        offices.push_back(
            {r.code, r.kind, r.municipality, Sj(r.town), Sj(r.rest), Sj(r.name), Sj(r.kana)});
    }
    return offices;
}

// KEN_ALL's readings of the fixture's places, in its index order; a town's reading without what
// the file reads for its note.
std::string FixtureReadings(std::vector<std::string>& prefectures) {
    // The groups and their town readings pair by position with the municipalities and towns in
    // WriteWindowsFixture; a change to that list must be repeated here.
    prefectures = {Sj("ﾄｳｷｮｳﾄ"), Sj("ﾎｯｶｲﾄﾞｳ")};
    return EncodeReadingBlock(prefectures, {{Sj("ﾁﾖﾀﾞｸ"), {Sj("ﾁﾖﾀﾞ"), Sj("ﾏﾙﾉｳﾁ")}},
                                            {Sj("ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ"), {Sj("ｱｻﾋｶﾞｵｶ"), Sj("ｵｵﾄﾞｵﾘﾆｼ")}}});
}

// Adds the offices and the readings to a fixture dictionary as the builder stores them: blocks
// after the last run of the data file, sections at the end of the index file.
void AddOfficesAndReadings(const std::string& prefix) {
    const LoadedDictionary dictionary = ReadDictionary(prefix);
    std::string dat = ReadBytes(prefix + ".dat");
    std::string idx = ReadBytes(prefix + ".idx");
    const std::string offices = EncodeOfficeBlock(FixtureOffices());
    // The size is taken before the block is appended, so it is the offset where the block will
    // start. With 500 bytes of data and 200 of offices, the offices start at 500 and the readings
    // at 700.
    idx += EncodeOfficeSection(*dictionary.header, dat.size(), offices);
    dat += offices;
    std::vector<std::string> prefectures;
    const std::string readings = FixtureReadings(prefectures);
    idx += EncodeReadingSection(*dictionary.header, dat.size(), readings);
    dat += readings;
    WriteBytes(prefix + ".dat", dat);
    WriteBytes(prefix + ".idx", idx);
}

}  // namespace

std::string WriteWindowsFixture(const std::string& folder, const std::string& name, bool damaged) {
    // Fails without consequence when the folder already exists, so the result is not checked.
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    const std::string prefix = folder + "\\" + name;
    WriteFixtureDictionary(
        prefix, {
                    {"東京都",
                     "千代田区",
                     {{"千代田", "", "1000001"}, {"丸の内", "次のビルを除く", "1000005"}}},
                    {"北海道",
                     "札幌市中央区",
                     {{"旭ケ丘", "", "0640941"}, {"大通西", "１～１９丁目", "0600042"}}},
                });
    // The index is left whole, so the damaged dictionary still opens and the error appears only
    // when a lookup reads the cut record.
    if (damaged) {
        std::string dat = ReadBytes(prefix + ".dat");
        dat.resize(dat.size() - 3);  // inside the code of the last record
        WriteBytes(prefix + ".dat", dat);
    } else {
        AddOfficesAndReadings(prefix);
    }
    return prefix + ".idx";
}

std::string TestFolder() {
    // Built on the first call and reused afterwards, so all groups share one folder; the process
    // id keeps simultaneous runs apart.
    static const std::string folder = [] {
        std::string base = Narrow(std::filesystem::temp_directory_path().wstring());
        if (base.empty() || base.back() != '\\') base += '\\';
        // 郵便番号 テスト
        const std::string path =
            base + Sj("郵便番号テスト-") + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(Wide(path).c_str(), nullptr);
        return path;
    }();
    return folder;
}
