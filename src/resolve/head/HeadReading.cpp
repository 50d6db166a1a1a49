// Reading the head of an address (resolve/head/HeadReading.h).
#include "resolve/head/HeadReading.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "dictionary/DictionaryStore.h"
#include "platform/MbString.h"
#include "resolve/MunicipalityRecords.h"
#include "resolve/Trace.h"
#include "resolve/head/FirstUnitFilter.h"
#include "resolve/head/FormerNames.h"
#include "text/AddressCompare.h"
#include "text/Numerals.h"
#include "text/Words.h"

namespace {

using word::kKu;
using word::kShi;

enum : int { kInFull = 0, kWithoutDistrict = 1, kWithoutWard = 2 };
enum : int { kPrefectureInFull = 0, kPrefectureWithoutSuffix = 1, kNoPrefecture = 2 };

// How a reading was read, for the trace: [how the prefecture was written][its strength].
constexpr const char* kReadingHow[3][3] = {
    {"prefecture in full, municipality in full",
     "prefecture in full, municipality without its district",
     "prefecture in full, city without its ward"},
    {"prefecture without its suffix, municipality in full",
     "prefecture without its suffix, municipality without its district",
     "prefecture without its suffix, city without its ward"},
    {"no prefecture, municipality in full", "no prefecture, municipality without its district",
     "no prefecture, city without its ward"},
};

// The bytes of `text` that `name` takes when it stands at its start, else 0.
std::size_t NameLengthAt(const CFirstUnitFilter& filter, std::string_view text,
                         std::string_view name) {
    if (!filter.MayBegin(name) || MatchAddressName(text.substr(0, name.size()), name) == 0)
        return 0;
    return name.size();
}

// Calls visit(p, n) for each prefecture p written without its suffix (「千葉」 of 千葉県) at the
// start of `text`, n being the bytes it takes.
template <typename Visit>
void ForEachShortPrefectureAt(const CHeader& header, const CFirstUnitFilter& filter,
                              std::string_view text, Visit&& visit) {
    for (int p = 0; p < kPrefectureCount; ++p) {
        const std::string& name = header.m_aIndex1[p].m_strName;
        if (name.size() < 4) continue;
        const std::size_t n =
            NameLengthAt(filter, text, std::string_view(name).substr(0, name.size() - 2));
        if (n != 0) visit(p, n);
    }
}

// 「堺市」 of 「堺市堺区」: the designated city of a ward, or "" for a name that is none.
std::string_view CityOfWard(std::string_view name) {
    if (!name.ends_with(kKu)) return {};
    const std::size_t shi = MbFind(name, kShi);
    if (shi == std::string_view::npos || shi == 0 || shi + 2 * kShi.size() > name.size() - 2)
        return {};
    return name.substr(0, shi + kShi.size());
}

// Gathers the readings of `text` (which begins at `offset` of the comparison text) as one of the
// municipalities first..last-1, of the strongest kind found: names in full, else names without
// their district, else designated cities without their ward. With bFirstOnly the first name in
// full ends the search, as when the prefecture is written: no two names of one prefecture begin
// one another.
class CReadingGatherer {
public:
    CReadingGatherer(const CHeader& header, std::string_view text, std::size_t offset,
                     std::vector<CHeadReading>& out)
        : m_header(header), m_text(text), m_offset(offset), m_filter(text), m_out(out) {}

