#include "builder/DictionaryBuilder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "builder/ChangeList.h"
#include "builder/KenAllSource.h"
#include "dictionary/EditionSection.h"
#include "dictionary/OfficeSection.h"
#include "dictionary/PrefixTable.h"
#include "dictionary/ReadingSection.h"
#include "dictionary/Records.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/MbString.h"
#include "text/Normalize.h"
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

// The order of a municipality's records: its catch-all, its other empty-town records, its towns.
enum RecordRank { kRankCatchAll = 0, kRankOtherEmpty = 1, kRankNamed = 2 };

struct CTownRecord {
    CDetail m_detail;
    std::string m_strKana;  // the town name's reading (dictionary/ReadingSection.h)
    RecordRank m_rank = kRankNamed;
    long m_nLine = 0;
};

struct CMunicipality {
    std::string m_strLocalCode;
    std::string m_strName;
    std::string m_strKana;
    long m_nLine = 0;  // where it first appears
    std::vector<CTownRecord> m_records;
};

struct CPrefecture {
    std::string m_strName;
    std::string m_strKana;
    long m_nLine = 0;
    std::map<std::string, CMunicipality> m_municipalities;  // by local-government code
};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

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

void CheckStringFits(const std::string& s, long line) {
    if (s.size() > kMaxStringBytes)
        throw CBuildError(line, "a text is longer than the format holds");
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

// The named towns of one municipality in file order, except that a town whose name begins with
// another town's name comes before it: the walk takes the first town name that begins the address,
// so 「平岡」 in front would take every address of 「平岡三条」. A stable topological order: of the
// records whose longer-named towns are all placed, the earliest in the file goes next.
std::vector<std::size_t> OrderNamedTowns(const std::vector<const CTownRecord*>& towns,
                                         long& movedAhead) {
    const std::size_t n = towns.size();
    std::vector<std::vector<std::size_t>> shorterOf(n);  // i -> the towns whose names begin i's
    std::vector<int> longerCount(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& longer = towns[i]->m_detail.m_strTown;
        bool behindShorter = false;
        for (std::size_t k = 0; k < n; ++k) {
            const std::string& shorter = towns[k]->m_detail.m_strTown;
            if (shorter.size() < longer.size() && StartsWith(longer, shorter)) {
                shorterOf[i].push_back(k);
                ++longerCount[k];
                behindShorter = behindShorter || k < i;
            }
        }
        if (behindShorter) ++movedAhead;
    }
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (longerCount[i] == 0) ready.push(i);
    }
    std::vector<std::size_t> order;
    order.reserve(n);
    while (!ready.empty()) {
        const std::size_t i = ready.top();
        ready.pop();
        order.push_back(i);
        for (std::size_t k : shorterOf[i]) {
            if (--longerCount[k] == 0) ready.push(k);
        }
    }
    return order;  // complete: "is a proper prefix of" has no cycles
}

std::vector<const CTownRecord*> OrderMunicipalityRecords(const CMunicipality& municipality,
                                                         long& movedAhead) {
    std::vector<const CTownRecord*> run;
    run.reserve(municipality.m_records.size());
    for (RecordRank rank : {kRankCatchAll, kRankOtherEmpty}) {
        for (const CTownRecord& r : municipality.m_records) {
            if (r.m_rank == rank) run.push_back(&r);
        }
    }
    std::vector<const CTownRecord*> towns;
    for (const CTownRecord& r : municipality.m_records) {
        if (r.m_rank == kRankNamed) towns.push_back(&r);
    }
    for (std::size_t i : OrderNamedTowns(towns, movedAhead)) run.push_back(towns[i]);
    return run;
}

