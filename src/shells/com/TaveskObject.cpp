// Identity, automation, class information, connection points and property pages of the control.
#include "TaveskObject.h"

#include <olectl.h>

#include <string>
#include <vector>

#include "ComText.h"
#include "Enumerator.h"
#include "Module.h"
#include "Resource.h"
#include "Tavesk_h.h"
#include "control/Dispatch.h"
#include "platform/win32/WideText.h"

namespace {

// RaiseException puts this name in EXCEPINFO, where a host can show it beside the description.
constexpr const wchar_t* kErrorSource = L"TAVESK.TaveskCtrl.1";

// CopyPoint and FreePoint are the item operations given to CEnumerator. A copied pointer takes a
// reference of its own, so whoever receives the copy must release it separately from the original.
void CopyPoint(IConnectionPoint* const& from, IConnectionPoint*& to) {
    to = from;
    if (to) to->AddRef();
}
// Clearing the pointer makes a second call on the same item do nothing.
void FreePoint(IConnectionPoint*& point) {
    if (point) point->Release();
    point = nullptr;
}
using CConnectionPointEnum = CEnumerator<IEnumConnectionPoints, IConnectionPoint*,
                                         &IID_IEnumConnectionPoints, CopyPoint, FreePoint>;

// Host names of members are ASCII: anything else could only match after a lossy conversion.
bool IsAsciiName(const wchar_t* name) {
    // 0x7F still passes and 0x80 does not. An empty name counts as ASCII; a null name must be
    // ruled out by the caller, as GetIDsOfNames does.
    for (; *name; ++name) {
        if (*name > 0x7F) return false;
    }
    return true;
}

// The automation arguments as code page 932 strings, in call order (DISPPARAMS holds them last
// first). Each argument is converted to a string as the host's own conversion does it.
HRESULT StringArguments(const DISPPARAMS& params, LCID lcid, std::vector<std::string>& args,
                        UINT* puArgErr) {
    // The test reads i and then decrements it, so the unsigned index stops cleanly at zero. With
    // cArgs 3 the body sees 2, 1, 0, and args receives the first argument first; with cArgs 0 the
    // body does not run and args stays as it was.
    for (UINT i = params.cArgs; i-- > 0;) {
        VARIANT v;
        VariantInit(&v);
        // The copy follows VT_BYREF references and leaves the host's own variant untouched by the
        // conversion below.
        HRESULT hr = VariantCopyInd(&v, &params.rgvarg[i]);
        // The caller's locale decides how numbers and dates are written as text.
        if (SUCCEEDED(hr)) hr = VariantChangeTypeEx(&v, &v, lcid, 0, VT_BSTR);
        if (FAILED(hr)) {
            VariantClear(&v);
            // The index reported is the position in rgvarg, not in call order: for the first of
            // three arguments it is 2.
            if (puArgErr) *puArgErr = i;
            return hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
        }
        // VARIANT has no destructor, so the string in v must be freed by hand before an exception
        // travels on to the NoThrow in Invoke.
        try {
            args.push_back(Cp932FromBstr(v.bstrVal));
        } catch (...) {
            VariantClear(&v);
            throw;
        }
        VariantClear(&v);
    }
    return S_OK;
}

// How a host's flags call a member of this kind, or false when they cannot.
bool InvokeKindFor(const DispEntry& entry, WORD wFlags, InvokeKind& kind) {
    if (entry.kind == DispKind::method) {
        kind = InvokeKind::method;
        return (wFlags & DISPATCH_METHOD) != 0;
    }
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        kind = InvokeKind::propertyPut;
        return true;
    }
    // Script hosts read a property with DISPATCH_METHOD | DISPATCH_PROPERTYGET.
    kind = InvokeKind::propertyGet;
    return (wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
}

// By the automation convention a property put passes its new value as an argument named
// DISPID_PROPERTYPUT. That is the one named argument accepted; a put that names nothing passes as
// well, and its value is then taken by position.
HRESULT CheckNamedArguments(const DISPPARAMS& params, InvokeKind kind) {
    if (params.cNamedArgs == 0) return S_OK;
    const bool isPutValue = kind == InvokeKind::propertyPut && params.cNamedArgs == 1 &&
                            params.rgdispidNamedArgs &&
                            params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    return isPutValue ? S_OK : DISP_E_NONAMEDARGS;
}

// A host that ignores the result passes a null pVarResult, which counts as success and converts
// nothing.
HRESULT StoreResult(const DispValue& value, VARIANT* pVarResult) {
    if (!pVarResult) return S_OK;
    // The host's variant is initialised, not cleared, because its old content may be uninitialised
    // memory. If the string allocation below fails, the host is left with VT_EMPTY.
    VariantInit(pVarResult);
    if (value.type == DispType::boolean) {
        pVarResult->vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1. Storing a C++ true directly would make comparisons with True
        // fail in Basic hosts.
        pVarResult->boolVal = value.b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Every type other than boolean takes this path and is returned as the text in value.str.
    BSTR text = AllocBstrFromCp932(value.str);
    if (!text) return E_OUTOFMEMORY;
    pVarResult->vt = VT_BSTR;
    pVarResult->bstrVal = text;
    return S_OK;
}

// A member that failed inside the control: the host gets DISP_E_EXCEPTION with the reason.
HRESULT RaiseException(SCODE scode, const std::string& error, EXCEPINFO* pExcepInfo) {
    // Without a pExcepInfo the reason is lost, but the host still gets DISP_E_EXCEPTION.
    if (pExcepInfo) {
        // Zeroing matters for the fields not set below: wCode must be 0 when scode is used, and a
        // stray pfnDeferredFillIn would be called by the host.
        ZeroMemory(pExcepInfo, sizeof *pExcepInfo);
        pExcepInfo->scode = scode;
        // Both strings pass to the host, which frees them.
        pExcepInfo->bstrSource = AllocBstr(kErrorSource);
        pExcepInfo->bstrDescription = AllocBstrFromCp932(error);
    }
    return DISP_E_EXCEPTION;
}

// Translates the core's outcome into what IDispatch::Invoke must return. A value is stored only
// for ok, and EXCEPINFO is filled only for readOnly and exception; the other outcomes are plain
// error codes.
HRESULT StatusResult(const InvokeResult& result, VARIANT* pVarResult, EXCEPINFO* pExcepInfo) {
    switch (result.status) {
        case InvokeStatus::ok:
            return StoreResult(result.value, pVarResult);
        case InvokeStatus::unknownMember:
        case InvokeStatus::wrongKind:
            return DISP_E_MEMBERNOTFOUND;
        // As ActiveX controls refuse it, so that VB and VBA report "Property is read-only" (383).
        case InvokeStatus::readOnly:
            return RaiseException(CTL_E_SETNOTSUPPORTED, "the property is read-only", pExcepInfo);
        case InvokeStatus::badArgCount:
            return DISP_E_BADPARAMCOUNT;
        case InvokeStatus::exception:
            return RaiseException(E_FAIL, result.error, pExcepInfo);
    }
    // Reached only for a status that has no case above.
    return E_UNEXPECTED;
}

}  // namespace

// ---- Lifetime and identity

HRESULT CTaveskObject::Create(REFIID riid, void** ppv) {
    // The constructor is private, so the lambda that calls it has to be written inside a member of
    // the class.
    return CreateComObject<CTaveskObject>([] { return new CTaveskObject; }, riid, ppv);
}

// The event point only stores the reference to this object, which is not yet fully built.
// ModuleObjectCreated comes in the body, after the members: if allocating the core throws, the
// destructor does not run either, and the two module calls stay balanced.
CTaveskObject::CTaveskObject() : m_pCtrl(std::make_unique<CTaveskCtrl>()), m_eventPoint(*this) {
    ResetExtent();
    ModuleObjectCreated();
}

CTaveskObject::~CTaveskObject() {
    EndInPlace();
    if (m_pViewAdviseSink) m_pViewAdviseSink->Release();
    if (m_pOleAdviseHolder) m_pOleAdviseHolder->Release();
    if (m_pClientSite) m_pClientSite->Release();
    if (m_pTypeLib) m_pTypeLib->Release();
    ModuleObjectDestroyed();
}

void CTaveskObject::ResetExtent() {
    // 100 x 50 pixels at 96 dots per inch, in HIMETRIC (0.01 mm).
    m_sizeExtent = {2646, 1323};
}

void CTaveskObject::EndInPlace() {
    if (!m_hwnd) return;
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    if (!m_pInPlaceSite) return;
    m_pInPlaceSite->OnInPlaceDeactivate();
    m_pInPlaceSite->Release();
    m_pInPlaceSite = nullptr;
}

STDMETHODIMP CTaveskObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // COM compares IUnknown pointers to tell objects apart, so IUnknown must give the same address
    // at each request. With many bases that means settling on one of them, here IDispatch. The
    // casts in the other branches select the base whose function table the caller expects.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, DIID__DTavesk)) {
        *ppv = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(riid, IID_IOleObject)) {
        *ppv = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(riid, IID_IOleControl)) {
        *ppv = static_cast<IOleControl*>(this);
    } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject)) {
        *ppv = static_cast<IOleInPlaceObject*>(this);
    } else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2)) {
        *ppv = static_cast<IViewObject2*>(this);
    } else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit)) {
        *ppv = static_cast<IPersistStreamInit*>(this);
    } else if (IsEqualIID(riid, IID_IPersistPropertyBag)) {
        *ppv = static_cast<IPersistPropertyBag*>(this);
    } else if (IsEqualIID(riid, IID_IPersistStorage)) {
        *ppv = static_cast<IPersistStorage*>(this);
    } else if (IsEqualIID(riid, IID_IProvideClassInfo) ||
               IsEqualIID(riid, IID_IProvideClassInfo2)) {
        *ppv = static_cast<IProvideClassInfo2*>(this);
    } else if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
    } else if (IsEqualIID(riid, IID_ISpecifyPropertyPages)) {
        *ppv = static_cast<ISpecifyPropertyPages*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // The count is shared by all the bases, so one call serves whichever pointer was handed out.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CTaveskObject::AddRef() { return InterlockedIncrement(&m_nRef); }

STDMETHODIMP_(ULONG) CTaveskObject::Release() {
    // The new count is kept in a local because m_nRef may no longer be read once the object is
    // deleted.
    const LONG n = InterlockedDecrement(&m_nRef);
    if (n == 0) delete this;
    return n;
}

// ---- Automation

HRESULT CTaveskObject::TypeInfoOf(REFGUID guid, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    // The type library is loaded at the first request and kept for later ones; the destructor
    // releases it.
    if (!m_pTypeLib) {
        const HRESULT hr = NoThrow([&] { return LoadModuleTypeLib(&m_pTypeLib); });
        if (FAILED(hr)) return hr;
    }
    // The GUID selects the description: GetTypeInfo asks for the dispatch interface, GetClassInfo
    // for the whole class.
    return m_pTypeLib->GetTypeInfoOfGuid(guid, ppTInfo);
}

STDMETHODIMP CTaveskObject::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (iTInfo != 0) {
        if (ppTInfo) *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    return TypeInfoOf(DIID__DTavesk, ppTInfo);
}

STDMETHODIMP CTaveskObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) {
    return NoThrow([&] {
        // This parameter is reserved by IDispatch and must be IID_NULL.
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (cNames == 0) return S_OK;
        if (!rgszNames || !rgDispId || !rgszNames[0]) return E_POINTER;
        // Every slot is marked unknown first, so that names not resolved below are reported as
        // such.
        for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
        const DispEntry* entry =
            IsAsciiName(rgszNames[0])
                ? FindDispEntry(WideToCp932(rgszNames[0]), DispScope::automation)
                : nullptr;
        if (!entry) return DISP_E_UNKNOWNNAME;
        // With cNames 2, the first slot gets the member's id, the second keeps DISPID_UNKNOWN, and
        // the call returns DISP_E_UNKNOWNNAME.
        rgDispId[0] = entry->nDispId;
        // The members' arguments are positional only: their names are not known.
        return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    });
}

