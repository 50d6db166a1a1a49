// The municipality change list (Japan Post's 市町村変更情報 as collected in
// data/municipality-changes.csv): one change a line, prefecture, the name before (with its
// district), the name after, the date. The builder keeps the former names that no current
// municipality of the prefecture still uses, each with its successors in today's index.
//
// How the list is read:
//   - A CSV file in UTF-8 or code page 932, fields quoted or not; a first line whose first field
//     is 「都道府県」 is its header. Blank lines are skipped; a line of fewer than three fields is
//     an error naming it.
//   - A name's bracketed remark is dropped (「上九一色村（分村：梯・古関）」,
//   「南部町（旧富沢町域の
//     み掲載）」). Names joined by 「・」 are several former municipalities of one district
//     (「宗像郡福間町・津屋崎町」).
//   - A successor that begins with a prefecture's name lies in that prefecture
//   (「岐阜県中津川市」);
//     one that names a designated city stands for its wards; one that is itself a former name
//     stands for that name's successors (a rename followed by a merger).
//   - A former name written in two or more lines with different successors keeps them all (a
//     municipality divided between several).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/BuildRows.h"
#include "dictionary/FormerNamesSection.h"
#include "dictionary/Records.h"

struct CFormerNamesReport {
    long m_nRows = 0;        // changes read
    long m_nKept = 0;        // former names kept
    long m_nInUse = 0;       // former names that a current municipality still uses
    long m_nUnresolved = 0;  // former names whose successor the index does not hold
};

// The rows of the change list at `path`; raises CBuildError when it cannot be read or a line is
// broken.
std::vector<CChangeRow> ReadChangeList(const std::string& path);
// The rows of the list built into the builder (builder/BuiltInChangeList.h).
std::vector<CChangeRow> BuiltInChangeRows();
// The rows of a list's text in code page 932; raises CBuildError for a broken line.
std::vector<CChangeRow> ParseChangeList(std::string_view text);

// The former names of `rows` that `header` (today's index) no longer has, with their successors'
// entries, in the order of the list.
std::vector<CFormerName> ResolveFormerNames(const CHeader& header,
                                            const std::vector<CChangeRow>& rows,
                                            CFormerNamesReport& report);
