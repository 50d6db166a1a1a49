// The control as an OLE object: factories and lifetime, persistence, identity and class
// information, in-place activation, the property page and the module's resources.
#include <olectl.h>

#include <initializer_list>
#include <map>
#include <string>

#include "ComTestSupport.h"
#include "ComTests.h"
#include "Resource.h"
#include "Tavesk_h.h"

namespace {

using DllGetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

// A missing export gives a null pointer, which the casts keep as null, so callers test the result
// before calling through it.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    // Through the generic function type, as GetProcAddress results must be.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module the registry names for the control.
HMODULE ControlModule() {
    // The lambda runs once, on the first call. Later calls return the same handle even if the
    // registry has changed since, and nothing here frees the library, so exports and resource
    // pointers taken from it stay valid across the tests.
    static HMODULE module = [] {
        wchar_t path[MAX_PATH * 2] = L"";
        // RegQueryValueW counts in bytes, not characters: twice MAX_PATH wide characters make 1040
        // bytes.
        LONG size = sizeof path;
        RegQueryValueW(HKEY_CLASSES_ROOT,
                       L"CLSID\\{28559584-1CA6-448A-85E2-FD0664F53030}\\InprocServer32", path,
                       &size);
        // A failed load yields null, which is kept for later calls too. TestModuleAndFactories and
        // TestOlderTypeLibrary stop early on it.
        return LoadLibraryW(path);
    }();
    return module;
}

// Takes one class through the module's lifetime rules by watching DllCanUnloadNow, which answers
// for the whole module. It therefore works only while no other object or lock of the module is
// alive, and it leaves none behind, so it can be run for one class after the other.
void CheckFactory(REFCLSID clsid, DllGetClassObjectFn getClassObject,
                  DllCanUnloadNowFn canUnloadNow) {
    CPtr<IClassFactory> factory;
    CHECK_HR(S_OK, getClassObject(clsid, IID_IClassFactory, factory.OutVoid()));
    if (!factory) return;
    CHECK_HR(S_OK, canUnloadNow());  // the factory itself keeps nothing alive
    CPtr<IUnknown> object;
    // Any IUnknown serves as the outer object, since the request has to be refused. The interface
    // asked for is IUnknown, the one an aggregating caller must ask for, so the refusal cannot be
    // blamed on the interface.
    IUnknown* outer = factory.Get();
    CHECK_HR(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IUnknown, object.OutVoid()));
    CHECK(!object);
    CHECK_HR(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IStream, object.OutVoid()));
    CHECK_HR(S_OK, canUnloadNow());  // the refused object is gone again
    CHECK_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, object.OutVoid()));
    // One living object must block unloading, otherwise COM could unmap code that the object still
    // runs.
    CHECK_HR(S_FALSE, canUnloadNow());
    // Counts of exactly 2 and then 1 show that CreateInstance handed over a single reference. An
    // extra one left by the construction would show here as 3.
    CHECK(object->AddRef() == 2);
    CHECK(object->Release() == 1);
    object.Reset();
    CHECK_HR(S_OK, canUnloadNow());
    // A lock keeps the module loaded with no object in existence. It has to be paired with the
    // FALSE call below, or each later check for S_OK would fail.
    CHECK_HR(S_OK, factory->LockServer(TRUE));
    CHECK_HR(S_FALSE, canUnloadNow());
    CHECK_HR(S_OK, factory->LockServer(FALSE));
    CHECK_HR(S_OK, canUnloadNow());
}

// A property bag kept in memory.
class CMemoryBag : public IPropertyBag {
public:
    // The map does not know how to free a VARIANT, so strings and interface pointers held by the
    // entries are released here.
    ~CMemoryBag() {
        for (auto& [name, value] : values) VariantClear(&value);
    }
    // Skips AddRef because the count is not kept: bags live on the stack and end with their scope.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
            *ppv = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, so a reference the control fails to return goes unnoticed here. CTestSite, in
    // contrast, counts for real.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The type in `value` on entry is the type the caller wants: VT_I4 converts the stored value
    // to a long, while VT_EMPTY takes it in its stored type. An absent name is reported as
    // E_INVALIDARG, which is how the empty bag in TestPersistence answers each request.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        const auto it = values.find(name);
        if (it == values.end()) return E_INVALIDARG;
        return VariantChangeType(value, &it->second, 0,
                                 value->vt == VT_EMPTY ? it->second.vt : value->vt);
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        // A new name gets a zeroed VARIANT, which is VT_EMPTY, so clearing it is valid. A repeated
        // name has its old value freed and replaced instead of adding an entry.
        VARIANT& slot = values[name];
        VariantClear(&slot);
        // VariantCopy duplicates strings, so the bag's entry stays valid after the control frees
        // its own.
        return VariantCopy(&slot, value);
    }
    std::map<std::wstring, VARIANT> values;
};

// Returns -1 for a missing entry and also for one that is not VT_I4, so a number saved under
// another type fails the comparison as well. The values expected by the test are all positive and
// cannot be mistaken for it.
LONG BagLong(CMemoryBag& bag, const wchar_t* name) {
    const auto it = bag.values.find(name);
    return it != bag.values.end() && it->second.vt == VT_I4 ? it->second.lVal : -1;
}

