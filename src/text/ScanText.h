// The unread text of the condition scanner: a string that loses characters at its front and gets
// back the ones it just lost, both in constant time, and that copies in constant time so that a
// scan position can be remembered and restored cheaply however long the note is.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CScanText {
public:
    CScanText() = default;
    CScanText(std::string_view text) { *this = text; }
    CScanText& operator=(std::string_view text) {
        m_buffer = text.empty() ? nullptr : std::make_shared<const std::string>(text);
        m_pos = 0;
        return *this;
    }

    std::string_view view() const {
        return m_buffer ? std::string_view(*m_buffer).substr(m_pos) : std::string_view();
    }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }
    void clear() { *this = std::string_view(); }

    // Removes and answers the first n bytes (fewer when the text is shorter).
    std::string_view TakeFront(std::size_t n) {
        const std::string_view taken = view().substr(0, n);
        m_pos += taken.size();
        return taken;
    }
    // Puts `s` in front of the text: in place when it is what was just taken, else in a new buffer.
    void PutFront(std::string_view s) {
        if (s.empty()) return;
        if (m_buffer && m_pos >= s.size() &&
            std::string_view(*m_buffer).substr(m_pos - s.size(), s.size()) == s) {
            m_pos -= s.size();
            return;
        }
        std::string joined(s);
        joined += view();
        *this = joined;
    }

    friend bool operator==(const CScanText& a, std::string_view b) { return a.view() == b; }

private:
    std::shared_ptr<const std::string> m_buffer;
    std::size_t m_pos = 0;
};
