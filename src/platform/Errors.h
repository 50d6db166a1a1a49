// Typed errors raised while a file or an archive is read or written.
//
// The core never lets one of these cross a host boundary: `Initialize` shows it through the host's
// message box and answers false; any other call turns it into the host's own clean failure.
#pragma once

#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    enum Cause { generic, endOfFile, readError, writeError, badLength, unicodeString };

    CFileException(Cause cause, const std::string& message)
        : std::runtime_error(message), m_cause(cause) {}

    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};
