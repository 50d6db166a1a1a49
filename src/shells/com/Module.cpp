// The module's entry points DllMain, DllGetClassObject and DllCanUnloadNow, and its class
// factories.
#include "Module.h"

#include <olectl.h>

#include "PropPage.h"
#include "TaveskObject.h"
#include "Tavesk_h.h"

HINSTANCE g_hModule = nullptr;

namespace {

LONG g_nObjects = 0;
LONG g_nLocks = 0;

CClassFactory g_controlFactory(&CTaveskObject::Create);
CClassFactory g_propPageFactory(&CTaveskPropPage::Create);

}  // namespace

void ModuleObjectCreated() { InterlockedIncrement(&g_nObjects); }
void ModuleObjectDestroyed() { InterlockedDecrement(&g_nObjects); }

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(g_hModule, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A path that was cut answers the full buffer size, a whole one its length without the
        // terminator, so only a smaller n is complete. A path of 300 characters is cut at 260 and
        // fits at 520.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);  // the path was cut: try again with more room
    }
}

std::wstring LoadModuleString(UINT id) {
    const wchar_t* text = nullptr;
    // With a zero buffer size LoadStringW answers a pointer into the resource itself.
    const int n = LoadStringW(g_hModule, id, reinterpret_cast<LPWSTR>(&text), 0);
    // Strings in a resource need not end in a terminator, so n alone marks the end; 0 means no
    // string was found.
    return n > 0 ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

LPOLESTR TaskMemString(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    // The size counts the terminator that c_str() provides; a failed allocation is answered as
    // null, which the caller must check.
    if (copy) CopyMemory(copy, text.c_str(), bytes);
    return copy;
}

HRESULT LoadModuleTypeLib(ITypeLib** ppTypeLib) {
    return LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, ppTypeLib);
}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        // No AddRef here: the factory is static and its counts are constants.
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The creator takes no outer object, so aggregation is refused.
    if (pOuter) return CLASS_E_NOAGGREGATION;
    return m_create(riid, ppv);
}

STDMETHODIMP CClassFactory::LockServer(BOOL fLock) {
    if (fLock) {
        InterlockedIncrement(&g_nLocks);
    } else if (g_nLocks > 0) {  // an unlock without a lock must not keep the module loaded
        InterlockedDecrement(&g_nLocks);
    }
    return S_OK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // ModulePath, LoadModuleString and the page's windows all find the module through this
        // handle.
        g_hModule = hInstance;
        // DllMain does nothing when threads start or end, so those calls are turned off.
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualCLSID(rclsid, CLSID_Tavesk)) return g_controlFactory.QueryInterface(riid, ppv);
    if (IsEqualCLSID(rclsid, CLSID_TaveskPropPage))
        return g_propPageFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE while an object lives or a lock is held, since unloading then would remove code still in
// use.
STDAPI DllCanUnloadNow() { return g_nObjects == 0 && g_nLocks == 0 ? S_OK : S_FALSE; }
