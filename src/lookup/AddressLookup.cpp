/*
 * Turns a typed postal code into addresses, offices or readings, and a partly typed address into
 * the next list of choices. A code is normalised, loses its first hyphen and then takes the route
 * its form allows: seven digits can use the code index or the run codes, and other codes go
 * through the names in their prefix-table entry. Offices answer a code lookup when no area record
 * does. Town records are read from the store's m_details, so LoadDetails for the municipality has
 * to come first. The lookup object remembers which store its tables were taken from and fetches
 * them again when the store or its index changes.
 */
#include "lookup/AddressLookup.h"

#include <algorithm>
#include <unordered_set>

#include "dictionary/OfficeSection.h"
#include "dictionary/ReadingSection.h"
#include "lookup/CodeIndex.h"
#include "lookup/ImagePrefixTable.h"
#include "lookup/RunCodes.h"
#include "lookup/TypedPostCode.h"
#include "platform/Errors.h"
#include "platform/MbString.h"
#include "text/AddressCompare.h"
#include "text/Normalize.h"
#include "text/Words.h"

using namespace std::string_view_literals;

// The prefectures in the order a person picks them from, not the dictionary's order.
// clang-format off
const std::string_view kPrefectureList =
    "\x93\x8C\x8B\x9E\x93\x73,"  // 東京都,
    "\x90\x5F\x93\xDE\x90\xEC\x8C\xA7,"  // 神奈川県,
    "\x90\xE7\x97\x74\x8C\xA7,"  // 千葉県,
    "\x8D\xE9\x8B\xCA\x8C\xA7,"  // 埼玉県,
    "\x88\xEF\x8F\xE9\x8C\xA7,"  // 茨城県,
    "\x93\xC8\x96\xD8\x8C\xA7,"  // 栃木県,
    "\x8C\x51\x94\x6E\x8C\xA7,"  // 群馬県,
    "\x8E\x52\x97\x9C\x8C\xA7,"  // 山梨県,
    "\x90\xC3\x89\xAA\x8C\xA7,"  // 静岡県,
    "\x92\xB7\x96\xEC\x8C\xA7,"  // 長野県,
    "\x95\x9F\x93\x87\x8C\xA7,"  // 福島県,
    "\x90\x56\x8A\x83\x8C\xA7,"  // 新潟県,
    "\x8F\x48\x93\x63\x8C\xA7,"  // 秋田県,
    "\x8B\x7B\x8F\xE9\x8C\xA7,"  // 宮城県,
    "\x8A\xE2\x8E\xE8\x8C\xA7,"  // 岩手県,
    "\x8E\x52\x8C\x60\x8C\xA7,"  // 山形県,
    "\x90\xC2\x90\x58\x8C\xA7,"  // 青森県,
    "\x96\x6B\x8A\x43\x93\xB9,"  // 北海道,
    "\x95\x78\x8E\x52\x8C\xA7,"  // 富山県,
    "\x90\xCE\x90\xEC\x8C\xA7,"  // 石川県,
    "\x95\x9F\x88\xE4\x8C\xA7,"  // 福井県,
    "\x8A\xF2\x95\x8C\x8C\xA7,"  // 岐阜県,
    "\x88\xA4\x92\x6D\x8C\xA7,"  // 愛知県,
    "\x8E\x4F\x8F\x64\x8C\xA7,"  // 三重県,
    "\x8E\xA0\x89\xEA\x8C\xA7,"  // 滋賀県,
    "\x8B\x9E\x93\x73\x95\x7B,"  // 京都府,
    "\x93\xDE\x97\xC7\x8C\xA7,"  // 奈良県,
    "\x98\x61\x89\xCC\x8E\x52\x8C\xA7,"  // 和歌山県,
    "\x91\xE5\x8D\xE3\x95\x7B,"  // 大阪府,
    "\x95\xBA\x8C\xC9\x8C\xA7,"  // 兵庫県,
    "\x8D\x81\x90\xEC\x8C\xA7,"  // 香川県,
    "\x93\xBF\x93\x87\x8C\xA7,"  // 徳島県,
    "\x8D\x82\x92\x6D\x8C\xA7,"  // 高知県,
    "\x88\xA4\x95\x51\x8C\xA7,"  // 愛媛県,
    "\x89\xAA\x8E\x52\x8C\xA7,"  // 岡山県,
    "\x92\xB9\x8E\xE6\x8C\xA7,"  // 鳥取県,
    "\x93\x87\x8D\xAA\x8C\xA7,"  // 島根県,
    "\x8D\x4C\x93\x87\x8C\xA7,"  // 広島県,
    "\x8E\x52\x8C\xFB\x8C\xA7,"  // 山口県,
    "\x95\x9F\x89\xAA\x8C\xA7,"  // 福岡県,
    "\x91\xE5\x95\xAA\x8C\xA7,"  // 大分県,
    "\x92\xB7\x8D\xE8\x8C\xA7,"  // 長崎県,
    "\x8D\xB2\x89\xEA\x8C\xA7,"  // 佐賀県,
    "\x8C\x46\x96\x7B\x8C\xA7,"  // 熊本県,
    "\x8B\x7B\x8D\xE8\x8C\xA7,"  // 宮崎県,
    "\x8E\xAD\x8E\x99\x93\x87\x8C\xA7,"  // 鹿児島県,
    "\x89\xAB\x93\xEA\x8C\xA7";  // 沖縄県