// A client site with an in-place site over a real window, recording what the control did.
class CTestSite : public IOleClientSite, public IOleInPlaceSite {
public:
    // The window is borrowed: the caller creates it, keeps it alive while the site is in use and
    // destroys it.
    explicit CTestSite(HWND hwnd) : m_hwnd(hwnd) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // IUnknown is reachable through both base classes, at different addresses. Answering with
        // the IOleClientSite one each time gives the site a single COM identity.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
            *ppv = static_cast<IOleClientSite*>(this);
        } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite)) {
            *ppv = static_cast<IOleInPlaceSite*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // Reached only when an interface was handed out. The refused branch has already returned,
        // so the count stays balanced.
        AddRef();
        return S_OK;
    }
    // The count is real although the site is a stack object, because TestInPlaceActivation reads
    // it at the end to find references the control kept.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, since the object's scope owns it.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
        *ppmk = nullptr;
        return E_NOTIMPL;
    }
    // The site reports no container, so the control has to activate without one.
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override {
        *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* phwnd) override {
        *phwnd = m_hwnd;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    // Counted so the test can tell a first activation from a repeated verb that must not activate
    // again.
    STDMETHODIMP OnInPlaceActivate() override {
        ++activations;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Succeeds with neither a frame nor a document window, so the control must cope with null for
    // both. The position is 100 by 50 at (10, 20), the same rectangle the test passes to DoVerb,
    // and the clip rectangle equals it, so nothing is cut off.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                  LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *ppFrame = nullptr;
        *ppDoc = nullptr;
        *pos = {10, 20, 110, 70};
        *clip = *pos;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        ++deactivations;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // Starts at 1 for the test's own hold on the site; anything above that at the end belongs to
    // somebody else.
    ULONG refs = 1;
    int activations = 0;
    int deactivations = 0;

private:
    HWND m_hwnd;
};

// STATIC is a system window class, so nothing has to be registered first. Without WS_VISIBLE the
// window stays hidden during the tests. The caller destroys it.
HWND CreateHostWindow() {
    return CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Reads a string value below HKEY_CLASSES_ROOT; a null `name` means the key's default value. A
// missing key, a missing value, one of another type and one too long for the buffer all come back
// as "<missing>". That differs from a value that exists and is empty, which the entry for the
// Control key relies on.
std::wstring ClassesValue(const std::wstring& key, const wchar_t* name = nullptr) {
    wchar_t value[1024] = L"";
    // In bytes, as RegGetValueW expects: 2048 for the 1024 characters.
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return L"<missing>";
    }
    return value;
}

// Tests the key itself, so a key without any value still counts as present. A key that cannot be
// opened for reading counts as absent.
bool ClassesKeyExists(const std::wstring& key) {
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hkey);
    return true;
}

// These paths are relative to HKEY_CLASSES_ROOT and have no trailing backslash; code that appends
// a subkey supplies the separator.
const std::wstring kControlKey = L"CLSID\\{28559584-1CA6-448A-85E2-FD0664F53030}";
const std::wstring kPropPageKey = L"CLSID\\{C3A33F52-BADE-45C1-90CD-7CEF0B1CF652}";
const std::wstring kTypeLibKey = L"TypeLib\\{E706E82B-915F-4D6A-8B64-66667776E298}";
// The type library's platform of the module of this bitness, and of the other.
const std::wstring kPlatform = sizeof(void*) == 8 ? L"win64" : L"win32";
// The opposite of kPlatform: a 64-bit test run has win64 as its own platform and win32 as the
// other.
const std::wstring kOtherPlatform = sizeof(void*) == 8 ? L"win32" : L"win64";

// Creates the key and its parents when they do not exist. The length is in bytes and includes the
// terminating null: a value of 3 characters is written as 8 bytes, an empty one as 2.
void SetClassesValue(const std::wstring& key, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// What a build of type library 1.0 registered for the module `path`, for the platforms given.
void WriteVersion10Registration(const std::wstring& path,
                                std::initializer_list<std::wstring> platforms) {
    SetClassesValue(kTypeLibKey + L"\\1.0", L"Tavesk ActiveX Control module");
    SetClassesValue(kTypeLibKey + L"\\1.0\\FLAGS", L"10");
    SetClassesValue(kTypeLibKey + L"\\1.0\\HELPDIR", L"");
    // Each platform is a sibling key under language 409, so a registration can hold one bitness or
    // both. With win64 alone, the single path lands in 1.0\409\win64.
    for (const std::wstring& platform : platforms) {
        SetClassesValue(kTypeLibKey + L"\\1.0\\409\\" + platform, path);
    }
}

}  // namespace

