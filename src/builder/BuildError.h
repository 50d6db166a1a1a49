// The builder's one error: a source that cannot be read or breaks a file's layout, or a dictionary
// that cannot be written. Nothing is written when one is raised.
#pragma once

#include <stdexcept>
#include <string>

// `Line` is 0 when no line is concerned.
class CBuildError : public std::runtime_error {
public:
    CBuildError(long line, const std::string& message)
        : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
          m_nLine(line) {}
    long Line() const { return m_nLine; }

private:
    long m_nLine;
};
