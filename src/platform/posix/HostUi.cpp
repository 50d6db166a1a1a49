/*
 * Console host: declines the file dialog without touching the path, and converts messages to UTF-8
 * for standard error.
 */
#include "platform/HostUi.h"

#include <cstdio>

#include "platform/Codepage.h"

namespace {

class CConsoleHostUi : public IHostUi {
public:
    bool ShowFileOpenDialog(const CFileDialogRequest&, std::string&) override { return false; }
    void ShowErrorMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", Cp932ToUtf8(text).c_str());
    }
};

}  // namespace

IHostUi& DefaultHostUi() {
    // Built on the first call and shared by later ones.
    static CConsoleHostUi ui;
    return ui;
}