// Loads the module directly and calls its exports, so the factories are tested without
// CoCreateInstance in between. The object counts are checked through DllCanUnloadNow, so
// everything created here is released before the last check.
void TestModuleAndFactories() {
    const HMODULE module = ControlModule();
    CHECK(module != nullptr);
    if (!module) return;
    auto getClassObject = Export<DllGetClassObjectFn>(module, "DllGetClassObject");
    auto canUnloadNow = Export<DllCanUnloadNowFn>(module, "DllCanUnloadNow");
    CHECK(getClassObject && canUnloadNow);
    CHECK(GetProcAddress(module, "DllRegisterServer") &&
          GetProcAddress(module, "DllUnregisterServer"));
    // The checks above only record a failure; without this return the calls below would go through
    // a null pointer.
    if (!getClassObject || !canUnloadNow) return;
    CheckFactory(CLSID_Tavesk, getClassObject, canUnloadNow);
    CheckFactory(CLSID_TaveskPropPage, getClassObject, canUnloadNow);
    CPtr<IClassFactory> none;
    // The identifier of the dispatch interface is a valid GUID but not that of a class, so the
    // module must refuse it.
    CHECK_HR(CLASS_E_CLASSNOTAVAILABLE,
             getClassObject(DIID__DTavesk, IID_IClassFactory, none.OutVoid()));

    // One identity answers every interface of a control; what it lacks is refused.
    CPtr<IUnknown> control;
    // The pointer that stayed empty after the refusal now holds the control's factory.
    CHECK_HR(S_OK, getClassObject(CLSID_Tavesk, IID_IClassFactory, none.OutVoid()));
    CHECK_HR(S_OK, none->CreateInstance(nullptr, IID_IUnknown, control.OutVoid()));
    const IID interfaces[] = {IID_IDispatch,
                              DIID__DTavesk,
                              IID_IOleObject,
                              IID_IOleControl,
                              IID_IOleInPlaceObject,
                              IID_IOleWindow,
                              IID_IViewObject,
                              IID_IViewObject2,
                              IID_IPersist,
                              IID_IPersistStreamInit,
                              IID_IPersistPropertyBag,
                              IID_IPersistStorage,
                              IID_IProvideClassInfo,
                              IID_IProvideClassInfo2,
                              IID_IConnectionPointContainer,
                              IID_ISpecifyPropertyPages};
    // COM identity: a query for IUnknown through whichever interface must give the same pointer,
    // because clients compare those pointers to decide whether two interfaces belong to one
    // object.
    for (const IID& iid : interfaces) {
        CPtr<IUnknown> part;
        CHECK_HR(S_OK, control->QueryInterface(iid, part.OutVoid()));
        CPtr<IUnknown> identity;
        if (part) part->QueryInterface(IID_IUnknown, identity.OutVoid());
        CHECK(identity.Get() == control.Get());
    }
    CPtr<IUnknown> refused;
    CHECK_HR(E_NOINTERFACE, control->QueryInterface(IID_IStream, refused.OutVoid()));
    CHECK(!refused);
    // The control and the factory go before the check below, which would otherwise see the living
    // control and return S_FALSE.
    control.Reset();
    none.Reset();
    CHECK_HR(S_OK, canUnloadNow());
}