// clang-format on

namespace {

// ERROR:郵便番号の指定が間違っています
constexpr std::string_view kBadCodeMessage =
    "ERROR:\x97X\x95\xD6\x94\xD4\x8D\x86\x82\xCC\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82"
    "\xC4\x82\xA2\x82\xDC\x82\xB7";
// ERROR:該当の住所が見つかりません
constexpr std::string_view kNotFoundMessage =
    "ERROR:\x8AY\x93\x96\x82\xCC\x8FZ\x8F\x8A\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82"
    "\xB9\x82\xF1";
constexpr std::string_view kNoteOpen = word::kOpenParen;
constexpr std::string_view kNoteClose = word::kCloseParen;

// The first prefecture of the index whose name stands at the beginning of `text`, or -1.
int FindPrefecture(const CHeader& header, std::string_view text) {
    for (int i = 0; i < kPrefectureCount; ++i) {
        const std::string& name = header.m_aIndex1[i].m_strName;
        // The text is cut to the name's byte length, so more may follow the name. A text shorter
        // than the name is passed whole, since substr from 0 is valid even for an empty view.
        if (MatchAddressName(text.substr(0, name.size()), name) != 0) return i;
    }
    return -1;
}

// The municipality entries of prefecture i, as [first, end) kept inside the index's arrays.
std::pair<int, int> MunicipalityRange(const CHeader& header, int i) {
    const CIndex1& p = header.m_aIndex1[i];
    const int first = p.m_wIndex2First;
    // The sum is taken in int, so two 16-bit values cannot wrap.
    const int end = first + p.m_wIndex2Count;
    // With first 3390 and count 20 the end 3410 is cut to 3400, which leaves ten entries. A first
    // beyond the end is not changed; the callers' loops and range tests then find nothing.
    return {first, end < kMunicipalityCapacity ? end : kMunicipalityCapacity};
}

// The first municipality of prefecture i whose index name begins with the listed `rest`, or -1.
int FindMunicipalityBeginningWith(const CHeader& header, int i, std::string_view rest) {
    const auto [first, end] = MunicipalityRange(header, i);
    for (int j = first; j < end; ++j) {
        const std::string& name = header.m_aIndex2[j].m_strName;
        // Here the index name is cut to the length of `rest`, the reverse of
        // FindMunicipalityAtStart, so a listed name may be shorter than the full one. When several
        // names share that beginning, the lowest index wins.
        if (MatchAddressName(std::string_view(name).substr(0, rest.size()), rest) != 0) return j;
    }
    return -1;
}

// The first municipality of prefecture i whose index name stands at the beginning of `text`, or -1.
int FindMunicipalityAtStart(const CHeader& header, int i, std::string_view text) {
    const auto [first, end] = MunicipalityRange(header, i);
    for (int j = first; j < end; ++j) {
        const std::string& name = header.m_aIndex2[j].m_strName;
        // The whole index name has to match, and what follows it in `text` is left for the caller
        // to judge. Index order decides between two names that both match.
        if (MatchAddressName(text.substr(0, name.size()), name) != 0) return j;
    }
    return -1;
}

// The code as typed, normalised (lookup/TypedPostCode.h), with its first "-" removed.
std::string WithoutFirstHyphen(const std::string& typed) {
    const std::string code = NormalizeTypedPostCode(typed);
    const std::size_t hyphen = MbFind(code, '-');
    if (hyphen == std::string::npos) return code;
    // One hyphen goes and later ones stay: normalised "100-0001" gives "1000001", while "1-2-3"
    // gives "12-3", which the length tests of the callers then turn away.
    return code.substr(0, hyphen) + code.substr(hyphen + 1);
}

// Where a record stands: its prefecture, its municipality entry and its place in the run.
struct CRecordPlace {
    int nPrefecture;
    int nMunicipality;
    // Counts from 0 within the municipality's run, as the readings in m_aTowns do, so
    // AddAreaReadings can use it directly as their index.
    int nRecord;
};

// Visits the records holding `code` in the municipality a prefix-table name lists, in file order,
// while visit(prefecture, municipality, record, place) answers true. False when a visit said stop.
template <typename Visit>
bool VisitListedName(CDictionaryStore& store, const CImagePrefixTable& table, std::string_view name,
                     const std::string& code, Visit&& visit) {
    const CHeader& header = store.Header();
    int i = -1, j = -1;
    // A listed name that the index does not hold answers true, meaning "go on": the entry's
    // remaining names may still lead to the code.
    if (!FindListedMunicipality(header, name, i, j)) return true;
    if (!table.MayHold(j, code)) return true;  // reading the run would find nothing
    // The load makes m_details hold this municipality's run, so k below is a position within the
    // run and not within the data file.
    const int count = store.LoadDetails(j);
    for (int k = 0; k < count; ++k) {
        const CDetail& detail = store.m_details[k];
        if (detail.m_strCode != code) continue;
        if (!visit(header.m_aIndex1[i].m_strName, header.m_aIndex2[j].m_strName, detail,
                   CRecordPlace{i, j, k}))
            return false;
    }
    return true;
}

int PrefectureOfEntry(const CHeader& header, int j);

// The same for a code of seven digits through the municipalities that the prefix table says hold
// it (the entry's names are those municipalities in index order, so the order is the same), with
// no name to look up.
template <typename Visit>
void VisitHolderRecords(CDictionaryStore& store, const CImagePrefixTable& table,
                        const CRunCodes& runCodes, const std::string& code, std::int32_t number,
                        Visit&& visit) {
    const CHeader& header = store.Header();
    // The entry number is not tested here. The caller must already have turned away codes for
    // which PrefixEntryNumber is negative, as FindAddressParts does before it chooses this route.
    const std::span<const std::uint64_t> keys = table.HolderKeys(PrefixEntryNumber(code));
    // The binary search needs the keys in ascending order. A key orders by code first and
    // municipality second, so the holders of one code lie side by side, from HolderKey(number, 0)
    // up to but not including HolderKey(number + 1, 0).
    auto it = std::lower_bound(keys.begin(), keys.end(), HolderKey(number, 0));
    for (; it != keys.end() && *it < HolderKey(number + 1, 0); ++it) {
        // What a key exceeds the code's first key by is the municipality's index: the key
        // HolderKey(number, 0) + 12 stands for entry 12.
        const int j = static_cast<int>(*it - HolderKey(number, 0));
        const int i = PrefectureOfEntry(header, j);
        // An entry outside every prefecture's range has no prefecture name to serve, so it is
        // passed over and the search goes on.
        if (i < 0) continue;
        // The run codes give the positions of the matching records before anything is loaded, so a
        // run without a match costs no LoadDetails, and one with a match needs no scan.
        const std::span<const std::uint64_t> found = runCodes.Find(j, number);
        if (found.empty()) continue;
        store.LoadDetails(j);
        for (const std::uint64_t key : found) {
            const int k = CRunCodes::RecordOf(key);
            if (!visit(header.m_aIndex1[i].m_strName, header.m_aIndex2[j].m_strName,
                       store.m_details[k], CRecordPlace{i, j, k}))
                return;
        }
    }
}

// Visits the records holding a 7-byte code through every name its prefix-table entry lists.
template <typename Visit>
void VisitCodeRecords(CDictionaryStore& store, const CImagePrefixTable& table,
                      const std::string& code, Visit&& visit) {
    const int n = PrefixEntryNumber(code);
    if (n < 0) return;
    ForEachListedName(table.Entry(n), [&](std::string_view name) {
        // The visitor's answer is handed on to the walk over the names, so that a stop inside one
        // municipality also ends the search through the names after it.
        return VisitListedName(store, table, name, code, visit);
    });
}

// Appends GetAddress's answer from one record found through prefecture and municipality names.
void AppendAddress(std::string& out, const std::string& prefecture, const std::string& municipality,
                   const CDetail& detail) {
    // ComposeAddress calls this function and CodeIndexFor gives it to the code index, so both
    // routes of GetAddress spell an address in the same way. A change to the format here reaches
    // both.
    out.append(prefecture).append(municipality).append(detail.m_strTown);
    if (!detail.m_strNote.empty()) {
        out.append(kNoteOpen).append(detail.m_strNote).append(kNoteClose);
    }
}

std::string ComposeAddress(const std::string& prefecture, const std::string& municipality,
                           const CDetail& detail) {
    std::string result;
    // The 4 leaves room for the two brackets around a note. The sum is no more than a reservation:
    // if it were too small, the string would grow by itself.
    result.reserve(prefecture.size() + municipality.size() + detail.m_strTown.size() +
                   (detail.m_strNote.empty() ? 0 : detail.m_strNote.size() + 4));
    AppendAddress(result, prefecture, municipality, detail);
    return result;
}

std::string JoinMunicipalities(const CHeader& header, int i) {
    std::string list;
    const auto [first, end] = MunicipalityRange(header, i);
    for (int j = first; j < end; ++j) {
        // The test is on the position and not on the list being empty, so an unnamed first entry
        // still gets its separator and each entry keeps its place in the list. An empty range
        // gives "".
        if (j > first) list += ',';
        list += header.m_aIndex2[j].m_strName;
    }
    return list;
}

// The distinct non-empty town names of the first `count` loaded records, in order of first
// occurrence.
std::string JoinDistinctTowns(const CDictionaryStore& store, int count) {
    // The set holds views of the strings in m_details and no copies. Nothing in the loop may load
    // another run, or the views would refer to text that is gone.
    std::unordered_set<std::string_view> seen;
    std::string list;
    for (int k = 0; k < count; ++k) {
        const std::string& town = store.m_details[k].m_strTown;
        // An empty name is tested before it can enter the set. Towns "A", "", "B", "A" give "A,B".
        if (town.empty() || !seen.insert(town).second) continue;
        if (!list.empty()) list += ',';
        list += town;
    }
    return list;
}

// The prefecture whose range holds municipality entry j, or -1.
int PrefectureOfEntry(const CHeader& header, int j) {
    for (int i = 0; i < kPrefectureCount; ++i) {
        const auto [first, end] = MunicipalityRange(header, i);
        // Because MunicipalityRange cuts its end at the capacity, a match also proves that j is a
        // valid index into m_aIndex2. Callers rely on this and test for -1 before they use j
        // there.
        if (j >= first && j < end) return i;
    }
    return -1;
}

// The address of the first office with `code`, or "" when no office holds it.
std::string OfficeAddress(const CDictionaryStore& store, const std::string& code) {
    const COfficeTable* table = OfficeTableOf(store);
    if (!table) return {};
    const std::vector<const COffice*> offices = table->Find(code);
    if (offices.empty()) return {};
    const COffice& office = *offices.front();
    const CHeader& header = store.Header();
    const int i = PrefectureOfEntry(header, office.m_wMunicipality);
    // This test has to come before the entry is read below: the office's municipality number comes
    // from stored data, and a number outside every range would index past the array.
    if (i < 0) return {};
    return header.m_aIndex1[i].m_strName + header.m_aIndex2[office.m_wMunicipality].m_strName +
           office.m_strTown + office.m_strRest;
}

CAddressParts AreaParts(const std::string& prefecture, const std::string& municipality,
                        const CDetail& detail) {
    // The readings stay empty here. AddAreaReadings fills them in later, and just for the records
    // that are kept.
    CAddressParts parts;
    parts.m_strPrefecture = prefecture;
    parts.m_strMunicipality = municipality;
    parts.m_strTown = detail.m_strTown;
    parts.m_strNote = detail.m_strNote;
    return parts;
}

// Whether two records spell one address (of two readings of it, the first is served).
bool SameAddress(const CAddressParts& a, const CAddressParts& b) {
    // Readings take no part in the comparison, so it can run before they are filled in, and two
    // records that differ in nothing but their reading count as one address.
    return a.m_strTown == b.m_strTown && a.m_strNote == b.m_strNote &&
           a.m_strMunicipality == b.m_strMunicipality && a.m_strPrefecture == b.m_strPrefecture;
}

// The readings of the store's image, or null when it keeps none (or none is open).
const CReadingTable* ReadingTableOf(const CDictionaryStore& store) {
    const CDictionaryImage* image = store.Image();
    if (!image) return nullptr;
    const CReadingTable& table = image->Derived<CReadingTable>(
        [image] { return std::make_shared<const CReadingTable>(image); });
    // A table without readings is reported as null, so callers have one test for "no readings"
    // whatever the cause. The address of the table leaves this function, so the table has to
    // outlive the call.
    return table.HasReadings() ? &table : nullptr;
}

// A stored reading as served: full-width katakana.
std::string ServedReading(const std::string& stored) {
    // The copy is what gets normalised; the table's own string serves later lookups and stays as
    // stored.
    std::string kana = stored;
    return NormalizeAddressText(kana);
}

// The prefecture's and municipality's readings into `parts`; the run's readings, or null.
const CRunReadings* AddPlaceReadings(const CReadingTable* table, int i, int j,
                                     CAddressParts& parts) {
    // Without a table `parts` is left untouched and its kana fields stay empty. With one, the
    // result is never null, which ResolvedAddressKana depends on when it reads m_aTowns.
    if (!table) return nullptr;
    const CRunReadings& run = table->Run(j);
    parts.m_strPrefectureKana = ServedReading(table->Prefecture(i));
    parts.m_strMunicipalityKana = ServedReading(run.m_strMunicipality);
    return &run;
}

// The readings of the record at `place` into `parts`.
void AddAreaReadings(const CReadingTable* table, const CRecordPlace& place, CAddressParts& parts) {
    const CRunReadings* run =
        AddPlaceReadings(table, place.nPrefecture, place.nMunicipality, parts);
    // The readings of a run can be fewer than its records. A record past their end keeps an empty
    // town reading, while its prefecture and municipality readings are still set.
    if (run && place.nRecord < static_cast<int>(run->m_aTowns.size())) {
        parts.m_strTownKana = ServedReading(run->m_aTowns[place.nRecord]);
    }
}

}  // namespace

