#include "host/ConsoleUi.h"

#include <cstdio>

bool CConsoleUi::ShowFileOpenDialog(const CFileDialogRequest& request, std::string&) {
    m_strLastDialog = request.m_strDefExt;
    return false;
}

void CConsoleUi::ShowErrorMessage(const std::string& text) {
    PrintError(FromControlText(text, m_encoding));
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "tavesk: %s\n", message.c_str());
    std::fflush(stderr);
}