// Sends one control's state through a stream, a property bag and a storage, each time into a fresh
// control. What is saved is the extent with a version number; the address properties and the
// opened dictionary are set beforehand to prove that they do not travel along.
void TestPersistence() {
    CPtr<IOleObject> control;
    CHECK_HR(S_OK, CreateControl(IID_IOleObject, control.OutVoid()));
    if (!control) return;
    CPtr<IDispatch> dispatch;
    control->QueryInterface(IID_IDispatch, dispatch.OutVoid());
    CDispatchCaller caller(dispatch.Get());
    const std::string index = WriteWindowsFixture(TestFolder(), "persist", false);
    CVariant opened;
    // Opens the fixture's index through dispatch id 6. The lookup of 1000001 further down succeeds
    // on this control and fails on the reloaded one, which got no such call.
    CHECK_HR(S_OK, caller.Call(6, {Wide(index)}, opened));
    // Filled so that the empty strings read from the reloaded control mean something; had they
    // been empty from the start, a leak into the stream would not show.
    for (const wchar_t* name : {L"szAddress1", L"szAddress2", L"szPostCode", L"szBarcode"}) {
        caller.Put(name, L"東京都");
    }
    // OLE extents are in hundredths of a millimetre, so this is 50 mm by 7 mm. The two sides
    // differ, so a swap of width and height would be noticed.
    SIZEL extent{5000, 700};
    CHECK_HR(S_OK, control->SetExtent(DVASPECT_CONTENT, &extent));

    // Stream: the version 1.0 as 0x00010000, then the extent; nothing else.
    CPtr<IPersistStreamInit> persist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()));
    CLSID clsid{};
    CHECK_HR(S_OK, persist->GetClassID(&clsid));
    CHECK(IsEqualCLSID(clsid, CLSID_Tavesk));
    CPtr<IStream> stream;
    CHECK_HR(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()));
    // For IsDirty, S_OK means there are unsaved changes. The TRUE passed to Save clears that
    // state, hence S_FALSE afterwards.
    CHECK_HR(S_OK, persist->IsDirty());
    CHECK_HR(S_OK, persist->Save(stream.Get(), TRUE));
    CHECK_HR(S_FALSE, persist->IsDirty());
    ULARGE_INTEGER max{};
    CHECK_HR(S_OK, persist->GetSizeMax(&max));
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    // Three 32-bit values make 12 bytes. GetSizeMax must promise exactly that, as a container may
    // reserve the space from its answer.
    CHECK(stat.cbSize.QuadPart == 12 && max.QuadPart == 12);
    LARGE_INTEGER start{};
    // Saving left the position at the end of the data; without going back to the start, the read
    // would get nothing.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    DWORD words[3] = {0, 0, 0};
    stream->Read(words, sizeof words, nullptr);
    CHECK(words[0] == 0x00010000 && words[1] == 5000 && words[2] == 700);

    // Loaded into a new control: the extent, five empty properties, no dictionary.
    CPtr<IPersistStreamInit> reloaded;
    CHECK_HR(S_OK, CreateControl(IID_IPersistStreamInit, reloaded.OutVoid()));
    // Reading the words moved the position to the end again, so Load needs its own rewind.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    CHECK_HR(S_OK, reloaded->Load(stream.Get()));
    CPtr<IOleObject> reloadedOle;
    reloaded->QueryInterface(IID_IOleObject, reloadedOle.OutVoid());
    SIZEL got{};
    CHECK_HR(S_OK, reloadedOle->GetExtent(DVASPECT_CONTENT, &got));
    CHECK(got.cx == 5000 && got.cy == 700);
    CPtr<IDispatch> reloadedDispatch;
    reloaded->QueryInterface(IID_IDispatch, reloadedDispatch.OutVoid());
    CDispatchCaller reloadedCaller(reloadedDispatch.Get());
    for (const wchar_t* name :
         {L"szFullAddress", L"szAddress1", L"szAddress2", L"szPostCode", L"szBarcode"}) {
        CHECK_WSTR(L"", reloadedCaller.Get(name));
    }
    // No dictionary came with it: the fixture's code is unknown and Tokyo has no municipalities.
    CHECK_WSTR(L"ERROR:該当の住所が見つかりません",
               reloadedCaller.CallText(L"GetAddress", L"1000001"));
    CHECK_WSTR(L"", reloadedCaller.CallText(L"AddressChoice", L"東京都"));
    // The first control still finds the address, so the miss above comes from the reloaded control
    // having no dictionary and not from bad fixture data.
    CHECK_WSTR(L"東京都千代田区千代田",
               caller.CallText(L"GetAddress", L"1000001"));  // the original's
    // A stream cut short, or holding a negative extent, is refused and changes nothing.
    CPtr<IStream> shortStream;
    CreateStreamOnHGlobal(nullptr, TRUE, shortStream.Out());
    // Six of the twelve bytes: the whole version and half of the width. Loading gets past the
    // version and then runs out of data.
    shortStream->Write(words, 6, nullptr);
    shortStream->Seek(start, STREAM_SEEK_SET, nullptr);
    CHECK(FAILED(reloaded->Load(shortStream.Get())));
    // 0xFFFFFFFF is -1 when read as a signed width. The version and the length are valid, so the
    // extent is what causes the refusal.
    const DWORD negative[3] = {0x00010000, 0xFFFFFFFF, 10};
    CPtr<IStream> badStream;
    CreateStreamOnHGlobal(nullptr, TRUE, badStream.Out());
    badStream->Write(negative, sizeof negative, nullptr);
    badStream->Seek(start, STREAM_SEEK_SET, nullptr);
    CHECK(FAILED(reloaded->Load(badStream.Get())));
    // Both failed loads must leave 5000 by 700 in place, so a load may not store the width before
    // it knows that the rest is acceptable.
    CHECK_HR(S_OK, reloadedOle->GetExtent(DVASPECT_CONTENT, &got));
    CHECK(got.cx == 5000 && got.cy == 700);
    // InitNew resets the extent and keeps the properties.
    reloadedCaller.Put(L"szPostCode", L"1000001");
    CHECK_HR(S_OK, reloaded->InitNew());
    CHECK_WSTR(L"1000001", reloadedCaller.Get(L"szPostCode"));

    // Property bag: "_Version", "_ExtentX", "_ExtentY" and nothing else.
    CPtr<IPersistPropertyBag> bagPersist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistPropertyBag, bagPersist.OutVoid()));
    CMemoryBag bag;
    CHECK_HR(S_OK, bagPersist->Save(&bag, TRUE, TRUE));
    // The exact count catches an additional entry, such as one of the address properties set
    // above, which the three lookups that follow would miss.
    CHECK(bag.values.size() == 3);
    CHECK(BagLong(bag, L"_Version") == 0x00010000 && BagLong(bag, L"_ExtentX") == 5000 &&
          BagLong(bag, L"_ExtentY") == 700);
    CPtr<IPersistPropertyBag> fromBag;
    CHECK_HR(S_OK, CreateControl(IID_IPersistPropertyBag, fromBag.OutVoid()));
    CHECK_HR(S_OK, fromBag->Load(&bag, nullptr));
    CPtr<IOleObject> fromBagOle;
    fromBag->QueryInterface(IID_IOleObject, fromBagOle.OutVoid());
    CHECK_HR(S_OK, fromBagOle->GetExtent(DVASPECT_CONTENT, &got));
    CHECK(got.cx == 5000 && got.cy == 700);
    // Each Read on this bag fails with E_INVALIDARG, and Load must treat that as an absent value
    // and still succeed.
    CMemoryBag empty;  // a bag without the values keeps the defaults
    CHECK_HR(S_OK, fromBag->Load(&empty, nullptr));

    // Storage: the same stream, as "Contents".
    CPtr<IPersistStorage> storagePersist;
    CHECK_HR(S_OK, control->QueryInterface(IID_IPersistStorage, storagePersist.OutVoid()));
    CPtr<ILockBytes> bytes;
    CPtr<IStorage> storage;
    CHECK_HR(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Out()));
    // The storage lives in memory, so no file is left behind. It is opened in direct mode, so what
    // Save writes can be read by the Load below without a Commit.
    CHECK_HR(S_OK, StgCreateDocfileOnILockBytes(bytes.Get(),
                                                STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                0, storage.Out()));
    CHECK_HR(S_OK, storagePersist->Save(storage.Get(), TRUE));
    // After Save an object must not write to its storage until SaveCompleted ends that state. Null
    // means that it is given no new storage.
    CHECK_HR(S_OK, storagePersist->SaveCompleted(nullptr));
    CPtr<IPersistStorage> fromStorage;
    CHECK_HR(S_OK, CreateControl(IID_IPersistStorage, fromStorage.OutVoid()));
    CHECK_HR(S_OK, fromStorage->Load(storage.Get()));
    CPtr<IOleObject> fromStorageOle;
    fromStorage->QueryInterface(IID_IOleObject, fromStorageOle.OutVoid());
    CHECK_HR(S_OK, fromStorageOle->GetExtent(DVASPECT_CONTENT, &got));
    CHECK(got.cx == 5000 && got.cy == 700);
}

