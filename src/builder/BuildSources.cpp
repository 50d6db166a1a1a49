/*
 * Reads one or two source files into grouped area records and a flat list of office rows, then
 * joins the two. ReadSources loads each file whole, lets its content decide the kind and hands the
 * text to the matching reader; area records go through MakeTownRecord into CSourceGroups::Add,
 * while office rows are only collected. MakeOffices runs afterwards, since it needs the finished
 * groups and the index entries and code lines derived from them. Errors are raised as CBuildError
 * with the groups and report partly filled, so neither result is usable after a throw.
 */
#include "builder/BuildSources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "builder/BuildError.h"
#include "builder/KenAllSource.h"
#include "builder/TownField.h"
#include "dictionary/Records.h"

// The first record of a code fixes its names and line; later records are only compared with them,
// byte for byte.
void CSourceGroups::Add(const CKenAllRecord& source, CTownRecord record) {
    const std::string prefectureCode = source.m_strLocalCode.substr(0, 2);
    auto [p, newPrefecture] = m_prefectures.try_emplace(prefectureCode);
    if (newPrefecture) {
        // The new prefecture is already in the map here, so ">" still admits exactly
        // kPrefectureCount of them.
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
        // The counter runs over all prefectures, because the limit is on the whole index and not
        // on one prefecture's map.
        if (++m_nMunicipalities > kMunicipalityCapacity) {
            throw CBuildError(source.m_nLine, "more than " + std::to_string(kMunicipalityCapacity) +
                                                  " municipalities");
        }
        m->second.m_strLocalCode = source.m_strLocalCode;
        m->second.m_strName = source.m_strMunicipality;
        m->second.m_strKana = source.m_strMunicipalityKana;
        m->second.m_nLine = source.m_nLine;
        // Once per municipality is enough: later records with this code must carry the same two
        // names or are refused.
        CheckStringFits(source.m_strPrefecture, source.m_nLine);
        CheckStringFits(source.m_strMunicipality, source.m_nLine);
    } else if (m->second.m_strName != source.m_strMunicipality) {
        throw CBuildError(source.m_nLine, "municipality code " + source.m_strLocalCode +
                                              " has another name on line " +
                                              std::to_string(m->second.m_nLine));
    }
    // Tested before the push, so a run may reach kDetailCapacity records and the next one is the
    // error.
    if (m->second.m_records.size() >= static_cast<std::size_t>(kDetailCapacity)) {
        throw CBuildError(source.m_nLine, "more than " + std::to_string(kDetailCapacity) +
                                              " records in one municipality");
    }
    // Records stay in file order here; nothing in this class sorts them by rank.
    m->second.m_records.push_back(std::move(record));
}

namespace {

void ReadAreaRecords(const BuildOptions& options, const std::string& path,
                     const CSourceText& source, CSourceGroups& groups, BuildReport& report) {
    // Set before the first record is read, because ReadSources takes a non-empty path here as the
    // sign that an area file has been seen.
    report.m_strAreaSource = path;
    report.m_strAreaEdition = source.m_strEdition;
    report.m_strEntry = source.m_strEntry;
    report.m_bUtf8 = source.m_bUtf8;
    CKenAllReader reader(source.m_strText);
    CKenAllRecord record;
    // At least 1, so that an empty text cannot make the progress share a division by zero.
    const double total = static_cast<double>(std::max<std::size_t>(source.m_strText.size(), 1));
    while (reader.Next(record)) {
        ++report.m_nRecords;
        // A record joined from three lines adds 1 to the merged records and 3 to the merged lines.
        if (record.m_nLineCount > 1) {
            ++report.m_nMergedRecords;
            report.m_nMergedLines += record.m_nLineCount;
        }
        groups.Add(record, MakeTownRecord(record, report));
        // Reading fills the first 0.8 of the progress, by bytes: halfway through the text reports
        // 0.4. The callback may be empty, and is called only once in 4096 records.
        if (options.m_fnProgress && report.m_nRecords % 4096 == 0) {
            options.m_fnProgress(0.8 * static_cast<double>(reader.BytesRead()) / total);
        }
    }
    report.m_nLines = reader.LinesRead();
    if (report.m_nRecords == 0) throw CBuildError(0, path + " holds no records");
}

void ReadOfficeRows(const std::string& path, const CSourceText& source,
                    std::vector<COfficeRow>& offices, BuildReport& report) {
    // Like the area path, this doubles as the mark that an office file has been seen.
    report.m_strOfficeSource = path;
    report.m_strOfficeEntry = source.m_strEntry;
    report.m_strOfficeEdition = source.m_strEdition;
    COfficeReader reader(source.m_strText);
    COfficeRow row;
    while (reader.Next(row)) offices.push_back(std::move(row));
    if (offices.empty()) throw CBuildError(0, path + " holds no offices");
}

// A source's errors name it when the build reads two.
[[noreturn]] void RethrowNaming(const std::string& path, const CBuildError& e) {
    throw CBuildError(0, path + ": " + e.what());
}

}  // namespace

