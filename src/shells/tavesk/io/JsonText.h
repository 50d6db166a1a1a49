// JSON text written as it is built, with no tree of values in between: for the answers the
// service sends most, where building and then dumping nlohmann objects cost more than the lookup.
// The bytes are those nlohmann's compact dump writes for the same values in the same order (UTF-8
// as it is, the same escapes, invalid UTF-8 replaced by U+FFFD), so clients see no change.
#pragma once

#include <string>
#include <string_view>

class CJsonText {
public:
    CJsonText& BeginObject();
    CJsonText& EndObject();
    CJsonText& BeginArray();
    CJsonText& EndArray();
    // An object's member name; its value follows.
    CJsonText& Key(std::string_view key);
    CJsonText& String(std::string_view value);
    CJsonText& Field(std::string_view key, std::string_view value) {
        return Key(key).String(value);
    }
    // The text written so far; the object is empty after it.
    std::string Take();

private:
    // A comma when a value or member comes after another one.
    void Separate();

    std::string m_strText;
    bool m_bAfterValue = false;
};