void TestOleIdentity() {
    CPtr<IOleObject> control;
    CHECK_HR(S_OK, CreateControl(IID_IOleObject, control.OutVoid()));
    if (!control) return;
    DWORD status = 0;
    CHECK_HR(S_OK, control->GetMiscStatus(DVASPECT_CONTENT, &status));
    CHECK(status == 0x20491);
    CHECK(status == (OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_INSIDEOUT |
                     OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE));
    DWORD registered = 0;
    CHECK_HR(S_OK, OleRegGetMiscStatus(CLSID_Tavesk, DVASPECT_CONTENT, &registered));
    CHECK(registered == status);
    CLSID clsid{};
    CHECK_HR(S_OK, control->GetUserClassID(&clsid));
    CHECK(IsEqualCLSID(clsid, CLSID_Tavesk));
    LPOLESTR userType = nullptr;
    CHECK_HR(S_OK, control->GetUserType(USERCLASSTYPE_FULL, &userType));
    CHECK_WSTR(L"Tavesk Control", userType ? userType : L"");
    CoTaskMemFree(userType);

    // The standard properties verb.
    CPtr<IEnumOLEVERB> verbs;
    CHECK_HR(S_OK, control->EnumVerbs(verbs.Out()));
    OLEVERB verb{};
    ULONG fetched = 0;
    CHECK_HR(S_OK, verbs->Next(1, &verb, &fetched));
    CHECK(fetched == 1 && verb.lVerb == OLEIVERB_PROPERTIES);
    CoTaskMemFree(verb.lpszVerbName);
    CHECK_HR(S_FALSE, verbs->Next(1, &verb, &fetched));
    CHECK(fetched == 0);

    // Class information: the coclass, with the empty event interface as default source.
    CPtr<IProvideClassInfo2> classInfo;
    CHECK_HR(S_OK, control->QueryInterface(IID_IProvideClassInfo2, classInfo.OutVoid()));
    GUID source{};
    CHECK_HR(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
    CHECK(IsEqualGUID(source, DIID__DTaveskEvents));
    CHECK_HR(E_INVALIDARG, classInfo->GetGUID(99, &source));
    CPtr<ITypeInfo> coclass;
    CHECK_HR(S_OK, classInfo->GetClassInfo(coclass.Out()));
    if (coclass) {
        TYPEATTR* attr = nullptr;
        coclass->GetTypeAttr(&attr);
        CHECK(attr && IsEqualGUID(attr->guid, CLSID_Tavesk) && attr->typekind == TKIND_COCLASS &&
              attr->cImplTypes == 2 && (attr->wTypeFlags & TYPEFLAG_FCONTROL) != 0);
        if (attr) coclass->ReleaseTypeAttr(attr);
        INT flags = 0;
        CHECK_HR(S_OK, coclass->GetImplTypeFlags(1, &flags));
        CHECK(flags == (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
        CPtr<ITypeLib> library;
        UINT index = 0;
        CHECK_HR(S_OK, coclass->GetContainingTypeLib(library.Out(), &index));
        TLIBATTR* libAttr = nullptr;
        if (library) library->GetLibAttr(&libAttr);
        CHECK(libAttr && IsEqualGUID(libAttr->guid, LIBID_TAVESKLib) &&
              libAttr->wMajorVerNum == 1 && libAttr->wMinorVerNum == 2 && libAttr->lcid == 0x0409 &&
              (libAttr->wLibFlags & LIBFLAG_FCONTROL));
        if (libAttr) library->ReleaseTLibAttr(libAttr);
        BSTR docString = nullptr;
        BSTR helpFile = nullptr;
        if (library) library->GetDocumentation(-1, nullptr, &docString, nullptr, &helpFile);
        CHECK_WSTR(L"Tavesk ActiveX Control module", docString ? docString : L"");
        CHECK_WSTR(L"Tavesk.hlp", helpFile ? helpFile : L"");
        SysFreeString(docString);
        SysFreeString(helpFile);
    }

    // One connection point, for the event interface; sinks come and go.
    CPtr<IConnectionPointContainer> container;
    CHECK_HR(S_OK, control->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()));
    CPtr<IConnectionPoint> point;
    CHECK_HR(CONNECT_E_NOCONNECTION,
             container->FindConnectionPoint(IID_IPropertyNotifySink, point.Out()));
    CHECK_HR(S_OK, container->FindConnectionPoint(DIID__DTaveskEvents, point.Out()));
    IID iid{};
    CHECK_HR(S_OK, point->GetConnectionInterface(&iid));
    CHECK(IsEqualIID(iid, DIID__DTaveskEvents));
    CPtr<IDispatch> sink;  // any dispatch object will do: nothing is ever called on it
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, sink.OutVoid()));
    DWORD cookie = 0;
    CHECK_HR(S_OK, point->Advise(sink.Get(), &cookie));
    CHECK(cookie != 0);
    CHECK_HR(S_OK, point->Unadvise(cookie));
    CHECK_HR(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
    CPtr<IEnumConnectionPoints> points;
    CHECK_HR(S_OK, container->EnumConnectionPoints(points.Out()));
    IConnectionPoint* listed[2] = {nullptr, nullptr};
    CHECK_HR(S_FALSE, points->Next(2, listed, &fetched));
    CHECK(fetched == 1 && listed[0] == point.Get());
    if (listed[0]) listed[0]->Release();

    // The one property page, and the control-level interface.
    CPtr<ISpecifyPropertyPages> pages;
    CHECK_HR(S_OK, control->QueryInterface(IID_ISpecifyPropertyPages, pages.OutVoid()));
    CAUUID list{0, nullptr};
    CHECK_HR(S_OK, pages->GetPages(&list));
    CHECK(list.cElems == 1 && IsEqualCLSID(list.pElems[0], CLSID_TaveskPropPage));
    CoTaskMemFree(list.pElems);
    CPtr<IOleControl> oleControl;
    CHECK_HR(S_OK, control->QueryInterface(IID_IOleControl, oleControl.OutVoid()));
    CONTROLINFO info{sizeof info, nullptr, 99, 99};
    CHECK_HR(S_OK, oleControl->GetControlInfo(&info));
    CHECK(info.cAccel == 0 && info.hAccel == nullptr);
}

// Walks a control through activation, move, repeated activation, deactivation and hiding, with
// CTestSite counting the notifications. The inner block releases the control and its interfaces
// before the site's references are counted and the host window is destroyed.
void TestInPlaceActivation() {
    const HWND host = CreateHostWindow();
    CHECK(host != nullptr);
    CTestSite site(host);
    {
        CPtr<IOleObject> control;
        CHECK_HR(S_OK, CreateControl(IID_IOleObject, control.OutVoid()));
        if (!control) return;
        // The site comes before anything else, as the control's SETCLIENTSITEFIRST status bit
        // demands.
        CHECK_HR(S_OK, control->SetClientSite(&site));
        CPtr<IOleClientSite> gotSite;
        CHECK_HR(S_OK, control->GetClientSite(gotSite.Out()));
        CHECK(gotSite.Get() == static_cast<IOleClientSite*>(&site));
        gotSite.Reset();
        CPtr<IOleInPlaceObject> inPlace;
        CHECK_HR(S_OK, control->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()));
        HWND window = nullptr;
        // The window exists only while the control is active; before that the query fails, and it
        // fails again after InPlaceDeactivate.
        CHECK_HR(E_FAIL, inPlace->GetWindow(&window));

        RECT rect{10, 20, 110, 70};
        CHECK_HR(S_OK, control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host, &rect));
        CHECK(site.activations == 1);
        CHECK_HR(S_OK, inPlace->GetWindow(&window));
        CHECK(window && GetParent(window) == host);
        const RECT moved{30, 40, 80, 60};
        CHECK_HR(S_OK, inPlace->SetObjectRects(&moved, &moved));
        RECT now{};
        GetWindowRect(window, &now);
        // GetWindowRect answers in screen coordinates while the rectangle was relative to the
        // host, so sizes are compared and not positions: 80 - 30 = 50 wide, 60 - 40 = 20 high.
        CHECK(now.right - now.left == 50 && now.bottom - now.top == 20);
        CHECK_HR(S_OK,
                 control->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, host, &rect));  // already active
        // Showing an active control must not notify the site a second time, or a container would
        // lose track of its active objects.
        CHECK(site.activations == 1);
        CHECK_HR(S_OK, inPlace->InPlaceDeactivate());
        CHECK(site.deactivations == 1);
        CHECK(!IsWindow(window));
        CHECK_HR(E_FAIL, inPlace->GetWindow(&window));
        // The control has no verb 7. OLEOBJ_S_INVALIDVERB is a success code, so a caller that
        // tests with FAILED does not see it as an error.
        CHECK_HR(OLEOBJ_S_INVALIDVERB, control->DoVerb(7, nullptr, &site, 0, host, &rect));
        CHECK_HR(S_OK, control->DoVerb(OLEIVERB_HIDE, nullptr, &site, 0, host, &rect));
        // The count was 1 after InPlaceDeactivate, so the site must have been told of one more
        // deactivation by the time the hide verb returns.
        CHECK(site.deactivations == 2);

        // Drawing paints nothing and succeeds for the content aspect.
        CPtr<IViewObject2> view;
        CHECK_HR(S_OK, control->QueryInterface(IID_IViewObject2, view.OutVoid()));
        HDC dc = CreateCompatibleDC(nullptr);
        RECTL bounds{0, 0, 100, 50};
        // An index of -1 stands for the whole object. The memory DC is enough because no output is
        // expected.
        CHECK_HR(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds,
                                  nullptr, nullptr, 0));
        CHECK_HR(DV_E_DVASPECT, view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc,
                                           &bounds, nullptr, nullptr, 0));
        DeleteDC(dc);
        SIZEL extent{};
        CHECK_HR(S_OK, view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent));
        // No extent is set in this test, so the control must start with a usable size of its own.
        CHECK(extent.cx > 0 && extent.cy > 0);

        // Close comes first, while the site is still there to be notified; after that the control
        // is told to drop it.
        CHECK_HR(S_OK, control->Close(OLECLOSE_NOSAVE));
        CHECK_HR(S_OK, control->SetClientSite(nullptr));
    }
    // Every AddRef on the site since its construction must have been matched by now. A higher
    // count would leave the control's side holding a pointer to a stack object about to vanish.
    CHECK(site.refs == 1);  // the control let go of the site
    DestroyWindow(host);
}

