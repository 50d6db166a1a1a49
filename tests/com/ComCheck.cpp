/*
 * Counts checks and prints each failed one, with helpers that turn an HRESULT or UTF-16 text into
 * ASCII hex for the detail.
 */
#include "ComCheck.h"

#include <cstdio>

int g_nChecks = 0;
int g_nFailures = 0;

void ReportCheck(bool ok, const char* what, const char* file, int line, const std::string& detail) {
    ++g_nChecks;
    if (ok) return;
    ++g_nFailures;
    std::printf("FAIL %s:%d: %s%s%s\n", file, line, what, detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed at once, so a crash in a later check cannot swallow this failure.
    std::fflush(stdout);
}

std::string HrText(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::string WideHex(std::wstring_view text) {
    std::string out;
    for (wchar_t ch : text) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ",
                      static_cast<unsigned>(ch));
        out += unit;
    }
    return out;
}
