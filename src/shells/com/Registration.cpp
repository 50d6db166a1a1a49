// DllRegisterServer and DllUnregisterServer: the type library from the module's own resource, then
// the control class and the property page class as the registry table (RegistrationTable.h) lists
// them. Both stop at the first step that fails and answer SELFREG_E_TYPELIB or SELFREG_E_CLASS;
// unregistering what is not registered succeeds.
#include <windows.h>
// Windows headers that need <windows.h> first.
#include <olectl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Module.h"
#include "RegistrationTable.h"
#include "TaveskObject.h"
#include "Tavesk_h.h"

namespace {

using namespace TaveskRegistry;

constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

// The table's miscellaneous status must be the one the control reports.
constexpr unsigned long RowNumber(std::wstring_view key) {
    for (const CRow& row : kRows) {
        if (key != row.pszKey) continue;
        unsigned long number = 0;
        for (const wchar_t* digit = row.pszValue; *digit; ++digit) {
            number = number * 10 + static_cast<unsigned long>(*digit - L'0');
        }
        return number;
    }
    return 0;
}
static_assert(RowNumber(TAVESK_CONTROL_KEY L"\\MiscStatus\\1") == kTaveskMiscStatus);

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = L"";
    StringFromGUID2(guid, text, 40);
    return text;
}

// `text` with every kModuleMark replaced by `module`.
std::wstring WithModule(const wchar_t* text, const std::wstring& module) {
    std::wstring result = text;
    const std::wstring mark = kModuleMark;
    for (std::size_t at = result.find(mark); at != std::wstring::npos;
         at = result.find(mark, at + module.size())) {
        result.replace(at, mark.size(), module);
    }
    return result;
}

// Sets the value `name` (the default value for null) of HKEY_CLASSES_ROOT\key, creating the key.
bool SetClassesValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY hkey = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &hkey, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LONG rc =
        RegSetValueExW(hkey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(hkey);
    return rc == ERROR_SUCCESS;
}

bool DeleteClassesTree(const std::wstring& key) {
    const LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// The module's own rows of the registry table: both classes with their ProgIDs.
bool RegisterClasses() {
    const std::wstring module = ModulePath();
    if (module.empty()) return false;
    for (const CRow& row : kRows) {
        if (row.nWriter == WRITER_MODULE &&
            !SetClassesValue(row.pszKey, row.pszName, WithModule(row.pszValue, module))) {
            return false;
        }
    }
    return true;
}

// Whether the other bitness's build still has this class registered. 64-bit Windows keeps a CLSID
// key for each bitness but one ProgID key for both; on 32-bit Windows the flag is ignored and the
// answer is about this registration, which is gone by then.
bool OtherViewHoldsClass(REFCLSID clsid) {
    constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    const std::wstring key = L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32";
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | kOtherView, &hkey) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(hkey);
    return true;
}

// Removes the class, and its ProgID unless the other bitness's registration still uses it.
bool UnregisterClass(REFCLSID clsid, const wchar_t* classKey, const wchar_t* progId) {
    if (!DeleteClassesTree(classKey)) return false;
    return OtherViewHoldsClass(clsid) || DeleteClassesTree(progId);
}

// Whether HKEY_CLASSES_ROOT\key has a subkey other than those named in `ignored`.
bool HasOtherSubkeys(const std::wstring& key, std::initializer_list<const wchar_t*> ignored) {
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &hkey) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool found = false;
    wchar_t name[256];
    for (DWORD i = 0; !found; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(hkey, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        found = std::none_of(ignored.begin(), ignored.end(),
                             [&](const wchar_t* n) { return _wcsicmp(n, name) == 0; });
    }
    RegCloseKey(hkey);
    return found;
}

// Older builds registered the type library as 1.0 or 1.1, whose members 1.2 keeps: a host that
// asks for either loads 1.2. Registering or unregistering this build removes this bitness's path of
// such an older version, and the older version's key once no bitness's path is left under it, so
// that no entry naming a replaced module stays behind.
constexpr const wchar_t* kOlderTypeLibVersions[] = {L"1.0", L"1.1"};

