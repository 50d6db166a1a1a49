/*
 * Turns grouped postal-code records into a data file of town runs and an index that points into
 * it. The data file is written front to back: the runs, then the office and reading blocks if an
 * office source was read, then a trailer. The runs leave index entries, copies, readings, lookup
 * maps and a running digest in one CWrittenRuns, which the later steps read, so the runs come
 * first. The index is written last because its sections need block offsets and an identity that
 * exist only once the data is complete. Both files are committed at the very end.
 */
#include "builder/DictionaryWriter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "builder/BuildError.h"
#include "builder/ChangeList.h"
#include "builder/RecordOrder.h"
#include "dictionary/BuildIdentity.h"
#include "dictionary/EditionSection.h"
#include "dictionary/OfficeSection.h"
#include "dictionary/PrefixTable.h"
#include "dictionary/ReadingSection.h"
#include "dictionary/Records.h"
#include "dictionary/SectionBytes.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/PendingFile.h"

namespace {

constexpr std::string_view kDataTooLarge = "the data file grows past 2 GB";

// What writing the runs leaves for what follows them.
struct CWrittenRuns {
    std::unique_ptr<CHeader> pHeader = std::make_unique<CHeader>();
    // Element i of runs and of runReadings belongs to municipality entry i of the header, because
    // WriteRun appends one of each per entry and entries are handed out in order.
    std::vector<std::vector<CDetail>> runs;  // kept for the stored prefix table
    std::vector<std::string> prefectureReadings;
    std::vector<CRunReadings> runReadings;
    std::map<std::string, std::uint16_t> entryOf;  // local-government code -> municipality entry
    std::map<std::string, long> areaCodeLines;     // area code -> its first line
    CDataDigest digest;                            // of the data file's bytes as written
};

// Writes one municipality's records, in the run's order, as municipality entry `entry`.
void WriteRun(const std::string& localCode, const CMunicipality& municipality, std::uint16_t entry,
              CFile& dat, CArchive& datAr, CWrittenRuns& written, BuildReport& report) {
    // The archive buffers what it is given, so the file position is the true start of this run
    // only after a flush.
    datAr.Flush();
    const std::uint64_t offset = dat.GetPosition();
    // Checked before the offset is narrowed to the 32 bits of m_dwOffset below.
    if (offset > kMaxDetailOffset)
        throw CBuildError(municipality.m_nLine, std::string(kDataTooLarge));
    const std::vector<const CTownRecord*> ordered =
        OrderMunicipalityRecords(municipality, report.m_nMovedAhead);
    std::vector<CDetail>& run = written.runs.emplace_back();
    CRunReadings& readings = written.runReadings.emplace_back();
    readings.m_strMunicipality = municipality.m_strKana;
    for (const CTownRecord* r : ordered) {
        run.push_back(r->m_detail);
        readings.m_aTowns.push_back(r->m_strKana);
    }
    written.entryOf.emplace(localCode, entry);
    for (const CTownRecord& r : municipality.m_records) {
        // emplace leaves an existing key alone, so a code met again keeps the line recorded for it
        // first. The loop walks m_records and not `ordered`, so the reordering has no say in which
        // line that is.
        written.areaCodeLines.emplace(r.m_detail.m_strCode, r.m_nLine);
    }
    CIndex2& m = written.pHeader->m_aIndex2[entry];
    m.m_strName = municipality.m_strName;
    m.m_dwOffset = static_cast<std::uint32_t>(offset);
    m.m_wDetailCount = static_cast<std::uint16_t>(run.size());
    std::string bytes;
    for (CDetail& detail : run) {
        detail.Serialize(datAr);
        bytes.clear();
        // Serialize writes straight into the archive, so the digest gets its own encoding of the
        // same record. The strings and their order here must stay in step with what Serialize
        // writes, or the digest stops describing the file's bytes.
        for (const std::string* s : {&detail.m_strTown, &detail.m_strNote, &detail.m_strCode}) {
            PutString(bytes, *s);
        }
        written.digest.Add(bytes);
    }
    report.m_nWritten += static_cast<long>(run.size());
    report.m_nLargestRun = std::max(report.m_nLargestRun, static_cast<int>(run.size()));
}

// Writes every municipality's run to the data file and fills the index's entries for them.
void WriteRuns(const BuildOptions& options, const CSourceGroups& groups, CFile& dat,
               CWrittenRuns& written, BuildReport& report) {
    CArchive datAr(dat, CArchive::store, 64 * 1024);
    written.runs.reserve(static_cast<std::size_t>(groups.MunicipalityCount()));
    CHeader& header = *written.pHeader;
    int prefectureIndex = 0;
    std::uint16_t municipalityIndex = 0;
    for (const auto& [code, prefecture] : groups.Prefectures()) {
        // A prefecture owns a contiguous range of municipality entries. If the first has 3
        // municipalities and the second 2, they get first 0, count 3 and first 3, count 2.
        CIndex1& p = header.m_aIndex1[prefectureIndex++];
        p.m_strName = prefecture.m_strName;
        p.m_wIndex2First = municipalityIndex;
        p.m_wIndex2Count = static_cast<std::uint16_t>(prefecture.m_municipalities.size());
        written.prefectureReadings.push_back(prefecture.m_strKana);
        for (const auto& [localCode, municipality] : prefecture.m_municipalities) {
            WriteRun(localCode, municipality, municipalityIndex++, dat, datAr, written, report);
            // The index was already advanced by the call above, so it equals the number of runs
            // written. This stage covers the last fifth of the progress: after 64 of 1600
            // municipalities it reports 0.8 + 0.2 * 64 / 1600 = 0.808.
            if (options.m_fnProgress && municipalityIndex % 64 == 0) {
                options.m_fnProgress(0.8 + 0.2 * municipalityIndex / groups.MunicipalityCount());
            }
        }
    }
    header.m_wIndex2Used = municipalityIndex;
    // Later blocks are written to the file directly, past the archive, so its buffer has to be
    // emptied before they take their position.
    datAr.Close();
}

// Writes `block` at the end of the data file and answers where it begins.
std::uint64_t AppendBlock(CFile& dat, const std::string& block, CDataDigest& digest) {
    const std::uint64_t at = dat.GetPosition();
    if (at + block.size() > kMaxDetailOffset) throw CBuildError(0, std::string(kDataTooLarge));
    dat.Write(block.data(), block.size());
    digest.Add(block);
    return at;
}

// One entry per source, areas before offices, each with its edition, source name and record count.
// It is reached only through WriteOfficeBlocks, so an index built without offices carries no
// edition section.
std::string EditionSection(const CHeader& header, const BuildReport& report) {
    return EncodeEditionSection(header,
                                {{CSourceEdition::areas, report.m_strAreaEdition,
                                  SourceName(report.m_strAreaSource, report.m_strEntry),
                                  static_cast<std::uint32_t>(report.m_nRecords)},
                                 {CSourceEdition::offices, report.m_strOfficeEdition,
                                  SourceName(report.m_strOfficeSource, report.m_strOfficeEntry),
                                  static_cast<std::uint32_t>(report.m_nOffices)}});
}

// With offices: the offices and then the readings after the last run, where no index offset
// points, and the index sections that name them and the editions; "" without offices.
std::string WriteOfficeBlocks(const CSources& sources, CWrittenRuns& written, CFile& dat,
                              BuildReport& report) {
    // The source name decides, not the number of offices: a source that yielded none still gets
    // its blocks and sections.
    if (report.m_strOfficeSource.empty()) return {};
    const CHeader& header = *written.pHeader;
    // entryOf and areaCodeLines are filled while the runs are written, so this cannot move ahead
    // of WriteRuns.
    const std::string offices =
        EncodeOfficeBlock(MakeOffices(sources.offices, written.entryOf, written.areaCodeLines,
                                      sources.groups, report.m_strOfficeSource, report));
    // The nested AppendBlock call does the writing, and the section records the position it
    // returns. Separate statements for offices and readings fix their order in the file.
    std::string sections =
        EncodeOfficeSection(header, AppendBlock(dat, offices, written.digest), offices);
    const std::string readings =
        EncodeReadingBlock(written.prefectureReadings, written.runReadings);
    sections += EncodeReadingSection(header, AppendBlock(dat, readings, written.digest), readings);
    report.m_nReadingBytes = readings.size();
    return sections + EditionSection(header, report);
}

// The former-names section for the finished index, or "" without a change list.
std::string FormerNamesSection(const CHeader& header, const std::vector<CChangeRow>& changes,
                               BuildReport& report) {
    if (changes.empty()) return {};
    CFormerNamesReport former;
    // Names are resolved against the municipality entries, so the header must already be filled by
    // WriteRuns.
    const std::vector<CFormerName> names = ResolveFormerNames(header, changes, former);
    report.m_nChangeRows = former.m_nRows;
    report.m_nFormerNames = former.m_nKept;
    report.m_nFormerInUse = former.m_nInUse;
    report.m_nFormerUnknown = former.m_nUnresolved;
    return EncodeFormerNames(header, names);
}

// The index, then its sections: the prefix table, so that readers need not derive it from the
// data, the former names, the sections naming the data file's blocks, and the build identity.
void WriteIndex(const CPendingFile& idxFile, CWrittenRuns& written,
                const std::vector<CChangeRow>& changes, const std::string& lastSections,
                BuildReport& report) {
    CHeader& header = *written.pHeader;
    CFile idx;
    idxFile.Open(idx);
    CArchive idxAr(idx, CArchive::store);
    header.Serialize(idxAr);
    // Closing the archive puts the whole header in the file before the sections are written
    // directly behind it.
    idxAr.Close();
    const std::string prefixTable = EncodePrefixTableExtra(header, written.runs);
    idx.Write(prefixTable.data(), prefixTable.size());
    const std::string formerNames = FormerNamesSection(header, changes, report);
    if (!formerNames.empty()) idx.Write(formerNames.data(), formerNames.size());
    idx.Write(lastSections.data(), lastSections.size());
    report.m_nIndexBytes = idx.GetPosition();
    idx.Close();
}

}  // namespace

