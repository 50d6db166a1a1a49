// The COM identity of the control: a thin layer over CTaveskCtrl, which owns all of the control's
// state and logic. Automation goes through the core's dispatch table (control/Dispatch.h); the OLE
// interfaces are what form hosts need from a control that is invisible at run time.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <ocidl.h>
#include <ole2.h>

#include <memory>
#include <vector>

#include "control/TaveskCtrl.h"

// OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_INSIDEOUT |
// OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE; also written to the registry.
constexpr DWORD kTaveskMiscStatus = 0x20491;
// The version that the control persists, 1.0.
constexpr DWORD kTaveskVersion = 0x00010000;

// Needed because the two classes refer to each other: the control holds the connection point by
// value, so the point must be defined first and can only name its owner.
class CTaveskObject;

// The control's one connection point, for its event interface, which has no members: it keeps the
// sinks that hosts give it and never calls them.
class CEventConnectionPoint final : public IConnectionPoint {
public:
    // The owner is stored without taking a reference. Since the point is a member of the owner, a
    // counted reference would keep the control alive for ever.
    explicit CEventConnectionPoint(CTaveskObject& owner) : m_owner(owner) {}
    ~CEventConnectionPoint();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // The sink is asked for the event interface first and for IDispatch second; one that offers
    // neither is refused.
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    // Returns CONNECT_E_NOCONNECTION for a cookie that is not in the list, including one already
    // disconnected.
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

private:
    // One connection. The entry owns one reference on pSink, taken in Advise and given back in
    // Unadvise or in the destructor.
    struct CSink {
        DWORD dwCookie;
        IUnknown* pSink;
    };
    // Also the target of AddRef and Release, which forward to it.
    CTaveskObject& m_owner;
    std::vector<CSink> m_sinks;
    // The cookie for the next successful Advise; 0 is kept for no connection.
    DWORD m_dwNextCookie = 1;
};

class CTaveskObject final : public IDispatch,
                            public IOleObject,
                            public IOleControl,
                            public IOleInPlaceObject,
                            public IViewObject2,
                            public IPersistStreamInit,
                            public IPersistPropertyBag,
                            public IPersistStorage,
                            public IProvideClassInfo2,
                            public IConnectionPointContainer,
                            public ISpecifyPropertyPages {
public:
    // The way for outside code to make a control, since the constructor is private.
    static HRESULT Create(REFIID riid, void** ppv);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                        UINT* puArgErr) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
    // The caller receives its own reference, or null with S_OK when no site is set.
    STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
    STDMETHODIMP SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    STDMETHODIMP Close(DWORD dwSaveOption) override;
    STDMETHODIMP SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    STDMETHODIMP GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHODIMP InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    STDMETHODIMP GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                        HWND hwndParent, LPCRECT lprcPosRect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    // IViewObject2 has a GetExtent of its own with more parameters, declared further down; it
    // forwards to this one, so both report the same size.
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    // This registers for the OLE object's notices such as closing. It is separate from SetAdvise,
    // which concerns the view, and from Advise on the connection point, which concerns events.
    STDMETHODIMP Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    STDMETHODIMP Unadvise(DWORD dwConnection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* pLogpal) override;

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* pCI) override;
    STDMETHODIMP OnMnemonic(MSG* pMsg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID dispID) override;
    STDMETHODIMP FreezeEvents(BOOL bFreeze) override;

    // IOleWindow, IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHODIMP ReactivateAndUndo() override;

    // IViewObject, IViewObject2
    STDMETHODIMP Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                      HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                      BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue),
                      ULONG_PTR dwContinue) override;
    STDMETHODIMP GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                             HDC hicTargetDev, LOGPALETTE** ppColorSet) override;
    STDMETHODIMP Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    STDMETHODIMP Unfreeze(DWORD dwFreeze) override;
    // Holds one sink at a time: each call replaces the previous one, and null removes it.
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    STDMETHODIMP GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                           LPSIZEL lpsizel) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag, IPersistStorage
    STDMETHODIMP GetClassID(CLSID* pClassID) override;
    STDMETHODIMP IsDirty() override;
    // The Load, Save and InitNew overloads are told apart by parameter type: stream, property bag
    // or storage.
    STDMETHODIMP Load(LPSTREAM pStm) override;
    STDMETHODIMP Save(LPSTREAM pStm, BOOL fClearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHODIMP Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;
    STDMETHODIMP InitNew(IStorage* pStg) override;
    STDMETHODIMP Load(IStorage* pStg) override;
    STDMETHODIMP Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    STDMETHODIMP SaveCompleted(IStorage* pStgNew) override;
    STDMETHODIMP HandsOffStorage() override;

    // IProvideClassInfo, IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
    STDMETHODIMP GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;

private:
    CTaveskObject();
    // Private, so that outside code cannot delete the object or place it on the stack; Release
    // deletes it when the count reaches zero.
    ~CTaveskObject();

    HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** ppTInfo);
    HRESULT ActivateInPlace(IOleClientSite* pActiveSite);
    HRESULT ShowPropertyPages(HWND hwndParent);
    void ResetExtent();
    // Ends in-place activation: the window destroyed, the site told and released.
    void EndInPlace();

    // Starts at 1, so the creator owns the first reference and a balanced AddRef and Release
    // during creation cannot delete the object.
    LONG m_nRef = 1;
    std::unique_ptr<CTaveskCtrl>
        m_pCtrl;  // large (index and record buffer): one allocation of its own
    // Null until TypeInfoOf first needs it.
    ITypeLib* m_pTypeLib = nullptr;
    // A counted reference, replaced by SetClientSite. In-place activation starts from this site.
    IOleClientSite* m_pClientSite = nullptr;
    // Created by the first Advise; while it is null there are no connections to end or list.
    IOleAdviseHolder* m_pOleAdviseHolder = nullptr;
    // This sink and the two values below are set together by SetAdvise and handed back by
    // GetAdvise.
    IAdviseSink* m_pViewAdviseSink = nullptr;
    DWORD m_dwViewAdviseAspects = 0;
    DWORD m_dwViewAdviseFlags = 0;
    // A counted reference of its own, apart from m_pClientSite. It is stored after the window is
    // created and released after the window is destroyed.
    IOleInPlaceSite* m_pInPlaceSite = nullptr;  // set while in-place active
    HWND m_hwnd = nullptr;                      // the control's window while in-place active
    SIZEL m_sizeExtent{};                       // HIMETRIC
    // Declared last and so destroyed first: leftover sinks are released while the core still
    // exists.
    CEventConnectionPoint m_eventPoint;
};