// Everything read from the source, grouped; the capacity checks name the line that breaks them.
class CSourceGroups {
public:
    void Add(const CKenAllRecord& source, CTownRecord record) {
        const std::string prefectureCode = source.m_strLocalCode.substr(0, 2);
        auto [p, newPrefecture] = m_prefectures.try_emplace(prefectureCode);
        if (newPrefecture) {
            if (m_prefectures.size() > static_cast<std::size_t>(kPrefectureCount)) {
                throw CBuildError(source.m_nLine,
                                  "more than " + std::to_string(kPrefectureCount) + " prefectures");
            }
            p->second.m_strName = source.m_strPrefecture;
            p->second.m_strKana = source.m_strPrefectureKana;
            p->second.m_nLine = source.m_nLine;
        } else if (p->second.m_strName != source.m_strPrefecture) {
            throw CBuildError(source.m_nLine, "prefecture code " + prefectureCode +
                                                  " has another name on line " +
                                                  std::to_string(p->second.m_nLine));
        }
        auto [m, newMunicipality] = p->second.m_municipalities.try_emplace(source.m_strLocalCode);
        if (newMunicipality) {
            if (++m_nMunicipalities > kMunicipalityCapacity) {
                throw CBuildError(
                    source.m_nLine,
                    "more than " + std::to_string(kMunicipalityCapacity) + " municipalities");
            }
            m->second.m_strLocalCode = source.m_strLocalCode;
            m->second.m_strName = source.m_strMunicipality;
            m->second.m_strKana = source.m_strMunicipalityKana;
            m->second.m_nLine = source.m_nLine;
            CheckStringFits(source.m_strPrefecture, source.m_nLine);
            CheckStringFits(source.m_strMunicipality, source.m_nLine);
        } else if (m->second.m_strName != source.m_strMunicipality) {
            throw CBuildError(source.m_nLine, "municipality code " + source.m_strLocalCode +
                                                  " has another name on line " +
                                                  std::to_string(m->second.m_nLine));
        }
        if (m->second.m_records.size() >= static_cast<std::size_t>(kDetailCapacity)) {
            throw CBuildError(source.m_nLine, "more than " + std::to_string(kDetailCapacity) +
                                                  " records in one municipality");
        }
        m->second.m_records.push_back(std::move(record));
    }

    // By prefecture code, then municipality code.
    const std::map<std::string, CPrefecture>& Prefectures() const { return m_prefectures; }
    int MunicipalityCount() const { return m_nMunicipalities; }

private:
    std::map<std::string, CPrefecture> m_prefectures;
    int m_nMunicipalities = 0;
};

// The sources read: the area records grouped, and the offices as their lines say.
struct CSources {
    CSourceGroups groups;
    std::vector<COfficeRow> offices;
};

void ReadAreaRecords(const BuildOptions& options, const std::string& path,
                     const CSourceText& source, CSourceGroups& groups, BuildReport& report) {
    report.m_strAreaSource = path;
    report.m_strAreaEdition = source.m_strEdition;
    report.m_strEntry = source.m_strEntry;
    report.m_bUtf8 = source.m_bUtf8;
    CKenAllReader reader(source.m_strText);
    CKenAllRecord record;
    const double total = static_cast<double>(std::max<std::size_t>(source.m_strText.size(), 1));
    while (reader.Next(record)) {
        ++report.m_nRecords;
        if (record.m_nLineCount > 1) {
            ++report.m_nMergedRecords;
            report.m_nMergedLines += record.m_nLineCount;
        }
        groups.Add(record, MakeTownRecord(record, report));
        if (options.m_fnProgress && report.m_nRecords % 4096 == 0) {
            options.m_fnProgress(0.8 * static_cast<double>(reader.BytesRead()) / total);
        }
    }
    report.m_nLines = reader.LinesRead();
    if (report.m_nRecords == 0) throw CBuildError(0, path + " holds no records");
}

void ReadOfficeRows(const std::string& path, const CSourceText& source,
                    std::vector<COfficeRow>& offices, BuildReport& report) {
    report.m_strOfficeSource = path;
    report.m_strOfficeEntry = source.m_strEntry;
    report.m_strOfficeEdition = source.m_strEdition;
    COfficeReader reader(source.m_strText);
    COfficeRow row;
    while (reader.Next(row)) offices.push_back(std::move(row));
    if (offices.empty()) throw CBuildError(0, path + " holds no offices");
}

// How the edition names a source: its file name, and the zip member read after a "/".
std::string SourceName(const std::string& path, const std::string& entry) {
    const std::string name = std::filesystem::path(path).filename().string();
    return entry.empty() ? name : name + "/" + entry;
}

// A source's errors name it when the build reads two.
[[noreturn]] void RethrowNaming(const std::string& path, const CBuildError& e) {
    throw CBuildError(0, path + ": " + e.what());
}

