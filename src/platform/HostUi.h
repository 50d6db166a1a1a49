// The two windows the control may show, supplied by its host: the file-open dialog and the error
// message box. All text here is code page 932.
#pragma once

#include <cstdint>
#include <string>

struct CFileDialogRequest {
    std::string m_strDefExt;  // default extension, such as ".idx"
    std::string m_strFilter;  // "name|pattern|...||" pairs, each part ended by "|"
    std::uint32_t m_dwFlags;  // OFN_ flags
};

class IHostUi {
public:
    virtual ~IHostUi() = default;
    // Modal file-open dialog. True (OK) with the chosen full path in `path`, false for any other
    // answer.
    virtual bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) = 0;
    // Modal error message box with an OK button.
    virtual void ShowErrorMessage(const std::string& text) = 0;
};

// The platform's own: on Windows the system dialog and message box; elsewhere the dialog is
// cancelled and the message goes to standard error.
IHostUi& DefaultHostUi();