// A call passes through lookup, kind, named arguments and conversion before it reaches the core,
// so a call refused at any of these steps leaves the control unchanged. A put's value stands at
// rgvarg[0] and therefore ends up last in args.
STDMETHODIMP CTaveskObject::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!pDispParams) return E_POINTER;
    const DispEntry* entry = FindDispEntry(static_cast<int>(dispIdMember), DispScope::automation);
    // Left unset on purpose of order: it is read only after InvokeKindFor has returned true.
    InvokeKind kind;
    if (!entry || !InvokeKindFor(*entry, wFlags, kind)) return DISP_E_MEMBERNOTFOUND;
    HRESULT hr = CheckNamedArguments(*pDispParams, kind);
    if (FAILED(hr)) return hr;
    return NoThrow([&] {
        std::vector<std::string> args;
        const HRESULT converted = StringArguments(*pDispParams, lcid, args, puArgErr);
        if (FAILED(converted)) return converted;
        // The leading :: selects the core's function; without it the name would find this method.
        return StatusResult(::Invoke(*m_pCtrl, entry->nDispId, kind, args), pVarResult, pExcepInfo);
    });
}

// ---- Class information

STDMETHODIMP CTaveskObject::GetClassInfo(ITypeInfo** ppTI) {
    return TypeInfoOf(CLSID_Tavesk, ppTI);
}