void ReadSources(const BuildOptions& options, CSources& sources, BuildReport& report) {
    std::vector<std::string> paths = {options.m_strSource};
    if (!options.m_strSecondSource.empty()) paths.push_back(options.m_strSecondSource);
    long areaDay = 0, officeDay = 0;
    for (const std::string& path : paths) {
        try {
            const CSourceText source = ReadSourceText(path);
            if (DetectSourceKind(source.m_strText) == ESourceKind::kenAll) {
                if (!report.m_strAreaSource.empty()) {
                    throw CBuildError(0, "both sources are area files (KEN_ALL)");
                }
                ReadAreaRecords(options, path, source, sources.groups, report);
                areaDay = source.m_nEditionDay;
            } else {
                if (!report.m_strOfficeSource.empty()) {
                    throw CBuildError(0, "both sources are office files (JIGYOSYO)");
                }
                ReadOfficeRows(path, source, sources.offices, report);
                officeDay = source.m_nEditionDay;
            }
        } catch (const CBuildError& e) {
            if (paths.size() == 1) throw;
            RethrowNaming(path, e);
        }
    }
    if (report.m_strAreaSource.empty()) {
        throw CBuildError(0,
                          "no area file (KEN_ALL) given; the office file alone makes no "
                          "dictionary");
    }
    if (!report.m_strOfficeSource.empty() && std::labs(areaDay - officeDay) > kMaxEditionGapDays) {
        throw CBuildError(0, "the editions are " + std::to_string(std::labs(areaDay - officeDay)) +
                                 " days apart (" + report.m_strAreaSource + " of " +
                                 report.m_strAreaEdition + ", " + report.m_strOfficeSource +
                                 " of " + report.m_strOfficeEdition +
                                 "); download both files of one month");
    }
}

// The offices as the dictionary stores them, each with its municipality's index entry; a code
// that the area records hold, or a municipality they lack, is an error naming the office's line.
std::vector<COffice> MakeOffices(const std::vector<COfficeRow>& rows,
                                 const std::map<std::string, std::uint16_t>& entryOf,
                                 const std::map<std::string, long>& areaCodeLines,
                                 const CSourceGroups& groups, const std::string& path,
                                 BuildReport& report) {
    std::vector<COffice> offices;
    offices.reserve(rows.size());
    for (const COfficeRow& row : rows) {
        const auto fail = [&](const std::string& what) {
            throw CBuildError(0, path + ": " + CBuildError(row.m_nLine, what).what());
        };
        if (const auto area = areaCodeLines.find(row.m_strCode); area != areaCodeLines.end()) {
            fail("the code " + row.m_strCode + " is also an area code (line " +
                 std::to_string(area->second) + " of " + report.m_strAreaSource + ")");
        }
        const auto entry = entryOf.find(row.m_strLocalCode);
        if (entry == entryOf.end()) {
            fail("the municipality code " + row.m_strLocalCode + " is not in the area file");
        }
        const CPrefecture& prefecture = groups.Prefectures().at(row.m_strLocalCode.substr(0, 2));
        const CMunicipality& municipality = prefecture.m_municipalities.at(row.m_strLocalCode);
        if (prefecture.m_strName != row.m_strPrefecture ||
            municipality.m_strName != row.m_strMunicipality) {
            fail("the municipality code " + row.m_strLocalCode +
                 " has another name in the area file (line " +
                 std::to_string(municipality.m_nLine) + ")");
        }
        COffice& office = offices.emplace_back();
        office.m_strCode = row.m_strCode;
        office.m_kind = row.m_nKind == 1 ? EOfficeKind::poBox : EOfficeKind::largeOffice;
        office.m_wMunicipality = entry->second;
        office.m_strTown = row.m_strTown;
        office.m_strRest = row.m_strRest;
        office.m_strName = row.m_strName;
        office.m_strKana = row.m_strKana;  // half-width, as the file writes it
        if (office.m_kind == EOfficeKind::poBox) ++report.m_nPoBoxes;
    }
    report.m_nOffices = static_cast<long>(offices.size());
    return offices;
}

