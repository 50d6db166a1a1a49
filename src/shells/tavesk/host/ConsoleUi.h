// The dialogs and message boxes of the control for the plain subcommands: a file dialog is
// cancelled (no one is there to answer it) and remembered, so that the program can say which file
// was missing; a message goes to standard error as one line.
#pragma once

#include <string>

#include "io/HostText.h"
#include "io/OutputText.h"
#include "platform/HostUi.h"

class CConsoleUi : public IHostUi {
public:
    explicit CConsoleUi(TextEncoding encoding) : m_encoding(encoding) {}

    bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) override;
    void ShowErrorMessage(const std::string& text) override;

    // The default extension of the last dialog cancelled (".idx" or ".dat"), "" when none was.
    const std::string& LastCancelledDialog() const { return m_strLastDialog; }
    // The last message shown (host text), "" when none was.
    const std::string& LastMessage() const { return m_strLastMessage; }

private:
    TextEncoding m_encoding;
    std::string m_strLastDialog;
    std::string m_strLastMessage;
};
