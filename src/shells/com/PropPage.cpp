/*
 * Implements the property page as a dialog made from the module's template. A host gives the page
 * its site and objects, asks for its size, then calls Activate, which creates the one window that
 * Show and Move need and Deactivate destroys. The site and the objects are held as counted
 * references until they are replaced or the page is destroyed. GetPageInfo needs no active page,
 * as it measures a temporary window of its own.
 */
#include "PropPage.h"

#include <olectl.h>

#include "Module.h"
#include "Resource.h"

namespace {

// TRUE for WM_INITDIALOG lets the dialog manager set the focus itself; FALSE for the rest leaves
// each message to its default handling.
INT_PTR CALLBACK PageDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

HWND CreatePageWindow(HWND hwndParent) {
    return CreateDialogParamW(g_hModule, MAKEINTRESOURCEW(IDD_PROPPAGE_TAVESK), hwndParent,
                              PageDialogProc, 0);
}

// The page's size in pixels: its template's dialog units measured with the template's own font,
// on a hidden window made for the purpose.
SIZE PageSizeInPixels() {
    // Stays 0 by 0 when either window can't be created, and GetPageInfo still answers S_OK with
    // it.
    SIZE size{0, 0};
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 g_hModule, nullptr);
    if (!owner) return size;
    if (HWND page = CreatePageWindow(owner)) {
        RECT rect{0, 0, 0, 0};
        GetWindowRect(page, &rect);
        size = {rect.right - rect.left, rect.bottom - rect.top};
        DestroyWindow(page);
    }
    DestroyWindow(owner);
    return size;
}

}  // namespace

HRESULT CTaveskPropPage::Create(REFIID riid, void** ppv) {
    return CreateComObject<CTaveskPropPage>([] { return new CTaveskPropPage; }, riid, ppv);
}

CTaveskPropPage::CTaveskPropPage() { ModuleObjectCreated(); }

CTaveskPropPage::~CTaveskPropPage() {
    Deactivate();
    ReleaseObjects();
    if (m_pPageSite) m_pPageSite->Release();
    ModuleObjectDestroyed();
}

void CTaveskPropPage::ReleaseObjects() {
    for (IUnknown* object : m_objects) object->Release();
    m_objects.clear();
}

STDMETHODIMP CTaveskPropPage::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPage)) {
        *ppv = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTaveskPropPage::AddRef() { return InterlockedIncrement(&m_nRef); }

STDMETHODIMP_(ULONG) CTaveskPropPage::Release() {
    const LONG n = InterlockedDecrement(&m_nRef);
    if (n == 0) delete this;
    return n;
}

STDMETHODIMP CTaveskPropPage::SetPageSite(IPropertyPageSite* pPageSite) {
    // The new site gains its reference before the old one loses its own, so setting the same site
    // again can't destroy it in between.
    if (pPageSite) pPageSite->AddRef();
    if (m_pPageSite) m_pPageSite->Release();
    m_pPageSite = pPageSite;
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL) {
    if (!pRect) return E_POINTER;
    // A second window would overwrite the first one's handle, so Deactivate must come between two
    // activations.
    if (m_hwnd) return E_UNEXPECTED;
    m_hwnd = CreatePageWindow(hWndParent);
    if (!m_hwnd) return E_OUTOFMEMORY;
    Move(pRect);
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::Deactivate() {
    if (m_hwnd) DestroyWindow(m_hwnd);
    // Clearing the handle lets Deactivate run again, as it does from the destructor, and lets
    // Activate make a new window.
    m_hwnd = nullptr;
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
    if (!pPageInfo) return E_POINTER;
    pPageInfo->pszTitle = nullptr;
    const HRESULT hr = NoThrow([&] {
        pPageInfo->pszTitle = TaskMemString(LoadModuleString(IDS_TAVESK_PPG_CAPTION));
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    // TaskMemString answers null rather than throwing, so NoThrow can't report this failure.
    if (!pPageInfo->pszTitle) return E_OUTOFMEMORY;
    pPageInfo->size = PageSizeInPixels();
    pPageInfo->pszDocString = nullptr;
    pPageInfo->pszHelpFile = nullptr;
    pPageInfo->dwHelpContext = 0;
    return S_OK;
}

// The page edits nothing, but keeps the objects it is shown for, as a page must.
STDMETHODIMP CTaveskPropPage::SetObjects(ULONG cObjects, IUnknown** ppUnk) {
    if (cObjects > 0 && !ppUnk) return E_POINTER;
    ReleaseObjects();
    try {
        for (ULONG i = 0; i < cObjects; ++i) {
            if (!ppUnk[i]) continue;
            // Stored before AddRef: if push_back throws, this object is neither listed nor
            // referenced, and ReleaseObjects gives back just the references taken.
            m_objects.push_back(ppUnk[i]);
            ppUnk[i]->AddRef();
        }
    } catch (...) {
        ReleaseObjects();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::Show(UINT nCmdShow) {
    if (!m_hwnd) return E_UNEXPECTED;
    ShowWindow(m_hwnd, static_cast<int>(nCmdShow));
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::Move(LPCRECT pRect) {
    if (!pRect) return E_POINTER;
    if (!m_hwnd) return E_UNEXPECTED;
    MoveWindow(m_hwnd, pRect->left, pRect->top, pRect->right - pRect->left,
               pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

STDMETHODIMP CTaveskPropPage::IsPageDirty() { return S_FALSE; }

STDMETHODIMP CTaveskPropPage::Apply() { return S_OK; }

STDMETHODIMP CTaveskPropPage::Help(LPCOLESTR) { return E_NOTIMPL; }

// S_FALSE tells the caller that the page did not use the message.
STDMETHODIMP CTaveskPropPage::TranslateAccelerator(MSG*) { return S_FALSE; }