const COfficeTable* OfficeTableOf(const CDictionaryStore& store) {
    const CDictionaryImage* image = store.Image();
    if (!image) return nullptr;
    const COfficeTable& table = image->Derived<COfficeTable>(
        [image] { return std::make_shared<const COfficeTable>(image); });
    // An image without offices gives null just as a missing image does.
    return table.HasOffices() ? &table : nullptr;
}

std::vector<COfficeAddress> FindOffices(const CDictionaryStore& store,
                                        const std::string& szPostCode) {
    std::vector<COfficeAddress> found;
    const COfficeTable* table = OfficeTableOf(store);
    if (!table) return found;
    const CHeader& header = store.Header();
    // The code is normalised here as well, so callers may pass it as typed or with the hyphen
    // already removed.
    for (const COffice* office : table->Find(WithoutFirstHyphen(szPostCode))) {
        const int i = PrefectureOfEntry(header, office->m_wMunicipality);
        if (i < 0) continue;
        // The result carries a pointer to the table's office and not a copy of it, so it is of use
        // only while that table exists.
        found.push_back({header.m_aIndex1[i].m_strName,
                         header.m_aIndex2[office->m_wMunicipality].m_strName, office});
    }
    return found;
}

namespace {

CAddressParts OfficeParts(const CDictionaryStore& store, const CReadingTable* readings,
                          const COfficeAddress& found) {
    const COffice& office = *found.m_pOffice;
    CAddressParts parts;
    parts.m_strPrefecture = found.m_strPrefecture;
    parts.m_strMunicipality = found.m_strMunicipality;
    parts.m_strTown = office.m_strTown;
    parts.m_kind = office.m_kind == EOfficeKind::poBox ? EAddressKind::poBox : EAddressKind::office;
    parts.m_strRest = office.m_strRest;
    parts.m_strOffice = office.m_strName;
    parts.m_strOfficeKana = OfficeReading(office);
    const CHeader& header = store.Header();
    const int j = office.m_wMunicipality;
    const int i = PrefectureOfEntry(header, j);
    const CRunReadings* run = i < 0 ? nullptr : AddPlaceReadings(readings, i, j, parts);
    // Past this point `run` is set, which means that the readings came from an open image, so the
    // image used below is not null.
    if (!run || office.m_strTown.empty()) return parts;
    // The town's reading from the area record of the municipality that names the same town.
    const std::span<const CDetail> records = store.Image()->Run(j);
    // Both lengths bound the loop because records and readings are matched by position. The first
    // record with the office's town supplies the reading; when none has it, the town's reading
    // stays empty and the other parts are still returned.
    for (std::size_t k = 0; k < records.size() && k < run->m_aTowns.size(); ++k) {
        if (records[k].m_strTown == office.m_strTown) {
            parts.m_strTownKana = ServedReading(run->m_aTowns[k]);
            break;
        }
    }
    return parts;
}

}  // namespace