bool RemoveOlderTypeLibraryPaths(const TLIBATTR& attr) {
    const wchar_t* platform = kSysKind == SYS_WIN64 ? L"win64" : L"win32";
    wchar_t locale[16] = L"";
    wsprintfW(locale, L"\\%lx", attr.lcid);
    bool removed = true;
    for (const wchar_t* version : kOlderTypeLibVersions) {
        const std::wstring key = L"TypeLib\\" + GuidText(attr.guid) + L"\\" + version;
        removed = DeleteClassesTree(key + locale + L"\\" + platform) && removed;
        if (!HasOtherSubkeys(key + locale, {}))
            removed = DeleteClassesTree(key + locale) && removed;
        if (!HasOtherSubkeys(key, {L"FLAGS", L"HELPDIR"})) {
            removed = DeleteClassesTree(key) && removed;
        }
    }
    // The library's own key goes with its last version.
    const std::wstring library = L"TypeLib\\" + GuidText(attr.guid);
    if (!HasOtherSubkeys(library, {})) removed = DeleteClassesTree(library) && removed;
    return removed;
}

HRESULT RegisterTypeLibrary() {
    ITypeLib* typeLib = nullptr;
    HRESULT hr = LoadModuleTypeLib(&typeLib);
    if (FAILED(hr)) return hr;
    std::wstring path = ModulePath();
    // An empty help folder rather than none: the platform would record the module's folder, and
    // the one type library key that both bitnesses share would name whichever registered first.
    std::wstring helpDir;
    hr = RegisterTypeLib(typeLib, path.data(), helpDir.data());
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(hr)) hr = typeLib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        if (!RemoveOlderTypeLibraryPaths(*attr)) hr = E_FAIL;
        typeLib->ReleaseTLibAttr(attr);
    }
    typeLib->Release();
    return hr;
}

bool IsTypeLibraryRegistered(const TLIBATTR& attr) {
    ITypeLib* registered = nullptr;
    if (FAILED(LoadRegTypeLib(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid,
                              &registered))) {
        return false;
    }
    registered->Release();
    return true;
}

// Removes only this bitness's path of a type library that the other bitness's registration still
// uses: the library's key is shared, and the platform's unregistration would also take away the
// interface entries of both bitnesses.
HRESULT UnregisterTypeLibraryPath(const TLIBATTR& attr) {
    wchar_t version[32] = L"";
    wsprintfW(version, L"\\%u.%u\\%lx\\", attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid);
    const wchar_t* platform = kSysKind == SYS_WIN64 ? L"win64" : L"win32";
    return DeleteClassesTree(L"TypeLib\\" + GuidText(attr.guid) + version + platform) ? S_OK
                                                                                      : E_FAIL;
}

// Removes the version and locale that the module's own library carries (1.1, 0x0409), and this
// bitness's paths of older versions; a library that is not registered needs nothing done.
HRESULT UnregisterTypeLibrary() {
    ITypeLib* typeLib = nullptr;
    HRESULT hr = LoadModuleTypeLib(&typeLib);
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    hr = typeLib->GetLibAttr(&attr);
    if (SUCCEEDED(hr) && OtherViewHoldsClass(CLSID_Tavesk)) {
        hr = UnregisterTypeLibraryPath(*attr);
        typeLib->ReleaseTLibAttr(attr);
    } else if (SUCCEEDED(hr)) {
        hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                               kSysKind);
        if (FAILED(hr) && !IsTypeLibraryRegistered(*attr)) hr = S_OK;
        typeLib->ReleaseTLibAttr(attr);
    }
    if (SUCCEEDED(hr) && SUCCEEDED(typeLib->GetLibAttr(&attr))) {
        if (!RemoveOlderTypeLibraryPaths(*attr)) hr = E_FAIL;
        typeLib->ReleaseTLibAttr(attr);
    }
    typeLib->Release();
    return hr;
}

}  // namespace

STDAPI DllRegisterServer() {
    if (FAILED(NoThrow(RegisterTypeLibrary))) return SELFREG_E_TYPELIB;
    const HRESULT classes = NoThrow([] { return RegisterClasses() ? S_OK : E_FAIL; });
    return FAILED(classes) ? SELFREG_E_CLASS : S_OK;
}

STDAPI DllUnregisterServer() {
    if (FAILED(NoThrow(UnregisterTypeLibrary))) return SELFREG_E_TYPELIB;
    const HRESULT classes = NoThrow([] {
        const bool control = UnregisterClass(CLSID_Tavesk, kControlClassKey, kControlProgId);
        const bool propPage =
            UnregisterClass(CLSID_TaveskPropPage, kPropPageClassKey, kPropPageProgId);
        return control && propPage ? S_OK : E_FAIL;
    });
    return FAILED(classes) ? SELFREG_E_CLASS : S_OK;
}