    void Gather(int first, int last, int prefecture, int prefectureHow, bool bFirstOnly) {
        last = std::min(last, m_header.MunicipalitiesInUse());
        const std::size_t before = m_out.size();
        for (int j = first; j < last; ++j) {
            if (Add(j, m_header.m_aIndex2[j].m_strName, kInFull, prefecture, prefectureHow) &&
                bFirstOnly && m_out.back().bExact)
                return;
        }
        if (bFirstOnly && m_out.size() > before + 1) m_out.resize(before + 1);  // the first
        if (m_out.size() > before) return;
        for (int j = first; j < last; ++j)
            Add(j, TownWithoutDistrict(m_header.m_aIndex2[j].m_strName), kWithoutDistrict,
                prefecture, prefectureHow);
        if (m_out.size() > before) return;
        for (int j = first; j < last; ++j)
            Add(j, CityOfWard(m_header.m_aIndex2[j].m_strName), kWithoutWard, prefecture,
                prefectureHow);
    }

private:
    bool Add(int j, std::string_view name, int strength, int prefecture, int prefectureHow) {
        if (name.empty()) return false;
        const std::size_t n = NameLengthAt(m_filter, m_text, name);
        if (n == 0) return false;
        CHeadReading reading;
        reading.nPrefecture = prefecture >= 0 ? prefecture : m_header.PrefectureOf(j);
        reading.nMunicipality = j;
        reading.nRest = m_offset + n;
        reading.nStrength = strength;
        reading.pszHow = kReadingHow[prefectureHow][strength];
        reading.bExact = m_text.substr(0, name.size()) == name;
        if (reading.nPrefecture < 0) return false;
        m_out.push_back(reading);
        return true;
    }

    const CHeader& m_header;
    std::string_view m_text;
    std::size_t m_offset;
    CFirstUnitFilter m_filter;
    std::vector<CHeadReading>& m_out;
};

// The longest ward name people write before 区: 「八幡西区」, 「安佐南区」.
constexpr std::size_t kWardNameUnits = 4;

// The bytes of a ward name (one to four kanji and 「区」) at `pos` of `text`, else 0.
std::size_t WardNameLengthAt(std::string_view text, std::size_t pos) {
    for (std::size_t k = 0; k <= kWardNameUnits && pos + 2 * k + 1 < text.size(); ++k) {
        const std::string_view unit = text.substr(pos + 2 * k, 2);
        if (unit == kKu) return k == 0 ? 0 : 2 * k + 2;
        if (static_cast<unsigned char>(unit[0]) < 0x88) return 0;  // not a kanji
    }
    return 0;
}

// Keeps the readings of the strongest kind present.
void KeepStrongest(std::vector<CHeadReading>& readings) {
    int strongest = kWithoutWard;
    for (const CHeadReading& r : readings) strongest = std::min(strongest, r.nStrength);
    std::erase_if(readings,
                  [strongest](const CHeadReading& r) { return r.nStrength != strongest; });
}

}  // namespace

CHeadReadings ReadHead(const CHeader& header, std::string_view compare) {
    CHeadReadings head;
    std::vector<CHeadReading>& readings = head.aReadings;
    const std::string_view text = compare;
    const CFirstUnitFilter filter(text);
    for (int p = 0; p < kPrefectureCount; ++p) {
        const std::size_t n = NameLengthAt(filter, text, header.m_aIndex1[p].m_strName);
        if (n == 0) continue;
        const auto [first, end] = header.MunicipalitiesOf(p);
        CReadingGatherer(header, text.substr(n), n, readings)
            .Gather(first, end, p, kPrefectureInFull, true);
        head.nStated = p;
        return head;
    }
    // No prefecture written in full: the prefecture without its suffix (「千葉市川市」 is
    // 千葉県 + 市川市), and the municipality anywhere in the country.
    ForEachShortPrefectureAt(header, filter, text, [&](int p, std::size_t n) {
        const auto [first, end] = header.MunicipalitiesOf(p);
        CReadingGatherer(header, text.substr(n), n, readings)
            .Gather(first, end, p, kPrefectureWithoutSuffix, false);
    });
    CReadingGatherer(header, text, 0, readings)
        .Gather(0, header.MunicipalitiesInUse(), -1, kNoPrefecture, false);
    KeepStrongest(readings);
    return head;
}

std::size_t UnknownWardLength(const CDictionaryStore& dic,
                              const std::vector<CHeadReading>& readings, std::string_view compare) {
    if (readings.empty()) return 0;
    const std::size_t rest = readings.front().nRest;
    for (const CHeadReading& r : readings) {
        if (r.nStrength != kWithoutWard || r.nRest != rest) return 0;
    }
    const std::size_t n = WardNameLengthAt(compare, rest);
    if (n == 0) return 0;
    // A ward-like word that begins a town name of the city (岡山市南区 「北七区」) is the town's.
    const std::string_view ward = compare.substr(rest, n);
    for (const CHeadReading& r : readings) {
        for (const CDetail& record : RecordsOf(dic, r.nMunicipality)) {
            if (std::string_view(record.m_strTown).starts_with(ward)) return 0;
        }
    }
    return n;
}

