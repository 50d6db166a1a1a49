// Helpers shared by the test container's groups: creating the control, calling it through
// IDispatch by name or by DISPID, and the fixture dictionary of the Windows tests.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <ole2.h>

#include <string>
#include <vector>

#include "ComCheck.h"

extern const wchar_t* const kControlProgId;
extern const wchar_t* const kPropPageProgId;

// A new control, created through the registry as a host creates it.
HRESULT CreateControl(REFIID riid, void** ppv);

// A VARIANT that clears itself.
class CVariant {
public:
    CVariant() { VariantInit(&v); }
    explicit CVariant(const std::wstring& text) : CVariant() {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    ~CVariant() { VariantClear(&v); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;

    std::wstring Text() const {
        return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal))
                                            : L"<not a string>";
    }
    VARIANT v;
};

// Calls members of a control through IDispatch.
class CDispatchCaller {
public:
    explicit CDispatchCaller(IDispatch* dispatch) : m_pDispatch(dispatch) {}

    DISPID IdOf(const wchar_t* name);
    HRESULT Get(DISPID id, CVariant& result);
    HRESULT Put(DISPID id, const VARIANT& value);
    HRESULT Call(DISPID id, const std::vector<std::wstring>& args, CVariant& result,
                 EXCEPINFO* excep = nullptr);

    // By name, for readable checks; the value read, or a marker for a failed call.
    std::wstring Get(const wchar_t* name);
    HRESULT Put(const wchar_t* name, const std::wstring& value);
    std::wstring CallText(const wchar_t* name, const std::wstring& arg);

private:
    IDispatch* m_pDispatch;
};

// Code page 932 bytes as UTF-16, and back, through the platform layer under test.
std::wstring Wide(const std::string& cp932);
std::string Narrow(const std::wstring& wide);

// Writes the fixture dictionary of the Windows tests as folder\name.idx and .dat (folder and name
// in code page 932) and answers the index path: four towns, three offices and their readings
// (real records). With `damaged`, the data file is cut inside its last record and holds neither
// offices nor readings.
std::string WriteWindowsFixture(const std::string& folder, const std::string& name, bool damaged);

// The folder for this run's files, in the temporary folder, named in Japanese on purpose.
std::string TestFolder();
