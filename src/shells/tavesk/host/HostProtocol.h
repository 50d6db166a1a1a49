// The protocol of `tavesk host`: one JSON request a line in, one JSON answer a line out.
//
//   {"get":"szPostCode"}                       → {"value":"100-0005"}
//   {"put":"szFullAddress","value":"…"}        → {"value":null}
//   {"call":"GetAddress","args":["1000005"]}   → {"value":"…"}   (Initialize answers true/false)
//   {"host":"modified"} / "clear-modified" / "new" / {"host":"dialog-answers","value":[PATH|null…]}
//
// A member is named as automation names it (any ASCII letter case) or by its DISPID as a number.
// A request's "id" is echoed. An answer lists the file dialogs and message boxes that its request
// showed, in order, under "dialogs" and "messages" (present only when something was shown). A
// failure answers {"error":{"code":…,"message":…}}; the host and the control carry on.
#pragma once

#include <memory>
#include <string>

#include "host/ControlHost.h"
#include "host/RecordingUi.h"
#include "io/HostText.h"

class CHostSession {
public:
    CHostSession(DialogMode mode, TextEncoding encoding);

    // The answer line (host text) to one request line (host text), numbered nLine from 1.
    std::string Answer(const std::string& line, long nLine);
    // The answer to a line that was too long to be read.
    std::string AnswerOverlong(long nLine);
    // Opens the dictionary at path (host text) before the first request, as an Initialize would,
    // without reporting its dialogs to a request. False when it did not open, with the call's
    // result, the default extension of the last dialog, which was cancelled, and the last message
    // (host text).
    bool OpenDictionary(const std::string& path, InvokeResult& result, std::string& cancelledDialog,
                        std::string& message);

private:
    class CRequest;

    TextEncoding m_encoding;
    CRecordingUi m_ui;
    CControlHost m_host;
};

// True for a line that holds nothing but blanks: the host skips it without an answer.
bool IsBlankLine(const std::string& line);
