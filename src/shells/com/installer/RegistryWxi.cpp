// Writes the registry rows of the Windows Installer packages from the registry table that
// DllRegisterServer uses (RegistrationTable.h), as two WiX include files:
//   tavesk_registry_wxi win64|win32 DIR
//   DIR/RegistryView.wxi     the rows of the module's own registry view, in the module's component
//   DIR/RegistryShared.wxi   the rows in keys that both bitnesses share, in the shared component
// The module's path becomes the installed file's path ([#TaveskOcx]).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "RegistrationTable.h"

namespace {

using namespace TaveskRegistry;

constexpr const char* kFileReference = "[#TaveskOcx]";

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `text` as UTF-8 for an XML attribute, with the two marks replaced.
std::string AttributeText(std::wstring_view text, const char* platform) {
    const std::wstring_view moduleMark = kModuleMark;
    const std::wstring_view platformMark = kPlatformMark;
    std::string out;
    while (!text.empty()) {
        if (text.starts_with(moduleMark)) {
            out += kFileReference;
            text.remove_prefix(moduleMark.size());
            continue;
        }
        if (text.starts_with(platformMark)) {
            out += platform;
            text.remove_prefix(platformMark.size());
            continue;
        }
        switch (text.front()) {
            case L'&':
                out += "&amp;";
                break;
            case L'<':
                out += "&lt;";
                break;
            case L'>':
                out += "&gt;";
                break;
            case L'"':
                out += "&quot;";
                break;
            default:
                AppendUtf8(out, static_cast<char32_t>(text.front()));
        }
        text.remove_prefix(1);
    }
    return out;
}

bool WriteInclude(const std::string& path, ERowScope scope, const char* platform) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<!-- Written by tavesk_registry_wxi from RegistrationTable.h; do not edit. -->\n"
        << "<Include>\n";
    for (const CRow& row : kRows) {
        if (row.nScope != scope) continue;
        out << "  <RegistryValue Root=\"HKCR\" Key=\"" << AttributeText(row.pszKey, platform)
            << '"';
        if (row.pszName) out << " Name=\"" << AttributeText(row.pszName, platform) << '"';
        out << " Type=\"string\" Value=\"" << AttributeText(row.pszValue, platform) << "\"/>\n";
    }
    out << "</Include>\n";
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "win64") != 0 && std::strcmp(argv[1], "win32") != 0)) {
        std::fprintf(stderr, "usage: tavesk_registry_wxi win64|win32 DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    if (!WriteInclude(dir + "/RegistryView.wxi", SCOPE_VIEW, argv[1]) ||
        !WriteInclude(dir + "/RegistryShared.wxi", SCOPE_SHARED, argv[1])) {
        std::fprintf(stderr, "tavesk_registry_wxi: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
