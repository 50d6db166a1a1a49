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
// Writes a zip archive at `path` holding `bytes` as member `entry` (deflated).
void WriteZip(const std::string& path, const std::string& entry, const std::string& bytes);