namespace {

// How a former name was read, for the trace: [how the prefecture was written][its strength].
constexpr const char* kFormerHow[3][2] = {
    {"former name, prefecture in full, municipality in full",
     "former name, prefecture in full, municipality without its district"},
    {"former name, prefecture without its suffix, municipality in full",
     "former name, prefecture without its suffix, municipality without its district"},
    {"former name, no prefecture, municipality in full",
     "former name, no prefecture, municipality without its district"},
};

// Gathers the readings of `text` (at `offset` of the comparison text) as the former names of
// `prefecture` (-1: of every prefecture): names in full, else names without their district.
void GatherFormer(const CImageFormerNames& formers, std::string_view text, std::size_t offset,
                  int prefecture, int prefectureHow, std::vector<CHeadReading>& out) {
    const std::vector<CFormerName>& names = formers.Names();
    const CFirstUnitFilter filter(text);
    // Most names are refused by their first unit alone, without the filter's own questions.
    const bool quick = text.size() >= 2 && !text.starts_with(word::kOaza);
    const int code = UnitCodeAt(text, 0);
    for (int strength : {kInFull, kWithoutDistrict}) {
        const std::size_t before = out.size();
        for (std::size_t k = 0; k < names.size(); ++k) {
            const CFormerName& former = names[k];
            if (prefecture >= 0 && former.nPrefecture != prefecture) continue;
            if (quick && !formers.MayBegin(k, strength, code)) continue;
            const std::string_view name = strength == kInFull
                                              ? std::string_view(former.strName)
                                              : std::string_view(formers.WithoutDistrict()[k]);
            if (name.empty()) continue;
            const std::size_t n = NameLengthAt(filter, text, name);
            if (n == 0) continue;
            CHeadReading reading;
            reading.nPrefecture = former.nPrefecture;
            reading.nRest = offset + n;
            reading.nStrength = strength;
            reading.pszHow = kFormerHow[prefectureHow][strength];
            reading.nFormer = static_cast<int>(k);
            out.push_back(reading);
        }
        if (out.size() > before) return;
    }
}

}  // namespace

std::vector<CHeadReading> ReadFormerHead(const CHeader& header, const CImageFormerNames& names,
                                         std::string_view compare, int nStated) {
    std::vector<CHeadReading> readings;
    if (names.Names().empty()) return readings;
    const std::string_view text = compare;
    const CFirstUnitFilter filter(text);
    if (nStated >= 0) {
        const std::size_t n = NameLengthAt(filter, text, header.m_aIndex1[nStated].m_strName);
        GatherFormer(names, text.substr(n), n, nStated, kPrefectureInFull, readings);
        return readings;
    }
    ForEachShortPrefectureAt(header, filter, text, [&](int p, std::size_t n) {
        GatherFormer(names, text.substr(n), n, p, kPrefectureWithoutSuffix, readings);
    });
    GatherFormer(names, text, 0, -1, kNoPrefecture, readings);
    KeepStrongest(readings);
    return readings;
}

std::size_t TownStart(const CHeadReading& reading, std::string_view compare) {
    const std::size_t start = reading.nRest;
    return compare.substr(start).starts_with(word::kAza) ? start + word::kAza.size() : start;
}

namespace {

// The readings' municipality entries, each once, in reading order.
std::vector<const CHeadReading*> DistinctMunicipalities(const std::vector<CHeadReading>& readings) {
    std::vector<const CHeadReading*> distinct;
    for (const CHeadReading& r : readings) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const CHeadReading* d) {
            return d->nMunicipality == r.nMunicipality;
        });
        if (!seen) distinct.push_back(&r);
    }
    return distinct;
}