std::string OfficeReading(const COffice& office) {
    std::string kana = office.m_strKana;
    return NormalizeAddressText(kana);
}

const char* AddressKindName(EAddressKind kind) {
    switch (kind) {
        case EAddressKind::office:
            return "office";
        case EAddressKind::poBox:
            return "po-box";
        // The area kind leaves the switch for the final return, which also answers for a value
        // outside the enumeration. As there is no default label, compilers can warn when a new
        // kind is not handled here.
        case EAddressKind::area:
            break;
    }
    return "area";
}

bool FindListedMunicipality(const CHeader& header, std::string_view name, int& prefecture,
                            int& municipality) {
    // The outputs are written even on failure: `prefecture` becomes -1 when nothing matches and
    // `municipality` is then not touched. Both can be used as indexes only after a true result.
    prefecture = FindPrefecture(header, name);
    if (prefecture < 0) return false;
    // The length is in bytes of code page 932: 東京都 takes 6, so what follows it begins at byte 6.
    // The min below keeps the start within the name, since substr throws when it lies past the
    // end.
    const std::size_t length = header.m_aIndex1[prefecture].m_strName.size();
    municipality = FindMunicipalityBeginningWith(header, prefecture,
                                                 name.substr(std::min(length, name.size())));
    return municipality >= 0;
}