void WriteDictionary(const BuildOptions& options, const CSources& sources,
                     const std::vector<CChangeRow>& changes, BuildReport& report) {
    CPendingFile idxFile(options.m_strPrefix + ".idx");
    CPendingFile datFile(options.m_strPrefix + ".dat");
    // Both targets are tested before anything is written, so a build that cannot replace them
    // stops early.
    CheckNotInUse(idxFile.Target());
    CheckNotInUse(datFile.Target());

    CWrittenRuns written;
    CFile dat;
    datFile.Open(dat);
    WriteRuns(options, sources.groups, dat, written, report);
    std::string sections = WriteOfficeBlocks(sources, written, dat, report);
    // Taken before the trailer is written, so this length covers the runs and blocks only, while
    // m_nDataBytes below includes the trailer.
    const auto dataLength = static_cast<std::uint32_t>(dat.GetPosition());
    // Editions in YYYY-MM-DD form sort as text in date order, so max picks the later one:
    // "2024-06-03" wins over "2024-05-31", and any date wins over an empty edition.
    const CBuildIdentity identity = written.digest.Identity(
        dataLength, *written.pHeader, std::max(report.m_strAreaEdition, report.m_strOfficeEdition));
    // The trailer stays out of the digest because it is built from the identity, which is itself
    // derived from the digest.
    const std::string trailer = EncodeBuildTrailer(identity, dataLength);
    dat.Write(trailer.data(), trailer.size());
    report.m_nDataBytes = dat.GetPosition();
    dat.Close();

    sections += EncodeBuildIdentitySection(*written.pHeader, identity);
    WriteIndex(idxFile, written, changes, sections, report);
    report.m_nPrefectures = static_cast<int>(sources.groups.Prefectures().size());
    report.m_nMunicipalities = written.pHeader->m_wIndex2Used;
    // Nothing is renamed until both files are written and closed. The data goes first, so the new
    // index is not put in place ahead of the data it points into.
    datFile.Commit();
    idxFile.Commit();
}
