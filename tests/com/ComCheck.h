// A small check harness for the Windows test container (GoogleTest is not built for mingw here):
// checks count and report their failures, groups run in order, and the exit code says whether all
// passed. Output is ASCII; wide strings are shown as hex code units.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <ole2.h>

#include <string>
#include <string_view>

void ReportCheck(bool ok, const char* what, const char* file, int line, const std::string& detail);
std::string HrText(HRESULT hr);
std::string WideHex(std::wstring_view text);

#define CHECK(cond) ReportCheck(static_cast<bool>(cond), #cond, __FILE__, __LINE__, std::string())

#define CHECK_HR(expected, expr)                                                       \
    do {                                                                               \
        const HRESULT hrActual_ = (expr);                                              \
        const HRESULT hrExpected_ = (expected);                                        \
        ReportCheck(hrActual_ == hrExpected_, #expr, __FILE__, __LINE__,               \
                    "got " + HrText(hrActual_) + ", expected " + HrText(hrExpected_)); \
    } while (0)

#define CHECK_WSTR(expected, actual)                                                              \
    do {                                                                                          \
        const std::wstring wsActual_(actual);                                                     \
        const std::wstring wsExpected_(expected);                                                 \
        ReportCheck(wsActual_ == wsExpected_, #actual, __FILE__, __LINE__,                        \
                    "got [" + WideHex(wsActual_) + "], expected [" + WideHex(wsExpected_) + "]"); \
    } while (0)

// Owns one interface pointer.
template <typename T>
class CPtr {
public:
    CPtr() = default;
    ~CPtr() { Reset(); }
    CPtr(const CPtr&) = delete;
    CPtr& operator=(const CPtr&) = delete;

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** Out() {
        Reset();
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// One group of checks.
struct CTestGroup {
    const char* pszName;
    void (*run)();
};