// A host asks here for the event interface and then passes the answer to FindConnectionPoint,
// which accepts that same id. The two must stay in step.
STDMETHODIMP CTaveskObject::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
    if (!pGUID) return E_POINTER;
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *pGUID = GUID_NULL;
        return E_INVALIDARG;
    }
    *pGUID = DIID__DTaveskEvents;
    return S_OK;
}

// ---- Connection points

STDMETHODIMP CTaveskObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    try {
        IConnectionPoint* point = &m_eventPoint;
        // This reference belongs to the item placed in the enumerator; if building the enumerator
        // throws, the handler below gives it back.
        point->AddRef();
        *ppEnum = new CConnectionPointEnum({point});
    } catch (...) {
        m_eventPoint.Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CTaveskObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    if (!IsEqualIID(riid, DIID__DTaveskEvents)) return CONNECT_E_NOCONNECTION;
    *ppCP = &m_eventPoint;
    m_eventPoint.AddRef();
    return S_OK;
}

// Releases the sinks that hosts did not disconnect with Unadvise.
CEventConnectionPoint::~CEventConnectionPoint() {
    for (const CSink& sink : m_sinks) sink.pSink->Release();
}

// The point has its own COM identity: asking it for one of the control's interfaces fails,
// although both share a reference count. GetConnectionPointContainer is the way back to the
// control.
STDMETHODIMP CEventConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The connection point lives and dies with its control.
STDMETHODIMP_(ULONG) CEventConnectionPoint::AddRef() {
    return static_cast<IDispatch&>(m_owner).AddRef();
}
// Releasing the last reference through this pointer deletes the control and this object inside it,
// so no member may be used after the call.
STDMETHODIMP_(ULONG) CEventConnectionPoint::Release() {
    return static_cast<IDispatch&>(m_owner).Release();
}

