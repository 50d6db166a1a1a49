// Fuzzed town-record notes through the condition scanner, the condition parser and the notation
// matcher, the way a damaged dictionary would feed them.
//
// Input: the note, a 0x00 byte, then the address rest (the whole input is the note when it holds
// no 0x00).
#include <cstdint>
#include <memory>
#include <string>

#include "resolve/AddressResolver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string note = input.substr(0, cut);
    const std::string rest = cut == std::string::npos ? "" : input.substr(cut + 1);
    auto resolver = std::make_unique<CAddressResolver>();
    const CDetail record{"", note, "1234567"};
    resolver->MatchNotation(note, rest, record);
    resolver->MatchNotation(rest, note, record);

    // Every condition of the note in turn: each call consumes at least one token or ends.
    resolver->m_strScanText = note;
    resolver->ScanNextChar();
    resolver->ScanNextToken();
    for (std::size_t calls = 0; calls <= note.size(); ++calls) {
        resolver->m_nCondKind = COND_NONE;
        resolver->ParseCondition();
        if (resolver->m_nCondKind == COND_NONE || resolver->m_strScanToken.empty()) return 0;
        resolver->TestCondition(rest);
    }
    __builtin_trap();  // more conditions than bytes: the parser did not advance
}
