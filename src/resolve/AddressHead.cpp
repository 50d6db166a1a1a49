// The head of an address: which municipality of the index it names, and where its town part
// begins. People write the prefecture in full, without its suffix (「岩手花巻市」) or not at all,
// the municipality with or without its district (「串本町」 for 「東牟婁郡串本町」), and a
// designated city with or without its ward (「堺市」). Every reading that fits is gathered, each
// with its strength; only the strongest kind found is kept, and ChooseReading (FullAddress.cpp)
// lets the towns decide between several.
#include <algorithm>
#include <string_view>

#include "platform/MbString.h"
#include "resolve/AddressResolver.h"
#include "resolve/FirstUnitFilter.h"
#include "text/AddressCompare.h"
#include "text/Numerals.h"
#include "text/Words.h"

namespace {

using word::kGun;
using word::kKu;
using word::kMachi;
using word::kShi;
using word::kSon;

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

// 「串本町」 of 「東牟婁郡串本町」: the town or village after the district, or "" for a name that
// is none (「蒲郡市」, 「郡山市」).
std::string_view NameWithoutDistrict(std::string_view name) {
    const std::size_t gun = MbFind(name, kGun);
    if (gun == std::string_view::npos || gun == 0) return {};
    const std::string_view rest = name.substr(gun + kGun.size());
    return rest.size() > 2 && (rest.ends_with(kMachi) || rest.ends_with(kSon)) ? rest
                                                                               : std::string_view();
}

// 「堺市」 of 「堺市堺区」: the designated city of a ward, or "" for a name that is none.
std::string_view CityOfWard(std::string_view name) {
    if (!name.ends_with(kKu)) return {};
    const std::size_t shi = MbFind(name, kShi);
    if (shi == std::string_view::npos || shi == 0 || shi + 2 * kShi.size() > name.size() - 2)
        return {};
    return name.substr(0, shi + kShi.size());
}

int MunicipalityCount(const CHeader& header) {
    return std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity);
}

// The first prefecture whose range of municipality entries holds j, or -1.
int PrefectureOf(const CHeader& header, int j) {
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        if (pref.m_wIndex2First <= j && j < pref.m_wIndex2First + pref.m_wIndex2Count) return p;
    }
    return -1;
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
        last = std::min(last, MunicipalityCount(m_header));
        const std::size_t before = m_out.size();
        for (int j = first; j < last; ++j) {
            if (Add(j, m_header.m_aIndex2[j].m_strName, kInFull, prefecture, prefectureHow) &&
                bFirstOnly)
                return;
        }
        if (m_out.size() > before) return;
        for (int j = first; j < last; ++j)
            Add(j, NameWithoutDistrict(m_header.m_aIndex2[j].m_strName), kWithoutDistrict,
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
        reading.nPrefecture = prefecture >= 0 ? prefecture : PrefectureOf(m_header, j);
        reading.nMunicipality = j;
        reading.nRest = m_offset + n;
        reading.nStrength = strength;
        reading.pszHow = kReadingHow[prefectureHow][strength];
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

int CAddressResolver::ReadHead(const CHeader& header) {
    m_aReadings.clear();
    const std::string_view text = m_strCompare;
    const CFirstUnitFilter filter(text);
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        const std::size_t n = NameLengthAt(filter, text, pref.m_strName);
        if (n == 0) continue;
        CReadingGatherer(header, text.substr(n), n, m_aReadings)
            .Gather(pref.m_wIndex2First, pref.m_wIndex2First + pref.m_wIndex2Count, p,
                    kPrefectureInFull, true);
        return p;
    }
    // No prefecture written in full: the prefecture without its suffix (「千葉市川市」 is
    // 千葉県 + 市川市), and the municipality anywhere in the country.
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        if (pref.m_strName.size() < 4) continue;
        const std::string_view shortName =
            std::string_view(pref.m_strName).substr(0, pref.m_strName.size() - 2);
        const std::size_t n = NameLengthAt(filter, text, shortName);
        if (n == 0) continue;
        CReadingGatherer(header, text.substr(n), n, m_aReadings)
            .Gather(pref.m_wIndex2First, pref.m_wIndex2First + pref.m_wIndex2Count, p,
                    kPrefectureWithoutSuffix, false);
    }
    CReadingGatherer(header, text, 0, m_aReadings)
        .Gather(0, MunicipalityCount(header), -1, kNoPrefecture, false);
    KeepStrongest(m_aReadings);
    return -1;
}

void CAddressResolver::SetAsideUnknownWard(CDictionaryStore& dic) {
    if (m_aReadings.empty()) return;
    const std::size_t rest = m_aReadings.front().nRest;
    for (const CHeadReading& r : m_aReadings) {
        if (r.nStrength != kWithoutWard || r.nRest != rest) return;
    }
    const std::size_t n = WardNameLengthAt(m_strCompare, rest);
    if (n == 0) return;
    // A ward-like word that begins a town name of the city (岡山市南区 「北七区」) is the town's.
    const std::string_view ward = std::string_view(m_strCompare).substr(rest, n);
    for (const CHeadReading& r : m_aReadings) {
        const int count = dic.LoadDetails(r.nMunicipality);
        for (int k = 0; k < count; ++k) {
            if (std::string_view(dic.m_details[k].m_strTown).starts_with(ward)) return;
        }
    }
    Trace([&] {
        return "set aside: " + std::string(ward) +
               ", a ward of the city that the dictionary does not know; the town is looked for "
               "in its wards";
    });
    for (CHeadReading& r : m_aReadings) r.nRest += n;
    m_bHeadSetAside = true;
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

void CAddressResolver::ReadFormerHead(const CHeader& header, const CImageFormerNames& names,
                                      int nStated) {
    m_aReadings.clear();
    if (names.Names().empty()) return;
    const std::string_view text = m_strCompare;
    const CFirstUnitFilter filter(text);
    if (nStated >= 0) {
        const std::size_t n = NameLengthAt(filter, text, header.m_aIndex1[nStated].m_strName);
        GatherFormer(names, text.substr(n), n, nStated, kPrefectureInFull, m_aReadings);
        return;
    }
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        if (pref.m_strName.size() < 4) continue;
        const std::string_view shortName =
            std::string_view(pref.m_strName).substr(0, pref.m_strName.size() - 2);
        const std::size_t n = NameLengthAt(filter, text, shortName);
        if (n == 0) continue;
        GatherFormer(names, text.substr(n), n, p, kPrefectureWithoutSuffix, m_aReadings);
    }
    GatherFormer(names, text, 0, -1, kNoPrefecture, m_aReadings);
    KeepStrongest(m_aReadings);
}