STDMETHODIMP CEventConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = DIID__DTaveskEvents;
    return S_OK;
}

STDMETHODIMP CEventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    return static_cast<IDispatch&>(m_owner).QueryInterface(IID_IConnectionPointContainer,
                                                           reinterpret_cast<void**>(ppCPC));
}

// Cookies start at 1, so the 0 stored at the start marks a failed connection.
STDMETHODIMP CEventConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    // Kept as a plain IUnknown because the stored pointer is only ever released.
    IUnknown* sink = nullptr;
    // A sink must speak the event interface (or plain IDispatch, as script hosts offer).
    if (FAILED(pUnkSink->QueryInterface(DIID__DTaveskEvents, reinterpret_cast<void**>(&sink))) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        // The reference obtained by QueryInterface passes to the list. The cookie counter moves on
        // only after the insertion has succeeded.
        m_sinks.push_back({m_dwNextCookie, sink});
    } catch (...) {
        sink->Release();
        return E_OUTOFMEMORY;
    }
    *pdwCookie = m_dwNextCookie++;
    return S_OK;
}

STDMETHODIMP CEventConnectionPoint::Unadvise(DWORD dwCookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->dwCookie == dwCookie) {
            // The entry leaves the list before the sink is released, because releasing it can run
            // foreign code that calls back into this object while the loop's iterator is in use.
            IUnknown* sink = it->pSink;
            m_sinks.erase(it);
            sink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CEventConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

// ---- Property pages

STDMETHODIMP CTaveskObject::GetPages(CAUUID* pPages) {
    if (!pPages) return E_POINTER;
    // The host frees this array with CoTaskMemFree, so it must come from the COM task allocator.
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pPages->pElems) {
        pPages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pPages->cElems = 1;
    pPages->pElems[0] = CLSID_TaveskPropPage;
    return S_OK;
}

HRESULT CTaveskObject::ShowPropertyPages(HWND hwndParent) {
    return NoThrow([&] {
        // With several bases derived from IUnknown a direct conversion would be ambiguous. The
        // pointer is lent for the call without an extra reference.
        IUnknown* self = static_cast<IDispatch*>(this);
        CLSID page = CLSID_TaveskPropPage;
        const std::wstring caption = LoadModuleString(IDS_TAVESK);
        // The frame is modal: the call returns when the user closes it.
        return OleCreatePropertyFrame(hwndParent, 0, 0, caption.c_str(), 1, &self, 1, &page,
                                      LOCALE_USER_DEFAULT, 0, nullptr);
    });
}