std::string CAddressLookup::GetAddress(CDictionaryStore& store, const std::string& szPostCode) {
    const std::string code = WithoutFirstHyphen(szPostCode);
    // Only the length decides between the two messages. "123-456" leaves six characters and is a
    // bad code, while seven characters without a prefix entry are reported as not found.
    if (code.size() != 7) return std::string(kBadCodeMessage);
    if (PrefixEntryNumber(code) < 0) return std::string(kNotFoundMessage);
    const std::int32_t number = AllDigitCode(code);
    // A negative number means that the code is not made of digits alone. The code index is
    // searched by number, so such a code goes straight to the walk over the listed names.
    if (number >= 0) {
        const CCodeIndex* index = CodeIndexFor(store);
        std::string_view answer;
        // A missing index counts as "not indexed", which falls through to the slower search below
        // instead of reporting that nothing was found.
        const CCodeIndex::EFound found =
            index ? index->Find(number, answer) : CCodeIndex::kNotIndexed;
        if (found == CCodeIndex::kFound) return std::string(answer);
        // This answer settles the matter for the area records, so their runs are not searched
        // again and only the offices are left to ask.
        if (found == CCodeIndex::kNotFound) {
            std::string office = OfficeAddress(store, code);
            return office.empty() ? std::string(kNotFoundMessage) : office;
        }
    }
    std::string address;
    VisitCodeRecords(store, PrefixTableFor(store), code,
                     [&](const std::string& prefecture, const std::string& municipality,
                         const CDetail& detail, const CRecordPlace&) {
                         address = ComposeAddress(prefecture, municipality, detail);
                         // Returning false after the first record ends the search, so the record
                         // that comes first in name order and then in run order is the one served.
                         return false;
                     });
    if (address.empty()) address = OfficeAddress(store, code);
    return address.empty() ? std::string(kNotFoundMessage) : address;
}

