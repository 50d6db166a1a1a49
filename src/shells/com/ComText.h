// Text across the automation boundary: BSTRs (UTF-16) in, code page 932 inside, new BSTRs out.
#pragma once

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <oleauto.h>

#include <string>
#include <string_view>

// The whole BSTR, embedded NULs included; a null BSTR is the empty string.
std::string Cp932FromBstr(BSTR text);
// A newly allocated BSTR that the caller frees; null only when memory runs out.
BSTR AllocBstrFromCp932(std::string_view text);
BSTR AllocBstr(std::wstring_view text);

// Owns one BSTR and frees it.
class CBstr {
public:
    CBstr() = default;
    explicit CBstr(BSTR text) : m_bstr(text) {}
    ~CBstr() { SysFreeString(m_bstr); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;

    BSTR Get() const { return m_bstr; }
    BSTR* Out() {
        SysFreeString(m_bstr);
        m_bstr = nullptr;
        return &m_bstr;
    }
    BSTR Detach() {
        BSTR text = m_bstr;
        m_bstr = nullptr;
        return text;
    }

private:
    BSTR m_bstr = nullptr;
};
