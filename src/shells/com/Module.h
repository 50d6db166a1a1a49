// What the whole module shares: its instance handle, the count of live objects and server locks
// behind DllCanUnloadNow, and the class factory of each creatable class.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <ole2.h>

#include <new>
#include <string>

extern HINSTANCE g_hModule;

// Every COM object of the module counts itself from construction to destruction.
void ModuleObjectCreated();
void ModuleObjectDestroyed();

// The module's full path, as registration and the type library loader want it.
std::wstring ModulePath();
// A string of the module's string table; empty when it has none with this id.
std::wstring LoadModuleString(UINT id);
// A copy of `text` in task memory, for out-parameters that the caller frees with CoTaskMemFree.
LPOLESTR TaskMemString(const std::wstring& text);
// The module's own type library, loaded from its resource without touching the registry.
HRESULT LoadModuleTypeLib(ITypeLib** ppTypeLib);

// A class factory for objects created by `Create`, which answers E_OUTOFMEMORY when it cannot
// allocate. The factories are static: their reference counts do not keep the module alive, only
// LockServer does.
class CClassFactory final : public IClassFactory {
public:
    using Creator = HRESULT (*)(REFIID riid, void** ppv);
    explicit CClassFactory(Creator create) : m_create(create) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

private:
    Creator m_create;
};

// Runs `body`, a step that answers an HRESULT and may allocate: running out of memory becomes
// E_OUTOFMEMORY, so that no C++ exception leaves a COM method.
template <typename Body>
HRESULT NoThrow(Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Runs `make` (a constructor call that may throw std::bad_alloc) and hands out interface riid of
// the new object, which starts with one reference that this call gives up.
template <typename Object, typename Make>
HRESULT CreateComObject(Make make, REFIID riid, void** ppv) {
    Object* object = nullptr;
    try {
        object = make();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}