std::vector<CAddressParts> CAddressLookup::FindAddressParts(CDictionaryStore& store,
                                                            const std::string& szPostCode) {
    std::vector<CAddressParts> found;
    const std::string code = WithoutFirstHyphen(szPostCode);
    // A malformed code and an unknown one both give an empty list here; callers that need to tell
    // them apart must look at the code themselves.
    if (code.size() != 7 || PrefixEntryNumber(code) < 0) return found;
    const CReadingTable* readings = ReadingsFor(store);
    const auto visit = [&](const std::string& prefecture, const std::string& municipality,
                           const CDetail& detail, const CRecordPlace& place) {
        CAddressParts parts = AreaParts(prefecture, municipality, detail);
        // Each record is compared with all those kept so far, which stays cheap because the list
        // never grows past kMaxAddressParts. Readings are looked up only after a record has proved
        // new.
        if (std::none_of(found.begin(), found.end(),
                         [&](const auto& seen) { return SameAddress(seen, parts); })) {
            AddAreaReadings(readings, place, parts);
            found.push_back(std::move(parts));
        }
        // The visit answers false once the list is full, which stops the search. A duplicate adds
        // nothing, so it lets the search continue.
        return found.size() < kMaxAddressParts;
    };
    const std::int32_t number = AllDigitCode(code);
    if (number >= 0) {
        // The prefix entry was checked above and the number is not negative, as this route
        // requires. It visits in the same order as the other one, so the same spelling of a
        // repeated address is kept.
        VisitHolderRecords(store, PrefixTableFor(store), RunCodesFor(store), code, number, visit);
    } else {
        VisitCodeRecords(store, PrefixTableFor(store), code, visit);
    }
    // One area address is enough to leave the offices out, so a result never mixes the two kinds.
    if (!found.empty()) return found;
    for (const COfficeAddress& office : FindOffices(store, code)) {
        found.push_back(OfficeParts(store, readings, office));
        // The list was empty before this loop and grows by one each time, so testing for equality
        // cannot miss the limit.
        if (found.size() == kMaxAddressParts) break;
    }
    return found;
}

