// The dialogs and message boxes of the control inside `tavesk host`: everything shown is recorded
// for the answer of the running request; a file dialog takes the next queued answer (a path is OK
// with that path, nullopt cancels), and with the queue empty it is cancelled or, in tty mode, asked
// on the terminal.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/HostText.h"
#include "platform/HostUi.h"

enum class DialogMode { scripted, tty };

class CRecordingUi : public IHostUi {
public:
    CRecordingUi(DialogMode mode, TextEncoding encoding) : m_mode(mode), m_encoding(encoding) {}

    bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) override;
    void ShowErrorMessage(const std::string& text) override { m_messages.push_back(text); }

    // Answers (code page 932 paths) for the next dialogs, after those already queued.
    void QueueAnswers(const std::vector<std::optional<std::string>>& answers);

    // What was shown since the last take, in order; taking forgets it.
    std::vector<CFileDialogRequest> TakeDialogs() { return std::exchange(m_dialogs, {}); }
    std::vector<std::string> TakeMessages() { return std::exchange(m_messages, {}); }

private:
    bool AskOnTerminal(const CFileDialogRequest& request, std::string& path);

    DialogMode m_mode;
    TextEncoding m_encoding;
    std::deque<std::optional<std::string>> m_answers;
    std::vector<CFileDialogRequest> m_dialogs;
    std::vector<std::string> m_messages;
};
