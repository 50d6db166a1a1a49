// Full-address resolution: normalise the text, find prefecture and municipality in the index
// (putting in the prefecture when the municipality alone is unique nationwide), then walk the
// municipality's town records in file order until one fits; otherwise the last fallback wins.
#include <algorithm>
#include <string_view>

#include "platform/MbString.h"
#include "resolve/AddressResolver.h"
#include "resolve/FirstUnitFilter.h"
#include "text/AddressCompare.h"
#include "text/Normalize.h"
#include "text/ScanWords.h"

namespace {

// Prefectures whose names carry no "県".
constexpr std::string_view kPrefecturesWithoutKen[] = {
    "\x96k\x8A"
    "C\x93\xB9",              // 北海道
    "\x93\x8C\x8B\x9E\x93s",  // 東京都
    "\x8B\x9E\x93s\x95{",     // 京都府
    "\x91\xE5\x8D\xE3\x95{",  // 大阪府
};
constexpr std::string_view kKen = "\x8C\xA7";  // 県
constexpr std::string_view kAza = "\x8E\x9A";  // 字

// Words that name a building with records of its own, in the order they are searched.
constexpr std::string_view kBuildingWords[] = {
    "\x83r\x83\x8B",       // ビル
    "\x83^\x83\x8F\x81[",  // タワー
    "\x83v\x83\x8C\x83"
    "C\x83X",  // プレイス
    "\x83T\x83\x93\x83V\x83\x83\x83"
    "C\x83\x93",  // サンシャイン
    "\x83"
    "A\x81[\x83N\x83q\x83\x8B\x83Y",  // アークヒルズ
    "\x83\x82\x83m\x83\x8A\x83X",     // モノリス
    "\x83I\x83y\x83\x89\x83V\x83"
    "e\x83"
    "B",  // オペラシティ
};

// Notes with a fixed meaning.
constexpr std::string_view kWholeBuilding =
    "\x92n\x8AK\x81"
    "E\x8AK\x91w\x95s\x96\xBE";  // 地階・階層不明
constexpr std::string_view kExceptBuildings =
    "\x8E\x9F\x82\xCC\x83r\x83\x8B\x82\xF0\x8F\x9C\x82\xAD";  // 次のビルを除く

// Does `name` stand at the start of `text`, compared with the tolerant comparison on the first
// len(name) bytes of the text?
bool NameBegins(std::string_view text, std::string_view name) {
    return MatchAddressName(text.substr(0, name.size()), name) != 0;
}
bool NameBegins(const CFirstUnitFilter& filter, std::string_view text, std::string_view name) {
    return filter.MayBegin(name) && NameBegins(text, name);
}

// `word` found character by character; the byte search first refuses most texts quickly.
bool Contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos &&
           MbFind(text, word) != std::string_view::npos;
}

bool NamesBuilding(std::string_view rest) {
    return std::any_of(std::begin(kBuildingWords), std::end(kBuildingWords),
                       [rest](std::string_view word) { return Contains(rest, word); });
}

int MunicipalityCount(const CHeader& header) {
    return std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity);
}

// The one municipality of the whole index whose name begins the text; -1 when none or several do.
int UniqueMunicipality(const CHeader& header, std::string_view text) {
    const CFirstUnitFilter filter(text);
    int found = -1;
    for (int j = 0; j < MunicipalityCount(header); ++j) {
        if (!NameBegins(filter, text, header.m_aIndex2[j].m_strName)) continue;
        if (found >= 0) return -1;
        found = j;
    }
    return found;
}

// The first prefecture whose range of municipality entries holds j, or -1.
int PrefectureOf(const CHeader& header, int j) {
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        if (pref.m_wIndex2First <= j && j < pref.m_wIndex2First + pref.m_wIndex2Count) return p;
    }
    return -1;
}

bool StartsWithPrefectureWithoutKen(std::string_view text) {
    return std::any_of(std::begin(kPrefecturesWithoutKen), std::end(kPrefecturesWithoutKen),
                       [text](std::string_view name) { return text.starts_with(name); });
}

}  // namespace

