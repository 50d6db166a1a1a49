// The dictionary's records and the byte layout of its two files.
//
// Index file (.idx), from byte 0, no signature:
//   m_wIndex2Used (16-bit), then 47 CIndex1, then all 3400 CIndex2 whatever m_wIndex2Used says.
//   Bytes after the 3400th CIndex2 are not part of the index: a reader that knows them finds there
//   optional sections (dictionary/IndexSections.h), which a reader skips unless it knows the tag:
//   the prefix table, the former names, "TVOF" the large-office and PO-box records
//   (dictionary/OfficeSection.h), "TVKN" the places' readings (dictionary/ReadingSection.h) and
//   "TVED" the sources' editions (dictionary/EditionSection.h).
// Data file (.dat): CDetail records; each municipality's records form one run that begins at
//   its m_dwOffset and holds m_wDetailCount records. The order within a run decides which record
//   wins a lookup. Bytes after the last run belong to no run; the office block and the reading
//   block lie there when the index names them. A dictionary built without offices has neither
//   sections nor blocks.
// Field order in the stream (differs from declaration order in CIndex1 and CHeader):
//   CIndex1  m_strName, m_wIndex2Count, m_wIndex2First
//   CIndex2  m_strName, m_dwOffset, m_wDetailCount
//   CDetail  m_strTown, m_strNote, m_strCode
// Integers and strings use the archive layout (platform/Archive.h). All text is code page 932.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Archive.h"

constexpr int kPrefectureCount = 47;
constexpr int kMunicipalityCapacity = 3400;
constexpr int kDetailCapacity = 2000;
// Offsets are used as signed file positions.
constexpr std::uint32_t kMaxDetailOffset = 2147483647u;

// One prefecture: its name and its range of municipality entries.
class CIndex1 {
public:
    void Serialize(CArchive& ar);

    std::string m_strName;
    std::uint16_t m_wIndex2First = 0;
    std::uint16_t m_wIndex2Count = 0;
};

// One municipality: its name and where its town records lie in the data file.
class CIndex2 {
public:
    void Serialize(CArchive& ar);

    std::string m_strName;
    std::uint32_t m_dwOffset = 0;
    std::uint16_t m_wDetailCount = 0;
};

// The whole index.
class CHeader {
public:
    void Serialize(CArchive& ar);

    // The municipality entries in use: m_wIndex2Used, kept inside the arrays.
    int MunicipalitiesInUse() const {
        return m_wIndex2Used < kMunicipalityCapacity ? m_wIndex2Used : kMunicipalityCapacity;
    }
    // The municipality entries of prefecture i, as [first, end) kept inside the arrays.
    std::pair<int, int> MunicipalitiesOf(int i) const {
        const CIndex1& p = m_aIndex1[i];
        const int end = p.m_wIndex2First + p.m_wIndex2Count;
        return {p.m_wIndex2First, end < kMunicipalityCapacity ? end : kMunicipalityCapacity};
    }
    // The first prefecture whose range of municipality entries (as MunicipalitiesOf keeps it)
    // holds entry j, or -1; the one answer to which prefecture a municipality belongs to.
    int PrefectureOf(int j) const;

    std::array<CIndex1, kPrefectureCount> m_aIndex1;
    std::array<CIndex2, kMunicipalityCapacity> m_aIndex2;
    std::uint16_t m_wIndex2Used = 0;
};

// One town record of the data file.
class CDetail {
public:
    void Serialize(CArchive& ar);

    std::string m_strTown;
    std::string m_strNote;
    std::string m_strCode;  // seven ASCII digits, no hyphen
};

// The display form of a postal code: "-" after the third character unless it already holds one.
std::string FormatPostCode(const std::string& code);
