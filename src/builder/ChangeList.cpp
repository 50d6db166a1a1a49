/*
 * Turns the change list into former names that point at entries of today's index. ParseChangeList
 * splits the text into rows; ResolveFormerNames first gathers every former name with its
 * successors in a map, then lets CSuccessorFinder follow each successor through that map until it
 * reaches current municipalities. The map has to be complete before the first search, because a
 * successor may itself be a former name from a later row. Names are handled in code page 932
 * throughout, so UTF-8 input is converted before parsing.
 */
#include "builder/ChangeList.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "builder/BuiltInChangeList.h"
#include "builder/KenAllSource.h"
#include "platform/MbString.h"
#include "text/AddressCompare.h"
#include "text/Words.h"

namespace {

constexpr std::string_view kHeaderField = word::kPrefectureHeader;
constexpr std::string_view kJoin = word::kNakaguro;
constexpr std::string_view kOpenBracket = word::kOpenParen;
using word::kGun;
using word::kKu;
using word::kShi;

// A successor that is a former name is followed this far (a rename, then a merger).
constexpr int kMaxChain = 8;

// The fields of one CSV line; quotes around a field are dropped, "" inside them is one quote.
// Code page 932 trail bytes are never '"' or ',', so the bytes can be read one by one.
std::vector<std::string> SplitCsvLine(std::string_view line) {
    // Starts with one empty field, so the result is never empty and callers may read fields[0];
    // "a,,b" gives three fields, the middle one empty.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a comma is ordinary text.
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // The second quote of the pair is skipped, or it would be taken for the closing
                // one.
                fields.back() += '"';
                ++i;
            } else {
                // The closing quote does not end the field; only a comma does.
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string WithoutRemark(std::string_view name) {
    // Without a bracket the position is npos and substr keeps the whole name.
    const std::size_t open = MbFind(name, kOpenBracket);
    return std::string(name.substr(0, open));
}

// The district of 「宗像郡福間町」 with its 「郡」, or "".
std::string_view DistrictOf(std::string_view name) {
    const std::size_t gun = MbFind(name, kGun);
    // A 「郡」 at the very start is part of the name, as in 「郡山市」, and marks no district.
    return gun == std::string_view::npos || gun == 0 ? std::string_view()
                                                     : name.substr(0, gun + kGun.size());
}

// 「宗像郡福間町・津屋崎町」: 「宗像郡福間町」 and 「宗像郡津屋崎町」.
std::vector<std::string> FormerNamesOf(std::string_view before) {
    // The remark goes before the split, because it can hold a 「・」 of its own, as in 「（分村：梯・古関）」.
    const std::string whole = WithoutRemark(before);
    std::vector<std::string> names;
    std::string_view rest = whole;
    std::string_view district;
    while (!rest.empty()) {
        const std::size_t join = MbFind(rest, kJoin);
        std::string_view part = rest.substr(0, join);
        rest =
            join == std::string_view::npos ? std::string_view() : rest.substr(join + kJoin.size());
        // Leading, trailing or doubled separators leave empty parts, which name nothing.
        if (part.empty()) continue;
        // The first name's district serves all later names that have none; a later name with its
        // own 「郡」 keeps it. If the first has no district, nothing is put before the others.
        if (names.empty()) district = DistrictOf(part);
        names.push_back(DistrictOf(part).empty() && !names.empty()
                            ? std::string(district) + std::string(part)
                            : std::string(part));
    }
    return names;
}

// Names that the comparison takes for one another (「吉野ケ里町」, 「吉野ヶ里町」).
bool SameName(std::string_view a, std::string_view b) {
    // The empty test matters because CityOfWard gives "" for a name that is no ward, which must
    // not match. The lengths must agree and the match must cover all of `b`, so a mere beginning
    // does not count.
    return !a.empty() && a.size() == b.size() &&
           static_cast<std::size_t>(MatchAddressName(a, b)) == b.size();
}

// 「新潟市」 of 「新潟市北区」, or "" for a name that is no ward.
std::string_view CityOfWard(std::string_view name) {
    if (!name.ends_with(kKu)) return {};
    const std::size_t shi = MbFind(name, kShi);
    // At least one two-byte character must stand between 「市」 and 「区」. For 「新潟市北区」, 10 bytes with
    // 「市」 at 4, the sum is 4 + 4 + 2 = 10 and it passes; 「新潟市区」 has only 8 bytes and does not.
    if (shi == std::string_view::npos || shi == 0 ||
        shi + 2 * kShi.size() + kKu.size() > name.size())
        return {};
    return name.substr(0, shi + kShi.size());
}

using FormerKey = std::pair<int, std::string>;  // prefecture entry, name

// Looks names up in today's index and, failing that, along the chain of changes. Each inner list
// of a result is one successor: a single entry, or the several wards of one city.
class CSuccessorFinder {
public:
    CSuccessorFinder(const CHeader& header,
                     const std::map<FormerKey, std::vector<FormerKey>>& after)
        : m_header(header), m_after(after) {}

    // The entries that hold `name` in prefecture p today: the municipality itself, or the wards
    // of the designated city; a former name's successors' entries when it is no longer one.
    std::vector<std::vector<int>> Find(int p, const std::string& name, int depth) const {
        const std::vector<int> direct = Entries(p, name);
        // A name in today's index ends the search even when the list also has it as a former name.
        if (!direct.empty()) return {direct};
        const auto chain = m_after.find({p, name});
        // The depth limit also ends circular changes, such as A to B and B to A with neither in
        // the index; such a chain yields nothing.
        if (chain == m_after.end() || depth >= kMaxChain) return {};
        std::vector<std::vector<int>> found;
        for (const FormerKey& next : chain->second) {
            for (std::vector<int>& entries : Find(next.first, next.second, depth + 1)) {
                // Two paths may end at the same place. Entries lists wards in index order, so
                // equal results compare equal.
                if (std::find(found.begin(), found.end(), entries) == found.end())
                    found.push_back(std::move(entries));
            }
        }
        return found;
    }

    // Unlike Entries, this does not accept a city that exists only through its wards: such a name
    // is not current and can be kept with the wards as its successor.
    bool IsCurrent(int p, std::string_view name) const {
        const auto [first, end] = m_header.MunicipalitiesOf(p);
        // The prefecture's range is cut at the number of entries in use, so unused ones are not
        // compared.
        const int last = std::min(end, m_header.MunicipalitiesInUse());
        for (int j = first; j < last; ++j) {
            if (SameName(m_header.m_aIndex2[j].m_strName, name)) return true;
        }
        return false;
    }

private:
    std::vector<int> Entries(int p, std::string_view name) const {
        const auto [first, end] = m_header.MunicipalitiesOf(p);
        const int last = std::min(end, m_header.MunicipalitiesInUse());
        for (int j = first; j < last; ++j) {
            // A municipality of that very name comes before any wards and is returned alone.
            if (SameName(m_header.m_aIndex2[j].m_strName, name)) return {j};
        }
        std::vector<int> wards;
        for (int j = first; j < last; ++j) {
            if (SameName(CityOfWard(m_header.m_aIndex2[j].m_strName), name)) wards.push_back(j);
        }
        // Wards beyond the limit are dropped from the end, leaving the first ones in index order.
        if (wards.size() > kMaxSuccessorEntries) wards.resize(kMaxSuccessorEntries);
        return wards;
    }

    // Both are references, so the header and the map must outlive the finder.
    const CHeader& m_header;
    const std::map<FormerKey, std::vector<FormerKey>>& m_after;
};

int PrefectureNamed(const CHeader& header, std::string_view name) {
    for (int p = 0; p < kPrefectureCount; ++p) {
        // The comparison is exact, without the variants SameName allows. Unused entries are
        // skipped, so an empty name gives -1.
        if (!header.m_aIndex1[p].m_strName.empty() && header.m_aIndex1[p].m_strName == name)
            return p;
    }
    return -1;
}

// The successor as (prefecture, name): in p, unless its name begins with another prefecture's.
FormerKey SuccessorKey(const CHeader& header, int p, const std::string& after) {
    for (int q = 0; q < kPrefectureCount; ++q) {
        const std::string& prefecture = header.m_aIndex1[q].m_strName;
        // The name must be longer than the prefecture's, or a bare prefecture name would leave an
        // empty municipality. 「岐阜県中津川市」 gives that prefecture's entry and 「中津川市」.
        if (!prefecture.empty() && after.size() > prefecture.size() &&
            after.starts_with(prefecture))
            return {q, after.substr(prefecture.size())};
    }
    return {p, after};
}

}  // namespace

std::vector<CChangeRow> ReadChangeList(const std::string& path) {
    return ParseChangeList(ReadSourceText(path).m_strText);
}

std::vector<CChangeRow> BuiltInChangeRows() {
    return ParseChangeList(ConvertUtf8Source(kBuiltInChangeList));
}

std::vector<CChangeRow> ParseChangeList(std::string_view text) {
    std::vector<CChangeRow> rows;
    long line = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view content = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines are skipped, so that errors give the line as the file numbers
        // it.
        ++line;
        // Files with CRLF line ends would otherwise carry the carriage return into the last field.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        if (content.empty()) continue;
        const std::vector<std::string> fields = SplitCsvLine(content);
        // The header is looked for on the first line only; the same text further down is read as a
        // change.
        if (line == 1 && fields[0] == kHeaderField) continue;
        if (fields.size() < 3)
            throw CBuildError(line, "a change needs prefecture, name before and after");
        // Fields after the third, such as the date, are not kept.
        rows.push_back({line, fields[0], fields[1], fields[2]});
    }
    return rows;
}