// Reads strings, bitmap and dialog straight from the loaded module, then drives the property page
// as a property frame would: create, describe, set objects, activate, apply, deactivate. The
// second half goes through COM and so needs the page to be registered.
void TestPropertyPageAndResources() {
    const HMODULE module = ControlModule();
    wchar_t text[64] = L"";
    CHECK(LoadStringW(module, IDS_TAVESK, text, 64) > 0);
    CHECK_WSTR(L"Tavesk Control", text);
    LoadStringW(module, IDS_TAVESK_PPG, text, 64);
    CHECK_WSTR(L"Taveskﾌﾟﾛﾊﾟﾃｨﾍﾟｰｼﾞ", text);
    LoadStringW(module, IDS_TAVESK_PPG_CAPTION, text, 64);
    CHECK_WSTR(L"一般", text);

    // Bitmap 1: 16 x 15, 16 colours.
    HRSRC bitmapInfo = FindResourceA(module, MAKEINTRESOURCEA(IDB_TAVESK), RT_BITMAP);
    // A bitmap resource begins directly with its info header, without the file header of a .bmp
    // file. The pointer refers to the module's own memory and is not freed.
    const auto* header =
        bitmapInfo
            ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, bitmapInfo)))
            : nullptr;
    CHECK(header && header->biWidth == 16 && header->biHeight == 15 && header->biBitCount == 4);

    // Dialog 200: 250 x 62 units, a child window with its own font, no controls.
    HRSRC dialogInfo = FindResourceA(module, MAKEINTRESOURCEA(IDD_PROPPAGE_TAVESK), RT_DIALOG);
    const auto* words =
        dialogInfo ? static_cast<const WORD*>(LockResource(LoadResource(module, dialogInfo)))
                   : nullptr;
    CHECK(words && words[0] == 1 && words[1] == 0xFFFF);  // DLGTEMPLATEEX
    if (words && words[1] == 0xFFFF) {
        DWORD style = 0;
        // In an extended template the version, signature, help id and extended style take the
        // first 12 bytes, so the style begins at word 6. It is followed by the control count in
        // word 8, the position in words 9 and 10 and the size in words 11 and 12.
        CopyMemory(&style, words + 6, sizeof style);
        CHECK((style & WS_CHILD) && (style & DS_SETFONT) && !(style & WS_POPUP));
        CHECK(words[8] == 0);  // no controls
        CHECK(words[11] == 250 && words[12] == 62);
        // From word 13 on the fields vary in length, so the font can be reached only by stepping
        // over the three fields before it.
        const WORD* p = words + 13;
        for (int skip = 0; skip < 3; ++skip) {  // menu, class, title
            // Each field is either 0xFFFF followed by one ordinal word, two words in all, or a
            // null-terminated string. An absent field is a lone zero, which the loop below
            // consumes as an empty string, moving on by one word.
            if (*p == 0xFFFF) {
                p += 2;
            } else {
                while (*p++) {
                }
            }
        }
        CHECK(p[0] == 9);  // points
        // Size, weight and a word shared by the italic flag and character set come before the
        // typeface name, hence the 3. These fields exist only with DS_SETFONT, which was checked
        // above.
        CHECK_WSTR(L"ＭＳ Ｐゴシック", reinterpret_cast<const wchar_t*>(p + 3));
    }

    // The page: title "一般", a size, an empty window inside its frame, nothing to apply.
    CLSID clsid{};
    CHECK_HR(S_OK, CLSIDFromProgID(kPropPageProgId, &clsid));
    CHECK(IsEqualCLSID(clsid, CLSID_TaveskPropPage));
    CPtr<IPropertyPage> page;
    CHECK_HR(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                    page.OutVoid()));
    if (!page) return;
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    CHECK_HR(S_OK, page->GetPageInfo(&info));
    CHECK_WSTR(L"一般", info.pszTitle ? info.pszTitle : L"");
    // The size is in pixels converted from dialog units and depends on the font in use, so only a
    // lower bound is tested.
    CHECK(info.size.cx > 100 && info.size.cy > 30);
    CoTaskMemFree(info.pszTitle);
    CPtr<IUnknown> control;
    CHECK_HR(S_OK, CreateControl(IID_IUnknown, control.OutVoid()));
    IUnknown* objects[] = {control.Get()};
    // The page is given its object before it is activated, the order in which a property frame
    // works.
    CHECK_HR(S_OK, page->SetObjects(1, objects));
    const HWND frame = CreateHostWindow();
    const RECT rect{0, 0, info.size.cx, info.size.cy};
    CHECK_HR(S_OK, page->Activate(frame, &rect, TRUE));
    // The frame was created without children, so its first child can only be the page's window.
    const HWND pageWindow = GetWindow(frame, GW_CHILD);
    CHECK(pageWindow && GetWindow(pageWindow, GW_CHILD) == nullptr);
    CHECK_HR(S_OK, page->Show(SW_SHOW));
    CHECK_HR(S_FALSE, page->IsPageDirty());
    CHECK_HR(S_OK, page->Apply());
    CHECK_HR(S_OK, page->Deactivate());
    // Deactivate must destroy the page's window and not just hide it; a hidden one would still be
    // found here.
    CHECK(GetWindow(frame, GW_CHILD) == nullptr);
    // A count of zero tells the page to release the control it was given.
    CHECK_HR(S_OK, page->SetObjects(0, nullptr));
    DestroyWindow(frame);
}

