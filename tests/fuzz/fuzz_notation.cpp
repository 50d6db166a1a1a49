// Fuzzed town-record notes through the condition scanner, the condition parser and the notation
// matcher, the way a damaged dictionary would feed them.
//
// Input: the note, a 0x00 byte, then the address rest (the whole input is the note when it holds
// no 0x00).
#include <cstdint>
#include <string>
#include <utility>

#include "resolve/notes/ConditionParser.h"
#include "resolve/notes/NotationMatcher.h"
#include "resolve/notes/RangeTests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string note = input.substr(0, cut);
    const std::string rest = cut == std::string::npos ? "" : input.substr(cut + 1);
    FitNotation(note, rest);
    FitNotation(rest, note);

    // Every condition of the note in turn: each call consumes at least one token or ends.
    CConditionScanner scanner;
    scanner.m_strScanText = note;
    scanner.ScanNextChar();
    scanner.ScanNextToken();
    RangeList buffer;
    for (std::size_t calls = 0; calls <= note.size(); ++calls) {
        CCondition cond = ParseCondition(scanner, std::move(buffer));
        if (cond.nKind == COND_NONE || scanner.m_strScanToken.empty()) return 0;
        ConditionMet(cond.aRanges, cond.nKind, rest);
        buffer = std::move(cond.aRanges);
    }
    __builtin_trap();  // more conditions than bytes: the parser did not advance
}
