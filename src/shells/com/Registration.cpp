// DllRegisterServer and DllUnregisterServer: the type library from the module's own resource, then
// the control class and the property page class. Both stop at the first step that fails and answer
// SELFREG_E_TYPELIB or SELFREG_E_CLASS; unregistering what is not registered succeeds.
#include <windows.h>
// Windows headers that need <windows.h> first.
#include <olectl.h>

#include <string>

#include "Module.h"
#include "Resource.h"
#include "TaveskObject.h"
#include "Tavesk_h.h"

namespace {

constexpr const wchar_t* kControlProgId = L"TAVESK.TaveskCtrl.1";
constexpr const wchar_t* kPropPageProgId = L"TAVESK.TaveskPropPage.1";
constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = L"";
    StringFromGUID2(guid, text, 40);
    return text;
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

// A ProgID naming its class.
bool RegisterProgId(const wchar_t* progId, const std::wstring& name, const std::wstring& clsid) {
    return SetClassesValue(progId, nullptr, name) &&
           SetClassesValue(std::wstring(progId) + L"\\CLSID", nullptr, clsid);
}

// An in-process, apartment-threaded class with its name and ProgID.
bool RegisterServerClass(REFCLSID clsid, const wchar_t* progId, UINT nameId, std::wstring& key) {
    const std::wstring guid = GuidText(clsid);
    const std::wstring name = LoadModuleString(nameId);
    const std::wstring path = ModulePath();
    key = L"CLSID\\" + guid;
    return !path.empty() && SetClassesValue(key, nullptr, name) &&
           SetClassesValue(key + L"\\ProgID", nullptr, progId) &&
           SetClassesValue(key + L"\\InprocServer32", nullptr, path) &&
           SetClassesValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           RegisterProgId(progId, name, guid);
}

bool RegisterControlClass() {
    std::wstring key;
    return RegisterServerClass(CLSID_Tavesk, kControlProgId, IDS_TAVESK, key) &&
           SetClassesValue(key + L"\\ToolboxBitmap32", nullptr,
                           ModulePath() + L", " + std::to_wstring(IDB_TAVESK)) &&
           SetClassesValue(key + L"\\MiscStatus", nullptr, L"0") &&
           SetClassesValue(key + L"\\MiscStatus\\1", nullptr, std::to_wstring(kTaveskMiscStatus)) &&
           SetClassesValue(key + L"\\Control", nullptr, L"") &&
           SetClassesValue(key + L"\\TypeLib", nullptr, GuidText(LIBID_TAVESKLib)) &&
           SetClassesValue(key + L"\\Version", nullptr, L"1.0");
}

bool RegisterPropPageClass() {
    std::wstring key;
    return RegisterServerClass(CLSID_TaveskPropPage, kPropPageProgId, IDS_TAVESK_PPG, key);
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
bool UnregisterClass(REFCLSID clsid, const wchar_t* progId) {
    if (!DeleteClassesTree(L"CLSID\\" + GuidText(clsid))) return false;
    return OtherViewHoldsClass(clsid) || DeleteClassesTree(progId);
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

// Removes the version and locale that the module's own library carries (1.0, 0x0409); a library
// that is not registered needs nothing done.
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
    typeLib->Release();
    return hr;
}

}  // namespace

STDAPI DllRegisterServer() {
    if (FAILED(NoThrow(RegisterTypeLibrary))) return SELFREG_E_TYPELIB;
    const HRESULT classes =
        NoThrow([] { return RegisterControlClass() && RegisterPropPageClass() ? S_OK : E_FAIL; });
    return FAILED(classes) ? SELFREG_E_CLASS : S_OK;
}

STDAPI DllUnregisterServer() {
    if (FAILED(NoThrow(UnregisterTypeLibrary))) return SELFREG_E_TYPELIB;
    const HRESULT classes = NoThrow([] {
        const bool control = UnregisterClass(CLSID_Tavesk, kControlProgId);
        return UnregisterClass(CLSID_TaveskPropPage, kPropPageProgId) && control ? S_OK : E_FAIL;
    });
    return FAILED(classes) ? SELFREG_E_CLASS : S_OK;
}