void CAddressResolver::ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                                          std::string& szAddress1, std::string& szAddress2,
                                          std::string& szPostCode) {
    std::string text = NormalizeAddressText(szFullAddress);
    szAddress1.clear();
    szAddress2.clear();
    szPostCode.clear();
    const CHeader& header = dic.m_header;

    if (!StartsWithPrefectureWithoutKen(text) && !Contains(text, kKen)) {
        const int j = UniqueMunicipality(header, text);
        if (j < 0) return;
        const int p = PrefectureOf(header, j);
        if (p >= 0) text.insert(0, header.m_aIndex1[p].m_strName);
    }

    const CFirstUnitFilter prefectureFilter(text);
    int p = 0;
    while (p < kPrefectureCount &&
           !NameBegins(prefectureFilter, text, header.m_aIndex1[p].m_strName)) {
        ++p;
    }
    if (p == kPrefectureCount) return;
    const CIndex1& pref = header.m_aIndex1[p];
    szAddress1 = pref.m_strName;
    text.erase(0, pref.m_strName.size());

    const int last =
        std::min<int>(pref.m_wIndex2First + pref.m_wIndex2Count, kMunicipalityCapacity);
    const CFirstUnitFilter municipalityFilter(text);
    int j = pref.m_wIndex2First;
    while (j < last && !NameBegins(municipalityFilter, text, header.m_aIndex2[j].m_strName)) ++j;
    if (j >= last) return;
    const std::string& municipality = header.m_aIndex2[j].m_strName;
    szAddress1 += municipality;
    text.erase(0, municipality.size());
    if (text.starts_with(kAza)) text.erase(0, kAza.size());

    const int count = dic.LoadDetails(j);
    int found = -1;
    if (WalkTownRecords(dic, count, text, found)) {
        szAddress2 = text;
        szPostCode = FormatPostCode(dic.m_details[found].m_strCode);
    } else if (!m_strMatchCode.empty()) {
        szAddress2 = text;
        szPostCode = m_strMatchCode;
    }
}

bool CAddressResolver::WalkTownRecords(CDictionaryStore& dic, int count, const std::string& rest,
                                       int& found) {
    m_strMatchCode.clear();
    m_bBuilding = false;
    const CFirstUnitFilter filter(rest);
    bool bTownBegins = false;
    for (int k = 0; k < count; ++k) {
        // Runs of records share their town name (a building's floors): compare it once per run.
        const CDetail& record = dic.m_details[k];
        if (k == 0 || record.m_strTown != dic.m_details[k - 1].m_strTown) {
            bTownBegins =
                filter.MayBegin(record.m_strTown) && MatchAddressName(rest, record.m_strTown) != 0;
        }
        if (TownRecordFits(record, rest, bTownBegins, filter)) {
            found = k;
            return true;
        }
    }
    return false;
}

// Whether one record fits the rest; records that do not fit may leave their code as the fallback.
bool CAddressResolver::TownRecordFits(const CDetail& record, const std::string& rest,
                                      bool bTownBegins, const CFirstUnitFilter& filter) {
    const std::string& town = record.m_strTown;
    const std::string& note = record.m_strNote;
    if (Contains(town, scanword::kWave)) {
        // The town name is itself a condition.
        if (Contains(town, scanword::kChiwari)) {
            return MatchNotation(town, rest, record) || MatchNotation(note, rest, record);
        }
        return MatchNotation(town, rest, record) && MatchNotation(note, rest, record);
    }
    if (town.empty()) {
        m_strMatchCode = FormatPostCode(record.m_strCode);
        return false;
    }
    if (bTownBegins) {
        if (note == kWholeBuilding) {
            m_strMatchCode = FormatPostCode(record.m_strCode);
            if (NamesBuilding(rest)) m_bBuilding = true;
        }
        if (note.empty()) return true;
        if (note == scanword::kSonota) {
            m_strMatchCode = FormatPostCode(record.m_strCode);
            return false;
        }
        if (note == kExceptBuildings) {
            if (!m_bBuilding) m_strMatchCode = FormatPostCode(record.m_strCode);
            return false;
        }
        const std::string townRest = rest.substr(std::min(town.size(), rest.size()));
        return MatchNotation(note, townRest, record);
    }
    if (filter.MayBegin(note) && MatchAddressName(rest, note) != 0)
        m_strMatchCode = FormatPostCode(record.m_strCode);
    return false;
}
