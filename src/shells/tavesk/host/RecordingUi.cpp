/*
 * Settles the control's file dialogs without a window. Each request is recorded first, then
 * answered from the front of the queue; with the queue empty, tty mode prompts on the terminal and
 * scripted mode cancels. Queued paths are already control text, while a typed path is converted
 * from the host encoding.
 */
#include "host/RecordingUi.h"

#include <cstdio>
#include <memory>

bool CRecordingUi::ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) {
    m_dialogs.push_back(request);
    // The mode counts only once the queue is empty, so queued answers go first in tty mode too.
    if (m_answers.empty()) return m_mode == DialogMode::tty && AskOnTerminal(request, path);
    const std::optional<std::string> answer = std::move(m_answers.front());
    m_answers.pop_front();
    // A nullopt is used up by the dialog it cancels, and path stays as it was.
    if (!answer) return false;
    path = *answer;
    return true;
}

void CRecordingUi::QueueAnswers(const std::vector<std::optional<std::string>>& answers) {
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

// Prompts on the controlling terminal (standard input and output carry the protocol); an empty
// answer, the end of input or no terminal cancels.
bool CRecordingUi::AskOnTerminal(const CFileDialogRequest& request, std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> tty(std::fopen("/dev/tty", "r+"),
                                                              std::fclose);
    if (!tty) return false;
    std::fprintf(tty.get(), "tavesk: open a file (%s; %s); path, or an empty line to cancel: ",
                 FromControlText(request.m_strDefExt, m_encoding).c_str(),
                 FromControlText(request.m_strFilter, m_encoding).c_str());
    // A stream open for update must be flushed between writing and reading; this also shows the
    // prompt before the wait.
    std::fflush(tty.get());
    char buffer[4096];
    if (!std::fgets(buffer, sizeof buffer, tty.get())) return false;
    std::string answer = buffer;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    if (answer.empty()) return false;
    path = ToControlText(answer, m_encoding);
    return true;
}
