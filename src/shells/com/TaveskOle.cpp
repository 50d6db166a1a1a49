// The OLE embedding of the control: client site, verbs, extent, in-place activation and drawing.
// The control draws nothing and is invisible at run time; while in-place active (in a host's design
// view) it holds a plain child window so that the host can size and place it.
#include <olectl.h>

#include "ComText.h"
#include "Enumerator.h"
#include "Module.h"
#include "Resource.h"
#include "TaveskObject.h"
#include "Tavesk_h.h"

namespace {

// The structure copy also copies the name pointer, so the name is then duplicated. Without that,
// two verbs would own one string and FreeVerb would free it twice.
void CopyVerb(const OLEVERB& from, OLEVERB& to) {
    to = from;
    to.lpszVerbName = from.lpszVerbName ? TaskMemString(from.lpszVerbName) : nullptr;
}
// CoTaskMemFree accepts null, so a verb without a name needs no test.
void FreeVerb(OLEVERB& verb) {
    CoTaskMemFree(verb.lpszVerbName);
    verb.lpszVerbName = nullptr;
}
using CVerbEnum = CEnumerator<IEnumOLEVERB, OLEVERB, &IID_IEnumOLEVERB, CopyVerb, FreeVerb>;

// Takes the pointer by reference so that the caller's own variable is cleared. A null pointer is
// accepted.
template <typename Interface>
void ReleaseAndClear(Interface*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// ---- IOleObject

STDMETHODIMP CTaveskObject::SetClientSite(IOleClientSite* pClientSite) {
    // The new site is referenced before the old one is released: if both are the same object, the
    // opposite order could destroy it in between. Null detaches the control from its site.
    if (pClientSite) pClientSite->AddRef();
    ReleaseAndClear(m_pClientSite);
    m_pClientSite = pClientSite;
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite) return E_POINTER;
    *ppClientSite = m_pClientSite;
    if (m_pClientSite) m_pClientSite->AddRef();
    return S_OK;
}

STDMETHODIMP CTaveskObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The save option is ignored: nothing is saved here and nobody is asked. The window goes first,
// then the registered sinks hear of the closing.
STDMETHODIMP CTaveskObject::Close(DWORD) {
    InPlaceDeactivate();
    if (m_pOleAdviseHolder) m_pOleAdviseHolder->SendOnClose();
    return S_OK;
}

STDMETHODIMP CTaveskObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP CTaveskObject::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CTaveskObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CTaveskObject::GetClipboardData(DWORD, IDataObject** ppDataObject) {
    if (ppDataObject) *ppDataObject = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CTaveskObject::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG,
                                   HWND hwndParent, LPCRECT) {
    switch (iVerb) {
        // These five verbs end in the same state, a child window in the host. There is no separate
        // open window and no distinct UI-active state.
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_OPEN:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return ActivateInPlace(pActiveSite);
        case OLEIVERB_HIDE:
            return InPlaceDeactivate();
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        // The verb that EnumVerbs offers for the host's menu leads here.
        case OLEIVERB_PROPERTIES:
            return ShowPropertyPages(hwndParent);
        default:
            break;
    }
    // Negative numbers are reserved for verbs that OLE defines, so one not handled above is
    // refused and does not activate the control.
    if (iVerb < 0) return E_NOTIMPL;
    // An unknown positive verb runs the primary verb.
    const HRESULT hr = ActivateInPlace(pActiveSite);
    // OLEOBJ_S_INVALIDVERB is a success code. Verb 5, for example, activates the control and also
    // tells the host that the number was unknown.
    return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
}

STDMETHODIMP CTaveskObject::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
    if (!ppEnumOleVerb) return E_POINTER;
    *ppEnumOleVerb = nullptr;
    // The standard properties verb, the one entry of the control's verb table.
    OLEVERB properties{OLEIVERB_PROPERTIES, nullptr, 0, OLEVERBATTRIB_ONCONTAINERMENU};
    // The name comes from the task allocator because FreeVerb, or a caller that receives a copy,
    // frees it with CoTaskMemFree. The ampersand marks the menu's access key.
    properties.lpszVerbName = TaskMemString(L"&Properties...");
    if (!properties.lpszVerbName) return E_OUTOFMEMORY;
    try {
        *ppEnumOleVerb = new CVerbEnum({properties});
    } catch (...) {
        // When the enumerator cannot be built, the name still belongs to this method.
        FreeVerb(properties);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CTaveskObject::Update() { return S_OK; }

STDMETHODIMP CTaveskObject::IsUpToDate() { return S_OK; }

STDMETHODIMP CTaveskObject::GetUserClassID(CLSID* pClsid) {
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_Tavesk;
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) {
    if (!pszUserType) return E_POINTER;
    *pszUserType = nullptr;
    // The valid forms run from 1 (full) through 2 (short) to 3 (application name). All three get
    // the same string; 0 or 4 is refused.
    if (dwFormOfType < USERCLASSTYPE_FULL || dwFormOfType > USERCLASSTYPE_APPNAME)
        return E_INVALIDARG;
    return NoThrow([&] {
        *pszUserType = TaskMemString(LoadModuleString(IDS_TAVESK));
        return *pszUserType ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CTaveskObject::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!psizel) return E_POINTER;
    if (psizel->cx < 0 || psizel->cy < 0) return E_INVALIDARG;
    // Only a real change marks the control as modified. Setting 2646 x 1323 on a new control
    // changes nothing, so a host that repeats the current size does not cause a needless save.
    // Zero is allowed, negative sizes are not.
    if (psizel->cx != m_sizeExtent.cx || psizel->cy != m_sizeExtent.cy) {
        m_sizeExtent = *psizel;
        m_pCtrl->SetModifiedFlag(true);
    }
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!psizel) return E_POINTER;
    *psizel = m_sizeExtent;
    return S_OK;
}

STDMETHODIMP CTaveskObject::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) {
    if (!pdwConnection) return E_POINTER;
    *pdwConnection = 0;
    // The holder is made for the first sink and then does all the bookkeeping, including the
    // connection numbers.
    if (!m_pOleAdviseHolder) {
        const HRESULT hr = CreateOleAdviseHolder(&m_pOleAdviseHolder);
        if (FAILED(hr)) return hr;
    }
    return m_pOleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

STDMETHODIMP CTaveskObject::Unadvise(DWORD dwConnection) {
    // Without a holder no connection number has been given out, so the one passed cannot be valid.
    if (!m_pOleAdviseHolder) return OLE_E_NOCONNECTION;
    return m_pOleAdviseHolder->Unadvise(dwConnection);
}

STDMETHODIMP CTaveskObject::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (!ppenumAdvise) return E_POINTER;
    *ppenumAdvise = nullptr;
    // Success with a null enumerator tells the host that nothing is registered.
    if (!m_pOleAdviseHolder) return S_OK;
    return m_pOleAdviseHolder->EnumAdvise(ppenumAdvise);
}

// The aspect is ignored: the same flags are reported for all aspects.
STDMETHODIMP CTaveskObject::GetMiscStatus(DWORD, DWORD* pdwStatus) {
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = kTaveskMiscStatus;
    return S_OK;
}

STDMETHODIMP CTaveskObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleControl: no mnemonics, no ambient properties of interest, no events to freeze.

STDMETHODIMP CTaveskObject::GetControlInfo(CONTROLINFO* pCI) {
    if (!pCI) return E_POINTER;
    // An empty accelerator table tells the host that there are no keys to route to OnMnemonic.
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP CTaveskObject::OnMnemonic(MSG*) { return E_NOTIMPL; }

STDMETHODIMP CTaveskObject::OnAmbientPropertyChange(DISPID) { return S_OK; }

STDMETHODIMP CTaveskObject::FreezeEvents(BOOL) { return S_OK; }

// ---- In-place activation

HRESULT CTaveskObject::ActivateInPlace(IOleClientSite* pActiveSite) {
    // Activating twice is harmless: the existing window stays and the site passed in is not looked
    // at.
    if (m_hwnd) return S_OK;
    // The site given with the verb is adopted only when none is set; SetClientSite takes the
    // reference.
    if (!m_pClientSite && pActiveSite) SetClientSite(pActiveSite);
    if (!m_pClientSite) return E_UNEXPECTED;
    IOleInPlaceSite* site = nullptr;
    if (FAILED(
            m_pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) {
        return OLEOBJ_E_INVALIDVERB;
    }
    // The test is against S_OK because a site refuses with S_FALSE, which FAILED would let
    // through.
    if (site->CanInPlaceActivate() != S_OK) {
        site->Release();
        return E_FAIL;
    }
    // From here on the site counts the control as active, so every failure below must be matched
    // by OnInPlaceDeactivate.
    site->OnInPlaceActivate();
    HWND hwndParent = nullptr;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT pos{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    // The size must be filled in before the call, as the host uses it to recognise the structure.
    frameInfo.cb = sizeof frameInfo;
    HRESULT hr = site->GetWindow(&hwndParent);
    if (SUCCEEDED(hr)) hr = site->GetWindowContext(&frame, &document, &pos, &clip, &frameInfo);
    // Both pointers come back with references that the control has no use for. The document
    // pointer may be null when the host has no separate document window.
    ReleaseAndClear(frame);
    ReleaseAndClear(document);
    if (SUCCEEDED(hr)) {
        // The position is in the parent's client coordinates and the size is the difference of the
        // edges: left 10, top 20, right 110, bottom 70 give a 100 x 50 window at (10, 20).
        m_hwnd = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                                 pos.right - pos.left, pos.bottom - pos.top, hwndParent, nullptr,
                                 g_hModule, nullptr);
        // The error is read at once, before the calls to the site below can overwrite it.
        if (!m_hwnd) hr = HRESULT_FROM_WIN32(GetLastError());
    }
    if (FAILED(hr)) {
        site->OnInPlaceDeactivate();
        site->Release();
        return hr;
    }
    // The local reference passes to the member, and InPlaceDeactivate releases it.
    m_pInPlaceSite = site;
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetWindow(HWND* phwnd) {
    if (!phwnd) return E_POINTER;
    *phwnd = m_hwnd;
    // E_FAIL with a null handle means that the control is not active.
    return m_hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CTaveskObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CTaveskObject::InPlaceDeactivate() {
    EndInPlace();
    return S_OK;
}

STDMETHODIMP CTaveskObject::UIDeactivate() { return S_OK; }

STDMETHODIMP CTaveskObject::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect) return E_POINTER;
    // While inactive there is nothing to move, and the rectangle is not remembered; activation
    // asks the site for a new one. The stored extent is not changed in either case.
    if (m_hwnd) {
        MoveWindow(m_hwnd, lprcPosRect->left, lprcPosRect->top,
                   lprcPosRect->right - lprcPosRect->left, lprcPosRect->bottom - lprcPosRect->top,
                   TRUE);
    }
    return S_OK;
}

STDMETHODIMP CTaveskObject::ReactivateAndUndo() { return INPLACE_E_NOTUNDOABLE; }

// ---- IViewObject2: the control paints nothing.

STDMETHODIMP CTaveskObject::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC,
                                 LPCRECTL, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                 ULONG_PTR) {
    // Success without painting: a host that asks for the content goes on normally and shows
    // nothing for the control.
    return dwDrawAspect == DVASPECT_CONTENT ? S_OK : DV_E_DVASPECT;
}

STDMETHODIMP CTaveskObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                        LOGPALETTE** ppColorSet) {
    if (ppColorSet) *ppColorSet = nullptr;
    return S_FALSE;  // no particular colours
}

STDMETHODIMP CTaveskObject::Freeze(DWORD, LONG, void*, DWORD* pdwFreeze) {
    if (pdwFreeze) *pdwFreeze = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CTaveskObject::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP CTaveskObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) {
    // Referenced before the old sink is released, for the case that both are the same object.
    if (pAdvSink) pAdvSink->AddRef();
    ReleaseAndClear(m_pViewAdviseSink);
    m_pViewAdviseSink = pAdvSink;
    m_dwViewAdviseAspects = aspects;
    m_dwViewAdviseFlags = advf;
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) {
    // Each output is optional, so a host can ask for just one of them. The sink is returned with a
    // reference that the caller must release.
    if (pAspects) *pAspects = m_dwViewAdviseAspects;
    if (pAdvf) *pAdvf = m_dwViewAdviseFlags;
    if (ppAdvSink) {
        *ppAdvSink = m_pViewAdviseSink;
        if (m_pViewAdviseSink) m_pViewAdviseSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) {
    // The two arguments select the IOleObject version. The target device can be ignored because
    // HIMETRIC is a physical unit, not a count of pixels.
    return GetExtent(dwDrawAspect, lpsizel);
}
