// The system's file-open dialog and the standard error message box, owned by the window that is
// active in the host, if any.
#include "platform/HostUi.h"

#include <windows.h>
// Windows headers that need <windows.h> first.
#include <commdlg.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace {

// The request's filter pairs with each "|" made a NUL, as the dialog wants them; "|" is searched
// character by character, since it is also the trail byte of some double-byte characters. The
// result always ends in two NULs.
std::vector<char> WindowsFilter(const std::string& filter) {
    std::vector<char> out;
    for (std::size_t i = 0; i < filter.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(filter[i]);
        if (IsDBCSLeadByteEx(932, b) && i + 1 < filter.size()) {
            out.push_back(filter[i]);
            out.push_back(filter[++i]);
        } else {
            out.push_back(filter[i] == '|' ? '\0' : filter[i]);
        }
    }
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

class CWindowsHostUi : public IHostUi {
  public:
    bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) override {
        std::vector<char> filter = WindowsFilter(request.m_strFilter);
        // The dialog wants the default extension without its leading ".".
        const std::string defExt = !request.m_strDefExt.empty() && request.m_strDefExt[0] == '.'
                                       ? request.m_strDefExt.substr(1)
                                       : request.m_strDefExt;
        char file[MAX_PATH * 2] = "";
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = GetActiveWindow();
        ofn.lpstrFilter = filter.data();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = defExt.c_str();
        ofn.Flags = request.m_dwFlags;
        if (!GetOpenFileNameA(&ofn)) return false;
        path = file;
        return true;
    }

    void ShowErrorMessage(const std::string& text) override {
        MessageBoxW(GetActiveWindow(), Cp932ToWide(text).c_str(), nullptr,
                    MB_OK | MB_ICONEXCLAMATION);
    }
};

}  // namespace

IHostUi& DefaultHostUi() {
    static CWindowsHostUi ui;
    return ui;
}