void TestRegistryEntries() {
    const std::wstring module = ClassesValue(kControlKey + L"\\InprocServer32");
    CHECK(module.size() > 10 && _wcsicmp(module.c_str() + module.size() - 10, L"TAVESK.OCX") == 0);
    struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } const entries[] = {
        {kControlKey, nullptr, L"Tavesk Control"},
        {kControlKey + L"\\ProgID", nullptr, L"TAVESK.TaveskCtrl.1"},
        {kControlKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {kControlKey + L"\\ToolboxBitmap32", nullptr, module + L", 1"},
        {kControlKey + L"\\MiscStatus", nullptr, L"0"},
        {kControlKey + L"\\MiscStatus\\1", nullptr, L"132241"},
        {kControlKey + L"\\Control", nullptr, L""},
        {kControlKey + L"\\TypeLib", nullptr, L"{E706E82B-915F-4D6A-8B64-66667776E298}"},
        {kControlKey + L"\\Version", nullptr, L"1.2"},
        {kTypeLibKey + L"\\1.2", nullptr, L"Tavesk ActiveX Control module"},
        {kTypeLibKey + L"\\1.2\\409\\" + kPlatform, nullptr, module},
        {L"Interface\\{573EB2DC-DEFA-4307-9109-FDDFC7C3CD38}\\TypeLib", L"Version", L"1.2"},
        {L"TAVESK.TaveskCtrl.1\\CLSID", nullptr, L"{28559584-1CA6-448A-85E2-FD0664F53030}"},
        {kPropPageKey, nullptr, L"Taveskﾌﾟﾛﾊﾟﾃｨﾍﾟｰｼﾞ"},
        {kPropPageKey + L"\\InprocServer32", nullptr, module},
        {L"TAVESK.TaveskPropPage.1\\CLSID", nullptr, L"{C3A33F52-BADE-45C1-90CD-7CEF0B1CF652}"},
    };
    for (const auto& e : entries) CHECK_WSTR(e.value, ClassesValue(e.key, e.name));
    CPtr<ITypeLib> library;
    CHECK_HR(S_OK, LoadRegTypeLib(LIBID_TAVESKLib, 1, 0, 0x0409, library.Out()));
}

