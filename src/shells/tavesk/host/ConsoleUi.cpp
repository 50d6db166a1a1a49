/*
 * Cancels every file dialog and prints every message, keeping the latest of each for a later
 * failure report.
 */
#include "host/ConsoleUi.h"

bool CConsoleUi::ShowFileOpenDialog(const CFileDialogRequest& request, std::string&) {
    m_strLastDialog = request.m_strDefExt;
    return false;
}

void CConsoleUi::ShowErrorMessage(const std::string& text) {
    m_strLastMessage = FromControlText(text, m_encoding);
    PrintError(m_strLastMessage);
}