std::vector<CFormerName> ResolveFormerNames(const CHeader& header,
                                            const std::vector<CChangeRow>& rows,
                                            CFormerNamesReport& report) {
    report = CFormerNamesReport{};
    report.m_nRows = static_cast<long>(rows.size());
    std::map<FormerKey, std::vector<FormerKey>> after;
    // The map sorts its keys, so the list's own order has to be kept separately.
    std::vector<FormerKey> order;  // the former names in the list's order, each once
    for (const CChangeRow& row : rows) {
        const int p = PrefectureNamed(header, row.m_strPrefecture);
        const std::string successor = WithoutRemark(row.m_strAfter);
        for (const std::string& name : FormerNamesOf(row.m_strBefore)) {
            // Counted per former name, not per row: a row joining two names adds 2.
            if (p < 0 || successor.empty()) {
                ++report.m_nUnresolved;
                continue;
            }
            // A name met again adds its successor to the same entry, which is how a divided
            // municipality collects several.
            auto [it, added] = after.try_emplace({p, name});
            if (added) order.push_back(it->first);
            const FormerKey next = SuccessorKey(header, p, successor);
            if (std::find(it->second.begin(), it->second.end(), next) == it->second.end())
                it->second.push_back(next);
        }
    }
    const CSuccessorFinder finder(header, after);
    std::vector<CFormerName> names;
    for (const FormerKey& key : order) {
        if (finder.IsCurrent(key.first, key.second)) {
            ++report.m_nInUse;
            continue;
        }
        CFormerName name;
        name.nPrefecture = key.first;
        name.strName = key.second;
        // Every key in `order` came from the map, so this lookup adds no entry.
        for (const FormerKey& next : after[key]) {
            for (std::vector<int>& entries : finder.Find(next.first, next.second, 0)) {
                if (std::find(name.aSuccessors.begin(), name.aSuccessors.end(), entries) ==
                    name.aSuccessors.end())
                    name.aSuccessors.push_back(std::move(entries));
            }
        }
        // A name over one of these limits is left out whole, not cut short, and counts as
        // unresolved like one without successors. Once kMaxFormerNames are kept, all further ones
        // end here.
        if (name.aSuccessors.empty() || name.aSuccessors.size() > kMaxFormerSuccessors ||
            name.strName.size() > kMaxFormerNameBytes || names.size() >= kMaxFormerNames) {
            ++report.m_nUnresolved;
            continue;
        }
        names.push_back(std::move(name));
    }
    report.m_nKept = static_cast<long>(names.size());
    return names;
}