std::string CAddressLookup::GetAddressKana(CDictionaryStore& store, const std::string& szPostCode) {
    const std::vector<CAddressParts> all = FindAddressParts(store, szPostCode);
    if (all.empty()) return {};
    const CAddressParts& first = all.front();
    // Parts without a reading are empty and add nothing, so a dictionary without readings gives
    // "". For a code found through an office, the result covers its place but not the office's own
    // reading or m_strRest.
    return first.m_strPrefectureKana + first.m_strMunicipalityKana + first.m_strTownKana;
}

std::string CAddressLookup::ResolvedAddressKana(CDictionaryStore& store,
                                                const std::string& szAddress1,
                                                const std::string& code, std::string_view town) {
    const CReadingTable* readings = ReadingsFor(store);
    if (!readings || szAddress1.empty()) return {};
    const CHeader& header = store.Header();
    const int i = FindPrefecture(header, szAddress1);
    if (i < 0) return {};
    const std::size_t length = header.m_aIndex1[i].m_strName.size();
    const std::string_view rest = std::string_view(szAddress1).substr(length);
    const int j = rest.empty() ? -1 : FindMunicipalityAtStart(header, i, rest);
    CAddressParts parts;
    // When no municipality follows the prefecture, or the index does not know it, the prefecture's
    // reading alone is the answer.
    if (j < 0) return ServedReading(readings->Prefecture(i));
    const CRunReadings* run = AddPlaceReadings(readings, i, j, parts);
    const std::string wanted = WithoutFirstHyphen(code);
    // A code of any other length sets the count to 0: no run is loaded, the loop is skipped, and
    // the answer ends with the municipality.
    const int count = wanted.size() == 7 ? store.LoadDetails(j) : 0;
    int chosen = -1;
    // Bounding k by m_aTowns as well means that a chosen record has a reading at the same
    // position, so the lookup after the loop needs no test of its own.
    for (int k = 0; k < count && k < static_cast<int>(run->m_aTowns.size()); ++k) {
        const CDetail& detail = store.m_details[k];
        if (detail.m_strCode != wanted) continue;
        const bool named = !town.empty() && detail.m_strTown.size() == town.size() &&
                           MatchAddressName(town, detail.m_strTown) != 0;
        // The first record with the code is a fallback, and one whose town is the given town
        // replaces it. If records 4 and 9 hold the code and 9 has the town, `chosen` goes from 4
        // to 9; with an empty town it stays 4.
        if (chosen < 0 || named) chosen = k;
        if (named) break;
    }
    if (chosen >= 0) parts.m_strTownKana = ServedReading(run->m_aTowns[chosen]);
    return parts.m_strPrefectureKana + parts.m_strMunicipalityKana + parts.m_strTownKana;
}

