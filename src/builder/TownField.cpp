#include "builder/TownField.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "builder/BuildError.h"
#include "platform/MbString.h"
#include "text/Words.h"

namespace {

using word::kBanchi;
using word::kCatchAll;
using word::kComesCase;
using word::kNextTo;
using word::kWhole;
constexpr std::string_view kOpenBracket = word::kOpenParen;
constexpr std::string_view kCloseBracket = word::kCloseParen;

// The archive's longest string length (a 32-bit count).
constexpr std::uint64_t kMaxStringBytes = std::numeric_limits<std::uint32_t>::max();

// True when `suffix` ends `s` and begins on a character boundary of `s`.
bool EndsWithWholeChars(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size() ||
        s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    std::size_t i = 0;
    while (i < s.size() - suffix.size()) i += MbCharLength(s, i);
    return i == s.size() - suffix.size();
}

// Does `name` (from a placeholder text) name the municipality: its whole name, or its name after
// the county ("南相木村" for "南佐久郡南相木村")?
bool NamesMunicipality(std::string_view name, std::string_view municipality) {
    if (name.empty()) return false;
    if (name == municipality) return true;
    return EndsWithWholeChars(municipality, std::string(word::kGun) + std::string(name));
}

// The content of each top-level bracket group of `text`, which begins with "（"; empty when
// anything but whole groups stands in it.
std::vector<std::string> BracketGroups(std::string_view text) {
    std::vector<std::string> groups;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); i += MbCharLength(text, i)) {
        if (text.compare(i, 2, kOpenBracket) == 0) {
            if (depth++ == 0) start = i + 2;
        } else if (text.compare(i, 2, kCloseBracket) == 0) {
            if (depth == 0) return {};
            if (--depth == 0) groups.emplace_back(text.substr(start, i - start));
        } else if (depth == 0) {
            return {};
        }
    }
    if (depth != 0) return {};
    return groups;
}

// Rule of the town field: the town before the first "（", the note inside the brackets; of two or
// more groups the last one (the floor of a building part) is the note.
void SplitTownField(const std::string& field, CTownRecord& record, BuildReport& report) {
    const std::size_t open = MbFind(field, kOpenBracket);
    if (open == std::string::npos) {
        record.m_detail.m_strTown = field;
        return;
    }
    record.m_detail.m_strTown = field.substr(0, open);
    std::string_view rest = std::string_view(field).substr(open);
    const std::vector<std::string> groups = BracketGroups(rest);
    if (groups.size() >= 2) {
        record.m_detail.m_strNote = groups.back();
        ++report.m_nTwoGroups;
        return;
    }
    rest.remove_prefix(2);
    if (EndsWithWholeChars(rest, kCloseBracket)) rest.remove_suffix(2);
    record.m_detail.m_strNote.assign(rest);
}

// Placeholder town texts: the municipality's fallback records, or a named town in disguise.
void ApplyPlaceholderRules(const std::string& municipality, CTownRecord& record,
                           BuildReport& report) {
    std::string& town = record.m_detail.m_strTown;
    std::string& note = record.m_detail.m_strNote;
    if (town.empty()) {
        record.m_rank = kRankOtherEmpty;
        return;
    }
    if (town == kCatchAll) {
        town.clear();
        record.m_rank = kRankCatchAll;
        ++report.m_nCatchAll;
        return;
    }
    // "XXの次に番地がくる場合", "XXの次に１～６６３番地がくる場合": XX is the municipality or a
    // town.
    const std::size_t next = MbFind(town, kNextTo);
    if (next != std::string::npos && EndsWithWholeChars(town, kComesCase)) {
        const std::size_t numbersAt = next + kNextTo.size();
        const std::string place = town.substr(0, next);
        const std::string numbers =
            town.substr(numbersAt, town.size() - kComesCase.size() - numbersAt);
        if (numbers.empty()) return;
        const bool plainBanchi = numbers == kBanchi;
        if (!plainBanchi)
            note = note.empty() ? numbers : numbers + std::string(word::kComma) + note;
        if (NamesMunicipality(place, municipality)) {
            town.clear();
            record.m_rank = kRankOtherEmpty;
            ++(plainBanchi ? report.m_nNextBanchi : report.m_nNextBanchiRange);
        } else {
            town = place;
            ++report.m_nNamedPlaceholder;
        }
        return;
    }
    // "XX一円": the whole municipality, unless XX is not its name (多賀町's place 「一円」 stays).
    if (EndsWithWholeChars(town, kWhole) &&
        NamesMunicipality(std::string_view(town).substr(0, town.size() - 4), municipality)) {
        town.clear();
        record.m_rank = kRankOtherEmpty;
        ++report.m_nWholeMunicipality;
    }
}

// The reading of the record's town name: the file's reading without what it reads for the note
// (from the first bracket) or for "の次に…がくる場合"; none for a record without a town name.
std::string TownReading(const CKenAllRecord& source, const CTownRecord& record) {
    if (record.m_detail.m_strTown.empty()) return {};
    std::string kana = source.m_strTownKana;
    for (std::string_view cut : {std::string_view("("), kOpenBracket}) {
        const std::size_t at = MbFind(kana, cut);
        if (at != std::string::npos) kana.resize(at);
    }
    if (MbFind(source.m_strTownField, kNextTo) != std::string::npos &&
        EndsWithWholeChars(source.m_strTownField, kComesCase)) {
        for (std::string_view next : {word::kNextToReading, word::kNextToReadingWide}) {
            const std::size_t at = MbFind(kana, next);
            if (at != std::string::npos) kana.resize(at);
        }
    }
    return kana;
}

}  // namespace

void CheckStringFits(const std::string& s, long line) {
    if (s.size() > kMaxStringBytes)
        throw CBuildError(line, "a text is longer than the format holds");
}

CTownRecord MakeTownRecord(const CKenAllRecord& source, BuildReport& report) {
    CTownRecord record;
    record.m_nLine = source.m_nLine;
    record.m_detail.m_strCode = source.m_strCode;
    SplitTownField(source.m_strTownField, record, report);
    ApplyPlaceholderRules(source.m_strMunicipality, record, report);
    record.m_strKana = TownReading(source, record);
    CheckStringFits(record.m_detail.m_strTown, source.m_nLine);
    CheckStringFits(record.m_detail.m_strNote, source.m_nLine);
    return record;
}
