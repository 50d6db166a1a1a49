// The rows a build passes from one step to the next: the lines read from Japan Post's files and the
// change list (code page 932), and the town records grouped by prefecture and municipality as the
// writer stores them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dictionary/Records.h"

// One record of KEN_ALL after continuation lines have been joined.
struct CKenAllRecord {
    long m_nLine = 0;      // its first line, counted from 1
    int m_nLineCount = 0;  // the lines it was joined from
    std::string m_strLocalCode;
    std::string m_strCode;
    std::string m_strPrefecture;
    std::string m_strMunicipality;
    std::string m_strTownField;
    // The readings (columns 3 to 5, half-width katakana as the file writes them); the town's is
    // joined over continuation lines like the town field.
    std::string m_strPrefectureKana;
    std::string m_strMunicipalityKana;
    std::string m_strTownKana;
};

// One line of JIGYOSYO: 13 columns, of which the reader keeps 0 the local-government code, 1 the
// office name's reading (half-width kana), 2 the name, 3 the prefecture, 4 the municipality, 5 the
// town, 6 the rest of the address, 7 the postal code and 10 the kind (0 large office, 1 PO box).
struct COfficeRow {
    long m_nLine = 0;
    std::string m_strLocalCode;
    std::string m_strKana;
    std::string m_strName;
    std::string m_strPrefecture;
    std::string m_strMunicipality;
    std::string m_strTown;
    std::string m_strRest;
    std::string m_strCode;
    int m_nKind = 0;
};

// One line of the municipality change list.
struct CChangeRow {
    long m_nLine = 0;
    std::string m_strPrefecture;
    std::string m_strBefore;
    std::string m_strAfter;
};

// The order of a municipality's records: its catch-all, its other empty-town records, its towns.
enum RecordRank { kRankCatchAll = 0, kRankOtherEmpty = 1, kRankNamed = 2 };

// A KEN_ALL record as the dictionary stores it, with what orders it and the town's reading.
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