// Temporary files beside the targets, removed unless renamed into place.
class CPendingFile {
public:
    explicit CPendingFile(std::string target)
        : m_strTarget(std::move(target)),
          m_strTemp(m_strTarget + ".part-" + std::to_string(::getpid())) {}
    ~CPendingFile() {
        if (!m_bCommitted) {
            std::error_code ec;
            std::filesystem::remove(m_strTemp, ec);
        }
    }
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    void Open(CFile& file) const {
        // CFile takes code page 932 paths; the builder's own are the file system's.
        if (!file.OpenForWrite(Utf8ToCp932(m_strTemp))) {
            throw CBuildError(0, "cannot write " + m_strTemp);
        }
    }
    void Commit() {
        std::error_code ec;
        std::filesystem::rename(m_strTemp, m_strTarget, ec);
        if (ec) throw CBuildError(0, "cannot rename " + m_strTemp + ": " + ec.message());
        m_bCommitted = true;
    }
    const std::string& Target() const { return m_strTarget; }

private:
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bCommitted = false;
};

// A reader of the dictionary holds an advisory read lock on its files; do not replace them then.
// A target that is not a file would fail its rename after the other file was replaced.
void CheckNotInUse(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw CBuildError(0,
                          path + " is not a file");  // checked before writing: renames can't fail
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    if (locked) {
        throw CBuildError(0, path + " is open in another program (process " +
                                 std::to_string(lock.l_pid) + "); close it and build again");
    }
}

// The former-names section for the finished index, or "" without a change list.
std::string FormerNamesSection(const CHeader& header, const std::vector<CChangeRow>& changes,
                               BuildReport& report) {
    if (changes.empty()) return {};
    CFormerNamesReport former;
    const std::vector<CFormerName> names = ResolveFormerNames(header, changes, former);
    report.m_nChangeRows = former.m_nRows;
    report.m_nFormerNames = former.m_nKept;
    report.m_nFormerInUse = former.m_nInUse;
    report.m_nFormerUnknown = former.m_nUnresolved;
    return EncodeFormerNames(header, names);
}

