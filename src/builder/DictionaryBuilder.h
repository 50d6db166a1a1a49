// Builds a dictionary (PREFIX.idx, PREFIX.dat) from Japan Post's postal-code file, written with the
// record classes' own Serialize.
//
// What the builder decides (the dictionary's readers take the first record that fits and the last
// fallback seen, so the order within a municipality matters):
//   - Prefectures in local-government-code order, each prefecture's municipalities together in code
//     order, each municipality's records as one run.
//   - A town field is split at its first "（": the town is the text before it, the note the text
//     inside the brackets. A field with two bracket groups (a building part, then a floor) keeps
//     the last group as its note, so that town + building + floor resolves.
//   - Placeholder town texts become records with an empty town, the municipality's fallback:
//     "以下に掲載がない場合" (the catch-all), "XXの次に番地がくる場合" and its numbered variants,
//     and "XX一円", where XX names the municipality. Where XX names a town instead, the town is XX.
//   - Within a municipality: the catch-all first, then the other empty-town records, then the named
//     towns in file order, except that a town whose name begins with another town's name comes
//     before that one.
//   - With a change list, the former names that no current municipality of the prefecture uses,
//     each with its successors' entries, stored after the prefix table
//     (dictionary/FormerNamesSection.h).
//   - Offices (JIGYOSYO, optional): stored after the runs as dictionary/OfficeSection.h lays out,
//     followed by the places' readings (dictionary/ReadingSection.h) and the sources' editions;
//     without offices the files are what they were before offices were known, but for the build
//     identity. An office of a
//     municipality code that the area file lacks, a code both files hold, and editions more than
//     45 days apart are errors.
//   - Both files end with one build identity (dictionary/BuildIdentity.h), which readers check so
//     that an index is never read with another build's data file.
//   - Capacities (47 prefectures, 3400 municipalities, 2000 records in one municipality) and broken
//     lines are errors naming the source line; nothing is written then. The files are written under
//     temporary names and renamed into place only when both are complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The most days apart the two files' editions may be.
constexpr long kMaxEditionGapDays = 45;

struct BuildOptions {
    // The sources, told apart by their content, in either order: ken_all.zip, KEN_ALL.CSV or the
    // UTF-8 editions, and optionally jigyosyo.zip or JIGYOSYO.CSV (either encoding).
    std::string m_strSource;
    std::string m_strSecondSource;
    std::string m_strPrefix;  // writes PREFIX.idx and PREFIX.dat
    // The municipality change list (builder/ChangeList.h), or "" for none: the index then keeps
    // the former names in a section after the prefix table; without it the files are as before.
    std::string m_strChanges;
    // With no m_strChanges: the list built into the builder (builder/BuiltInChangeList.h), as
    // `mkdic` and `tavesk update` build unless told otherwise.
    bool m_bBuiltInChanges = false;
    // Called now and then with the share of the work done (0 to 1); may be empty.
    std::function<void(double)> m_fnProgress;
};

struct BuildReport {
    std::string m_strError;  // why nothing was written; "" after a successful build
    std::string m_strEntry;  // the zip member read, "" for a plain file
    bool m_bUtf8 = false;    // the source was UTF-8

    long m_nLines = 0;          // source lines read
    long m_nRecords = 0;        // records after joining continuation lines
    long m_nMergedRecords = 0;  // records joined from two or more lines
    long m_nMergedLines = 0;    // the lines those records were joined from
    long m_nWritten = 0;        // town records written
    int m_nPrefectures = 0;
    int m_nMunicipalities = 0;
    int m_nLargestRun = 0;  // most records in one municipality

    long m_nCatchAll = 0;         // "以下に掲載がない場合"
    long m_nNextBanchi = 0;       // "XXの次に番地がくる場合" naming the municipality
    long m_nNextBanchiRange = 0;  // "XXの次に１～６６３番地がくる場合" and the like
    long m_nWholeMunicipality = 0;  // "XX一円" naming the municipality
    long m_nNamedPlaceholder = 0;   // placeholders naming a town, kept as that town
    long m_nTwoGroups = 0;          // town fields with two bracket groups
    long m_nMovedAhead = 0;         // towns placed before a town whose name begins theirs

    long m_nChangeRows = 0;         // changes read from the change list
    long m_nFormerNames = 0;        // former names kept with their successors
    long m_nFormerInUse = 0;        // former names that a current municipality still uses
    long m_nFormerUnknown = 0;      // former names whose successor today's file does not hold
    std::string m_strAreaSource;    // the path the area records came from
    std::string m_strAreaEdition;   // YYYY-MM-DD
    std::string m_strOfficeSource;  // "" without offices
    std::string m_strOfficeEdition;
    std::string m_strOfficeEntry;       // the zip member read, "" for a plain file
    long m_nOffices = 0;                // office records written
    long m_nPoBoxes = 0;                // of them PO boxes
    std::uint64_t m_nReadingBytes = 0;  // the readings' block, written with the offices

    std::uint64_t m_nIndexBytes = 0;
    std::uint64_t m_nDataBytes = 0;
};

// Reads the source and writes the dictionary; false with m_strError set when nothing was written.
bool BuildDictionary(const BuildOptions& options, BuildReport& report);
