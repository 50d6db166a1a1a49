/*
 * Converts a list of candidates to one string and back. Splitting cuts at the commas first, then
 * takes each item apart at its first space and its note brackets. Both directions must agree on
 * these separators, so a change to one needs the same change in the other.
 */
#include "control/CandidateText.h"

#include <string_view>

#include "platform/MbString.h"
#include "text/Words.h"

namespace {

using word::kCloseParen;
using word::kOpenParen;

// "," and " " are never the second byte of a double-byte character, so a byte search finds them.

CAddressCandidate SplitCandidate(std::string_view item) {
    CAddressCandidate c;
    const std::size_t space = item.find(' ');
    c.strCode = std::string(item.substr(0, space));
    if (space == std::string_view::npos) return c;
    std::string_view town = item.substr(space + 1);
    const std::size_t open = MbFind(town, kOpenParen);
    // The note runs from the first opening bracket to the closing one that ends the item, so
    // nested brackets stay inside it. The size test keeps the note's length from wrapping below
    // zero; without a final closing bracket the whole text stays the town.
    if (open != std::string_view::npos && town.size() >= open + kOpenParen.size() + kCloseParen.size() &&
        town.substr(town.size() - kCloseParen.size()) == kCloseParen) {
        c.strNote = std::string(
            town.substr(open + kOpenParen.size(), town.size() - kCloseParen.size() - open - kOpenParen.size()));
        town = town.substr(0, open);
    }
    c.strTown = std::string(town);
    return c;
}

}  // namespace

std::string JoinCandidates(const std::vector<CAddressCandidate>& candidates) {
    std::string text;
    for (const CAddressCandidate& c : candidates) {
        // Empty text marks the first item reliably, since each item adds at least its space.
        if (!text.empty()) text += ',';
        text += c.strCode;
        text += ' ';
        text += c.strTown;
        if (!c.strNote.empty()) {
            text += kOpenParen;
            text += c.strNote;
            text += kCloseParen;
        }
    }
    return text;
}

std::vector<CAddressCandidate> SplitCandidates(const std::string& szCandidates) {
    std::vector<CAddressCandidate> out;
    std::string_view rest = szCandidates;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        out.push_back(SplitCandidate(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}