void TestOlderTypeLibrary() {
    // The module's own exports, as regsvr32 calls them.
    const std::wstring module = ClassesValue(kControlKey + L"\\InprocServer32");
    const HMODULE library = ControlModule();
    CHECK(library != nullptr);
    if (!library) return;
    using SelfRegisterFn = HRESULT(STDAPICALLTYPE*)();
    const auto registerServer = Export<SelfRegisterFn>(library, "DllRegisterServer");
    const auto unregisterServer = Export<SelfRegisterFn>(library, "DllUnregisterServer");
    CHECK(registerServer && unregisterServer);
    if (!registerServer || !unregisterServer) return;

    // Registered over a 1.0 registration of this bitness: its path goes, and with it the 1.0
    // key; a host that asks for 1.0 loads 1.2.
    WriteVersion10Registration(module, {kPlatform});
    CHECK_HR(S_OK, registerServer());
    CHECK(!ClassesKeyExists(kTypeLibKey + L"\\1.0"));
    CHECK_WSTR(module, ClassesValue(kTypeLibKey + L"\\1.2\\409\\" + kPlatform));
    CPtr<ITypeLib> loaded;
    CHECK_HR(S_OK, LoadRegTypeLib(LIBID_TAVESKLib, 1, 0, 0x0409, loaded.Out()));
    // A 1.0 registration that the other bitness's build still uses keeps its path.
    const std::wstring other = L"C:\\other\\TAVESK.OCX";
    WriteVersion10Registration(module, {kPlatform, kOtherPlatform});
    CHECK_HR(S_OK, registerServer());
    CHECK(!ClassesKeyExists(kTypeLibKey + L"\\1.0\\409\\" + kPlatform));
    CHECK_WSTR(module, ClassesValue(kTypeLibKey + L"\\1.0\\409\\" + kOtherPlatform));
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (kTypeLibKey + L"\\1.0").c_str());
    // Unregistered over a 1.0 registration of this bitness: nothing of the library is left.
    WriteVersion10Registration(module, {kPlatform});
    CHECK_HR(S_OK, unregisterServer());
    CHECK(!ClassesKeyExists(kTypeLibKey));
    CHECK_HR(S_OK, registerServer());
    CHECK_HR(S_OK, LoadRegTypeLib(LIBID_TAVESKLib, 1, 1, 0x0409, loaded.Out()));
}

// The counterpart of TestRegistryEntries. It does not unregister anything itself, so it holds only
// after the module's registration has been removed.
void TestUnregistered() {
    CLSID clsid{};
    CHECK(FAILED(CLSIDFromProgID(kControlProgId, &clsid)));
    CHECK(FAILED(CLSIDFromProgID(kPropPageProgId, &clsid)));
    CPtr<IUnknown> object;
    // The exact code matters: it says that the class is unknown, whereas a leftover key with a bad
    // path would fail with a different error.
    CHECK_HR(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Tavesk, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IUnknown, object.OutVoid()));
    CHECK_HR(REGDB_E_CLASSNOTREG,
             CoCreateInstance(CLSID_TaveskPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              object.OutVoid()));
    CPtr<ITypeLib> library;
    CHECK(FAILED(LoadRegTypeLib(LIBID_TAVESKLib, 1, 0, 0x0409, library.Out())));
    // The keys themselves must be gone and not merely their values, since ClassesKeyExists also
    // finds an empty key.
    for (const std::wstring& key :
         {kControlKey, kPropPageKey, std::wstring(L"TAVESK.TaveskCtrl.1"),
          std::wstring(L"TAVESK.TaveskPropPage.1"),
          std::wstring(L"TypeLib\\{E706E82B-915F-4D6A-8B64-66667776E298}"),
          std::wstring(L"Interface\\{573EB2DC-DEFA-4307-9109-FDDFC7C3CD38}")}) {
        CHECK(!ClassesKeyExists(key));
    }
}