std::string CAddressLookup::AddressChoice(CDictionaryStore& store, const std::string& szAddress) {
    if (szAddress.empty()) return std::string(kPrefectureList);
    const CHeader& header = store.Header();
    const int i = FindPrefecture(header, szAddress);
    if (i < 0) return {};
    const std::string_view rest = std::string_view(szAddress).substr(
        std::min(header.m_aIndex1[i].m_strName.size(), szAddress.size()));
    // Text that ends with the prefecture asks for its municipalities. Anything after it has to
    // begin with a municipality's name, or the answer is "".
    if (rest.empty()) return JoinMunicipalities(header, i);
    const int j = FindMunicipalityAtStart(header, i, rest);
    if (j < 0) return {};
    if (rest.size() > header.m_aIndex2[j].m_strName.size()) return {};  // text after it
    // The argument is evaluated before the call begins, so m_details already holds this
    // municipality's run when JoinDistinctTowns reads it through the same store.
    return JoinDistinctTowns(store, store.LoadDetails(j));
}

std::string CAddressLookup::PrefixTable(CDictionaryStore& store, int n) {
    // A number outside the table gives "" without fetching it. Otherwise the caller receives its
    // own copy of the entry, which does not depend on the table's lifetime.
    return n >= 0 && n < kPrefixEntryCount ? std::string(PrefixTableFor(store).Entry(n))
                                           : std::string();
}

const CImagePrefixTable& CAddressLookup::PrefixTableFor(CDictionaryStore& store) {
    // The store's address alone is not enough, because one store can hold different indexes over
    // time; the generation tells them apart.
    if (m_pPrefixTable && m_pPrefixTableStore == &store &&
        m_dwPrefixTableGeneration == store.m_dwIndexGeneration) {
        return *m_pPrefixTable;
    }
    // With no image there are no records: an empty table gives the same answers.
    static const CImagePrefixTable kNoPrefixTable(nullptr);
    const CDictionaryImage* image = store.Image();
    // The table is obtained before the store and generation are noted. If building it throws, all
    // three members still describe the earlier table together.
    m_pPrefixTable = image ? &image->Derived<CImagePrefixTable>([image] {
        return std::make_shared<const CImagePrefixTable>(image);
    })
                           : &kNoPrefixTable;
    m_pPrefixTableStore = &store;
    m_dwPrefixTableGeneration = store.m_dwIndexGeneration;
    return *m_pPrefixTable;
}

bool CAddressLookup::PrefixTableWasStored() const {
    // Tells about the table fetched last and fetches none itself, so the answer is false until
    // PrefixTableFor has run.
    return m_pPrefixTable && m_pPrefixTable->IsStored();
}

const CReadingTable* CAddressLookup::ReadingsFor(const CDictionaryStore& store) {
    // IsFor decides and not the pointer, because null is a proper answer to remember: it means
    // that this store has no readings.
    if (m_readings.IsFor(store)) return m_readings.pTable;
    m_readings.Take(store, ReadingTableOf(store));
    return m_readings.pTable;
}

const CRunCodes& CAddressLookup::RunCodesFor(const CDictionaryStore& store) {
    if (!m_runCodes.IsFor(store)) {
        // With no image this empty table stands in, so pTable has something to point to and the
        // function can return a reference.
        static const CRunCodes kNoRuns(nullptr);
        const CDictionaryImage* image = store.Image();
        m_runCodes.Take(store, image ? &image->Derived<CRunCodes>([image] {
            return std::make_shared<const CRunCodes>(image);
        })
                                     : &kNoRuns);
    }
    return *m_runCodes.pTable;
}

const CCodeIndex* CAddressLookup::CodeIndexFor(CDictionaryStore& store) {
    // A null index is remembered too, so the test looks at the store and generation and not at
    // m_pCodeIndex. GetAddress takes null as "not indexed".
    if (m_pCodeIndexStore == &store && m_dwCodeIndexGeneration == store.m_dwIndexGeneration) {
        return m_pCodeIndex;
    }
    const CDictionaryImage* image = store.Image();
    // The index is built from the prefix table, so that table has to be brought up to date for
    // this store first.
    const CImagePrefixTable& table = PrefixTableFor(store);
    m_pCodeIndex = image ? &image->Derived<CCodeIndex>([image, &table] {
        return std::make_shared<const CCodeIndex>(*image, table, AppendAddress);
    })
                         : nullptr;
    m_pCodeIndexStore = &store;
    m_dwCodeIndexGeneration = store.m_dwIndexGeneration;
    return m_pCodeIndex;
}
