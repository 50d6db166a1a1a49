#include "batch/CodeRows.h"

#include "lookup/TypedPostCode.h"

std::vector<CodeFields> CodeFieldRows(CControlHost& host, const std::string& typed) {
    const std::string code = NormalizeTypedPostCode(typed);
    // A letter (an O for a zero) makes no code, as for `tavesk address`.
    if (!IsCodeOfDigits(code)) return {};
    std::string digits;
    for (const char c : code) {
        if (c != '-') digits += c;
    }
    // A spreadsheet that stored the codes as numbers dropped their leading zeros (0600001 became
    // 600001, 0010010 became 10010): a bare number of five or six digits gets them back.
    const bool bareNumber = digits.size() == code.size();
    if (bareNumber && (digits.size() == 5 || digits.size() == 6)) {
        digits.insert(0, 7 - digits.size(), '0');
    }
    if (digits.size() != 7) return {};
    const std::vector<CAddressParts> all = host.FindAddressParts(bareNumber ? digits : code);
    const std::string shown = digits.substr(0, 3) + "-" + digits.substr(3);
    std::vector<CodeFields> rows;
    rows.reserve(all.size());
    for (const CAddressParts& parts : all) {
        rows.push_back({shown, parts.m_strPrefecture, parts.m_strMunicipality,
                        parts.m_strTown + parts.m_strRest, AddressKindName(parts.m_kind),
                        parts.m_strOffice, parts.m_strPrefectureKana, parts.m_strMunicipalityKana,
                        parts.m_strTownKana, std::to_string(all.size())});
    }
    return rows;
}