void WriteDictionary(const BuildOptions& options, const CSources& sources,
                     const std::vector<CChangeRow>& changes, BuildReport& report) {
    const CSourceGroups& groups = sources.groups;
    std::map<std::string, std::uint16_t> entryOf;  // local-government code -> municipality entry
    std::map<std::string, long> areaCodeLines;     // area code -> its first line
    CPendingFile idxFile(options.m_strPrefix + ".idx");
    CPendingFile datFile(options.m_strPrefix + ".dat");
    CheckNotInUse(idxFile.Target());
    CheckNotInUse(datFile.Target());
    auto header = std::make_unique<CHeader>();

    CFile dat;
    datFile.Open(dat);
    CArchive datAr(dat, CArchive::store, 64 * 1024);
    std::vector<std::vector<CDetail>> runs;  // kept for the stored prefix table
    runs.reserve(static_cast<std::size_t>(groups.MunicipalityCount()));
    std::vector<std::string> prefectureReadings;
    std::vector<CRunReadings> runReadings;
    int prefectureIndex = 0;
    std::uint16_t municipalityIndex = 0;
    for (const auto& [code, prefecture] : groups.Prefectures()) {
        CIndex1& p = header->m_aIndex1[prefectureIndex++];
        p.m_strName = prefecture.m_strName;
        p.m_wIndex2First = municipalityIndex;
        p.m_wIndex2Count = static_cast<std::uint16_t>(prefecture.m_municipalities.size());
        prefectureReadings.push_back(prefecture.m_strKana);
        for (const auto& [localCode, municipality] : prefecture.m_municipalities) {
            datAr.Flush();
            const std::uint64_t offset = dat.GetPosition();
            if (offset > kMaxDetailOffset) {
                throw CBuildError(municipality.m_nLine, "the data file grows past 2 GB");
            }
            const std::vector<const CTownRecord*> ordered =
                OrderMunicipalityRecords(municipality, report.m_nMovedAhead);
            std::vector<CDetail>& run = runs.emplace_back();
            CRunReadings& readings = runReadings.emplace_back();
            readings.m_strMunicipality = municipality.m_strKana;
            for (const CTownRecord* r : ordered) {
                run.push_back(r->m_detail);
                readings.m_aTowns.push_back(r->m_strKana);
            }
            entryOf.emplace(localCode, municipalityIndex);
            for (const CTownRecord& r : municipality.m_records) {
                areaCodeLines.emplace(r.m_detail.m_strCode, r.m_nLine);
            }
            CIndex2& m = header->m_aIndex2[municipalityIndex++];
            m.m_strName = municipality.m_strName;
            m.m_dwOffset = static_cast<std::uint32_t>(offset);
            m.m_wDetailCount = static_cast<std::uint16_t>(run.size());
            for (CDetail& detail : run) detail.Serialize(datAr);
            report.m_nWritten += static_cast<long>(run.size());
            report.m_nLargestRun = std::max(report.m_nLargestRun, static_cast<int>(run.size()));
            if (options.m_fnProgress && municipalityIndex % 64 == 0) {
                options.m_fnProgress(0.8 + 0.2 * municipalityIndex / groups.MunicipalityCount());
            }
        }
    }
    header->m_wIndex2Used = municipalityIndex;
    datAr.Close();
    // The offices after the last run, where no index offset points.
    std::string officeSection;
    if (!report.m_strOfficeSource.empty()) {
        const std::string block = EncodeOfficeBlock(MakeOffices(
            sources.offices, entryOf, areaCodeLines, groups, report.m_strOfficeSource, report));
        const std::uint64_t at = dat.GetPosition();
        if (at + block.size() > kMaxDetailOffset) {
            throw CBuildError(0, "the data file grows past 2 GB");
        }
        dat.Write(block.data(), block.size());
        officeSection = EncodeOfficeSection(*header, at, block);
        // The readings after the offices, under the same rule.
        const std::string readings = EncodeReadingBlock(prefectureReadings, runReadings);
        const std::uint64_t readingsAt = dat.GetPosition();
        if (readingsAt + readings.size() > kMaxDetailOffset) {
            throw CBuildError(0, "the data file grows past 2 GB");
        }
        dat.Write(readings.data(), readings.size());
        officeSection += EncodeReadingSection(*header, readingsAt, readings);
        report.m_nReadingBytes = readings.size();
        officeSection += EncodeEditionSection(
            *header, {{CSourceEdition::areas, report.m_strAreaEdition,
                       SourceName(report.m_strAreaSource, report.m_strEntry),
                       static_cast<std::uint32_t>(report.m_nRecords)},
                      {CSourceEdition::offices, report.m_strOfficeEdition,
                       SourceName(report.m_strOfficeSource, report.m_strOfficeEntry),
                       static_cast<std::uint32_t>(report.m_nOffices)}});
    }
    report.m_nDataBytes = dat.GetPosition();
    dat.Close();

    CFile idx;
    idxFile.Open(idx);
    CArchive idxAr(idx, CArchive::store);
    header->Serialize(idxAr);
    idxAr.Close();
    // The prefix table after the index proper, so that readers need not derive it from the data.
    const std::string prefixTable = EncodePrefixTableExtra(*header, runs);
    idx.Write(prefixTable.data(), prefixTable.size());
    const std::string formerNames = FormerNamesSection(*header, changes, report);
    if (!formerNames.empty()) idx.Write(formerNames.data(), formerNames.size());
    idx.Write(officeSection.data(), officeSection.size());
    report.m_nIndexBytes = idx.GetPosition();
    idx.Close();

    report.m_nPrefectures = prefectureIndex;
    report.m_nMunicipalities = municipalityIndex;
    datFile.Commit();
    idxFile.Commit();
}

}  // namespace

bool BuildDictionary(const BuildOptions& options, BuildReport& report) {
    report = BuildReport{};
    try {
        if (options.m_strPrefix.empty()) throw CBuildError(0, "no output prefix given");
        CSources sources;
        ReadSources(options, sources, report);
        std::vector<CChangeRow> changes;
        if (!options.m_strChanges.empty()) {
            try {
                changes = ReadChangeList(options.m_strChanges);
            } catch (const CBuildError& e) {
                throw CBuildError(0, options.m_strChanges + ": " + e.what());
            }
            if (changes.empty()) throw CBuildError(0, options.m_strChanges + " holds no changes");
        }
        WriteDictionary(options, sources, changes, report);
        if (options.m_fnProgress) options.m_fnProgress(1.0);
        return true;
    } catch (const CBuildError& e) {
        report.m_strError = e.what();
    } catch (const CFileException& e) {
        report.m_strError = e.what();
    } catch (const std::bad_alloc&) {
        report.m_strError = "out of memory";
    }
    return false;
}
