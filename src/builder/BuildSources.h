// The sources of a build: Japan Post's area file (KEN_ALL) and optionally its office file
// (JIGYOSYO), told apart by their content, read and grouped by prefecture and municipality, and
// the offices checked against the area records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "builder/BuildRows.h"
#include "builder/DictionaryBuilder.h"
#include "dictionary/OfficeSection.h"

// Everything read from the area file, grouped; the capacity checks name the line that breaks them.
class CSourceGroups {
public:
    // Adds one record under its prefecture and municipality; raises CBuildError naming its line
    // when a capacity is passed or a code has another name than before.
    void Add(const CKenAllRecord& source, CTownRecord record);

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

// Reads the options' sources into `sources`, noting what was read in `report`. Raises CBuildError
// when a source cannot be read or breaks its layout (naming the source when there are two), when
// both are of one kind, there is no area file, or their editions lie too far apart.
void ReadSources(const BuildOptions& options, CSources& sources, BuildReport& report);

// The offices as the dictionary stores them, each with its municipality's index entry; a code
// that the area records hold, or a municipality they lack, is an error naming the office's line.
std::vector<COffice> MakeOffices(const std::vector<COfficeRow>& rows,
                                 const std::map<std::string, std::uint16_t>& entryOf,
                                 const std::map<std::string, long>& areaCodeLines,
                                 const CSourceGroups& groups, const std::string& path,
                                 BuildReport& report);

// How the edition names a source: its file name, and the zip member read after a "/".
std::string SourceName(const std::string& path, const std::string& entry);
