// Persistence of the control: only its version and its extent are saved, never a property value,
// so a host that saves and reloads a form gets a control with empty properties and no dictionary.
//
// Stream layout (IPersistStreamInit, and the "Contents" stream of IPersistStorage), little-endian:
//   version (32-bit, 0x00010000), extent width and height (signed 32-bit, HIMETRIC).
// Property bags hold the same three values as "_Version", "_ExtentX" and "_ExtentY".
#include <olectl.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "TaveskObject.h"
#include "Tavesk_h.h"

namespace {

constexpr ULONG kStreamSize = 12;
constexpr const wchar_t* kContentsStream = L"Contents";

void PutDword(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

std::uint32_t GetDword(const BYTE* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

HRESULT ReadExact(IStream* stream, BYTE* buffer, ULONG size) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buffer, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : STG_E_READFAULT;
}

// Any stored version is accepted, older ones included; the extent must make sense.
bool IsSoundExtent(LONG cx, LONG cy) { return cx >= 0 && cy >= 0; }

HRESULT ReadBagLong(IPropertyBag* bag, IErrorLog* log, const wchar_t* name, LONG& value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    const HRESULT hr = bag->Read(name, &v, log);
    if (FAILED(hr)) return hr;
    const HRESULT converted = VariantChangeType(&v, &v, 0, VT_I4);
    if (SUCCEEDED(converted)) value = v.lVal;
    VariantClear(&v);
    return converted;
}

HRESULT WriteBagLong(IPropertyBag* bag, const wchar_t* name, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return bag->Write(name, &v);
}

}  // namespace

STDMETHODIMP CTaveskObject::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_Tavesk;
    return S_OK;
}

STDMETHODIMP CTaveskObject::IsDirty() { return m_pCtrl->IsModified() ? S_OK : S_FALSE; }

// Resetting touches no property: the five strings keep their values.
STDMETHODIMP CTaveskObject::InitNew() {
    ResetExtent();
    return S_OK;
}

STDMETHODIMP CTaveskObject::Load(LPSTREAM pStm) {
    if (!pStm) return E_POINTER;
    BYTE data[kStreamSize];
    const HRESULT hr = ReadExact(pStm, data, kStreamSize);
    if (FAILED(hr)) return hr;
    const auto cx = static_cast<LONG>(GetDword(data + 4));
    const auto cy = static_cast<LONG>(GetDword(data + 8));
    if (!IsSoundExtent(cx, cy)) return E_FAIL;
    m_sizeExtent = {cx, cy};
    return S_OK;
}

STDMETHODIMP CTaveskObject::Save(LPSTREAM pStm, BOOL fClearDirty) {
    if (!pStm) return E_POINTER;
    BYTE data[kStreamSize];
    PutDword(data, kTaveskVersion);
    PutDword(data + 4, static_cast<std::uint32_t>(m_sizeExtent.cx));
    PutDword(data + 8, static_cast<std::uint32_t>(m_sizeExtent.cy));
    ULONG written = 0;
    const HRESULT hr = pStm->Write(data, kStreamSize, &written);
    if (FAILED(hr)) return hr;
    if (written != kStreamSize) return STG_E_WRITEFAULT;
    if (fClearDirty) m_pCtrl->SetModifiedFlag(false);
    return S_OK;
}

STDMETHODIMP CTaveskObject::GetSizeMax(ULARGE_INTEGER* pCbSize) {
    if (!pCbSize) return E_POINTER;
    pCbSize->QuadPart = kStreamSize;
    return S_OK;
}

STDMETHODIMP CTaveskObject::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) {
    if (!pPropBag) return E_POINTER;
    LONG version = static_cast<LONG>(kTaveskVersion);
    SIZEL extent = m_sizeExtent;
    // Values that the bag lacks keep their defaults; values of the wrong type are errors.
    for (auto [name, value] : {std::pair{L"_Version", &version}, std::pair{L"_ExtentX", &extent.cx},
                               std::pair{L"_ExtentY", &extent.cy}}) {
        const HRESULT hr = ReadBagLong(pPropBag, pErrorLog, name, *value);
        if (FAILED(hr) && hr != E_INVALIDARG) return hr;
    }
    if (!IsSoundExtent(extent.cx, extent.cy)) return E_FAIL;
    m_sizeExtent = extent;
    return S_OK;
}

STDMETHODIMP CTaveskObject::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL) {
    if (!pPropBag) return E_POINTER;
    HRESULT hr = WriteBagLong(pPropBag, L"_Version", static_cast<LONG>(kTaveskVersion));
    if (SUCCEEDED(hr)) hr = WriteBagLong(pPropBag, L"_ExtentX", m_sizeExtent.cx);
    if (SUCCEEDED(hr)) hr = WriteBagLong(pPropBag, L"_ExtentY", m_sizeExtent.cy);
    if (SUCCEEDED(hr) && fClearDirty) m_pCtrl->SetModifiedFlag(false);
    return hr;
}

STDMETHODIMP CTaveskObject::InitNew(IStorage* pStg) {
    if (!pStg) return E_POINTER;
    return InitNew();
}

STDMETHODIMP CTaveskObject::Load(IStorage* pStg) {
    if (!pStg) return E_POINTER;
    IStream* stream = nullptr;
    HRESULT hr =
        pStg->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr)) return hr;
    hr = Load(stream);
    stream->Release();
    return hr;
}

STDMETHODIMP CTaveskObject::Save(IStorage* pStgSave, BOOL) {
    if (!pStgSave) return E_POINTER;
    IStream* stream = nullptr;
    HRESULT hr = pStgSave->CreateStream(
        kContentsStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    hr = Save(stream, TRUE);
    stream->Release();
    return hr;
}

STDMETHODIMP CTaveskObject::SaveCompleted(IStorage*) { return S_OK; }

STDMETHODIMP CTaveskObject::HandsOffStorage() { return S_OK; }
