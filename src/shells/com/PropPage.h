// CTaveskPropPage: the control's one property page, an empty page titled "一般" over dialog 200.
// It shows nothing to edit, so applying it changes nothing.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <ocidl.h>

#include <vector>

class CTaveskPropPage final : public IPropertyPage {
public:
    static HRESULT Create(REFIID riid, void** ppv);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override;
    STDMETHODIMP Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    STDMETHODIMP SetObjects(ULONG cObjects, IUnknown** ppUnk) override;
    STDMETHODIMP Show(UINT nCmdShow) override;
    STDMETHODIMP Move(LPCRECT pRect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR pszHelpDir) override;
    STDMETHODIMP TranslateAccelerator(MSG* pMsg) override;

private:
    CTaveskPropPage();
    ~CTaveskPropPage();
    void ReleaseObjects();

    LONG m_nRef = 1;
    IPropertyPageSite* m_pPageSite = nullptr;
    std::vector<IUnknown*> m_objects;
    HWND m_hwnd = nullptr;
};
