/*
 * Carries text between BSTRs and code page 932 by explicit length, not by terminator.
 */
#include "ComText.h"

#include <climits>

#include "platform/win32/WideText.h"

std::string Cp932FromBstr(BSTR text) {
    if (!text) return {};
    return WideToCp932(std::wstring_view(text, SysStringLen(text)));
}

BSTR AllocBstr(std::wstring_view text) {
    // A BSTR records its byte count in 32 bits, so longer text is refused.
    if (text.size() > UINT_MAX / sizeof(wchar_t)) return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR AllocBstrFromCp932(std::string_view text) { return AllocBstr(Cp932ToWide(text)); }