// The prefecture that all the readings share, or -1.
int SharedPrefecture(const std::vector<const CHeadReading*>& readings) {
    if (readings.empty()) return -1;
    const int p = readings.front()->nPrefecture;
    for (const CHeadReading* r : readings) {
        if (r->nPrefecture != p) return -1;
    }
    return p;
}

// Among the readings left open, the one municipality that has a record of writtenCode.
const CHeadReading* ReadingOfWrittenCode(const CDictionaryStore& dic,
                                         const std::vector<const CHeadReading*>& open,
                                         const std::string& writtenCode) {
    if (writtenCode.empty()) return nullptr;
    const CHeadReading* named = nullptr;
    for (const CHeadReading* r : open) {
        const std::span<const CDetail> records = RecordsOf(dic, r->nMunicipality);
        const bool has = std::any_of(records.begin(), records.end(), [&](const CDetail& d) {
            return FormatPostCode(d.m_strCode) == writtenCode;
        });
        if (!has) continue;
        if (named) return nullptr;
        named = r;
    }
    return named;
}

CReadingChoice Chosen(const CHeadReading& reading) {
    CReadingChoice choice;
    choice.bChosen = true;
    choice.reading = reading;
    return choice;
}

}  // namespace

CReadingChoice ChooseReading(const CDictionaryStore& dic, const CHeadReadings& head,
                             std::string_view compare, const std::string& writtenCode,
                             const TownFitTest& hasTownFitting, std::string* pTrace) {
    const CHeader& header = dic.Header();
    const std::vector<CHeadReading>& readings = head.aReadings;
    const auto name = [&](const CHeadReading& r) {
        return header.m_aIndex1[r.nPrefecture].m_strName +
               header.m_aIndex2[r.nMunicipality].m_strName;
    };
    CReadingChoice none;
    none.nCertain = head.nStated;
    for (const CHeadReading& r : readings)
        TraceLine(pTrace, [&] { return "reading: " + name(r) + " (" + r.pszHow + ")"; });
    if (readings.empty()) {
        TraceLine(pTrace, [&] {
            return std::string(head.nStated >= 0
                                   ? "no municipality of the prefecture begins the rest"
                                   : "no prefecture or municipality begins the address");
        });
        return none;
    }
    if (readings.size() == 1) return Chosen(readings.front());
    std::vector<const CHeadReading*> distinct = DistinctMunicipalities(readings);
    // A name spelt exactly as written wins over one that only a variant fold reaches.
    const auto exact = [](const CHeadReading* r) { return r->bExact; };
    if (std::any_of(distinct.begin(), distinct.end(), exact) &&
        !std::all_of(distinct.begin(), distinct.end(), exact)) {
        std::erase_if(distinct, [](const CHeadReading* r) { return !r->bExact; });
        TraceLine(pTrace, [] { return std::string("the names spelt as written are kept"); });
    }
    if (distinct.size() == 1) return Chosen(*distinct.front());
    // Several municipalities fit the head: the one whose towns fit the rest decides.
    std::vector<const CHeadReading*> fitting;
    for (const CHeadReading* r : distinct) {
        const bool fits =
            hasTownFitting(r->nMunicipality, std::string(compare.substr(TownStart(*r, compare))));
        TraceLine(pTrace, [&] {
            return "  " + name(*r) + (fits ? ": has a town that fits" : ": no town fits");
        });
        if (fits) fitting.push_back(r);
    }
    if (fitting.size() == 1) return Chosen(*fitting.front());
    const std::vector<const CHeadReading*>& open = fitting.empty() ? distinct : fitting;
    if (const CHeadReading* named = ReadingOfWrittenCode(dic, open, writtenCode)) {
        TraceLine(pTrace,
                  [&] { return "the written code " + writtenCode + " names " + name(*named); });
        return Chosen(*named);
    }
    none.nCertain = SharedPrefecture(open);
    for (const CHeadReading* r : fitting) none.aFitting.push_back(*r);
    TraceLine(pTrace,
              [&] { return "ambiguous: " + std::to_string(open.size()) + " municipalities fit"; });
    return none;
}
