// Sources for the dictionary builder's tests: KEN_ALL lines from readable rows, zip archives.
#pragma once

#include <string>
#include <vector>

// One KEN_ALL line (UTF-8 here): local-government code, postal code, names and the town field; the
// kana and flag columns are filled in as the real file has them.
struct KenAllRow {
    std::string localCode;
    std::string code;
    std::string prefecture;
    std::string municipality;
    std::string town;
};

// The rows as KEN_ALL's CSV in code page 932 with CRLF line ends.
std::string KenAllCsv(const std::vector<KenAllRow>& rows);
// The rows as the UTF-8 edition's CSV (no conversion).
std::string KenAllUtf8Csv(const std::vector<KenAllRow>& rows);
// One JIGYOSYO line (UTF-8 here): the columns the builder reads; the old code, the post office
// and the flags are filled in as the real file has them.
struct OfficeRow {
    std::string localCode;
    std::string kana;  // half-width, as the file writes it
    std::string name;
    std::string prefecture;
    std::string municipality;
    std::string town;
    std::string rest;
    std::string code;
    int kind = 0;  // 0 large office, 1 PO box
};

// The rows as JIGYOSYO's CSV in code page 932 with CRLF line ends, and as UTF-8.
std::string OfficeCsv(const std::vector<OfficeRow>& rows);
std::string OfficeUtf8Csv(const std::vector<OfficeRow>& rows);
// Writes a zip archive at `path` holding `bytes` as member `entry` (deflated).
void WriteZip(const std::string& path, const std::string& entry, const std::string& bytes);