void ReadSources(const BuildOptions& options, CSources& sources, BuildReport& report) {
    std::vector<std::string> paths = {options.m_strSource};
    if (!options.m_strSecondSource.empty()) paths.push_back(options.m_strSecondSource);
    long areaDay = 0, officeDay = 0;
    for (const std::string& path : paths) {
        // The duplicate-kind errors are raised inside this block too, so they also name the source
        // being read, which is the second one.
        try {
            const CSourceText source = ReadSourceText(path);
            // Whatever is not an area file is read as an office file.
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
            // With a single source the error passes on unchanged and keeps its line number.
            if (paths.size() == 1) throw;
            RethrowNaming(path, e);
        }
    }
    // This can be judged only after the loop, as the sources may come in either order.
    if (report.m_strAreaSource.empty()) {
        throw CBuildError(0,
                          "no area file (KEN_ALL) given; the office file alone makes no "
                          "dictionary");
    }
    // Both days are set once an office source is present, since a missing area file has already
    // thrown. The sign of the difference is dropped: 45 days apart passes, 46 does not, whichever
    // file is newer.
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
        // Does not return: the code after each call relies on the throw. The inner error only
        // formats "line N: ", so the message reads path, line, reason.
        const auto fail = [&](const std::string& what) {
            throw CBuildError(0, path + ": " + CBuildError(row.m_nLine, what).what());
        };
        // One postal code may not stand for both an area and an office, so a shared code ends the
        // build with both lines named.
        if (const auto area = areaCodeLines.find(row.m_strCode); area != areaCodeLines.end()) {
            fail("the code " + row.m_strCode + " is also an area code (line " +
                 std::to_string(area->second) + " of " + report.m_strAreaSource + ")");
        }
        const auto entry = entryOf.find(row.m_strLocalCode);
        if (entry == entryOf.end()) {
            fail("the municipality code " + row.m_strLocalCode + " is not in the area file");
        }
        // `entryOf` must have been made from these same groups; a code found there is then sure to
        // be present for both at() calls.
        const CPrefecture& prefecture = groups.Prefectures().at(row.m_strLocalCode.substr(0, 2));
        const CMunicipality& municipality = prefecture.m_municipalities.at(row.m_strLocalCode);
        // A known code is not enough: both names must match as well, which catches an office file
        // and an area file that disagree about a municipality.
        if (prefecture.m_strName != row.m_strPrefecture ||
            municipality.m_strName != row.m_strMunicipality) {
            fail("the municipality code " + row.m_strLocalCode +
                 " has another name in the area file (line " +
                 std::to_string(municipality.m_nLine) + ")");
        }
        // Appended only after every check on the row has passed, so the list holds no half-filled
        // office.
        COffice& office = offices.emplace_back();
        office.m_strCode = row.m_strCode;
        // Only kind 1 becomes a PO box; any other value is stored as a large office.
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

// How the edition names a source: its file name, and the zip member read after a "/".
std::string SourceName(const std::string& path, const std::string& entry) {
    // The directory is dropped, so the name does not depend on where the file lay:
    // "in/ken_all.zip" with member "KEN_ALL.CSV" gives "ken_all.zip/KEN_ALL.CSV".
    const std::string name = std::filesystem::path(path).filename().string();
    return entry.empty() ? name : name + "/" + entry;
}
