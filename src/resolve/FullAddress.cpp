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

// `word` found character by character; the byte search first refuses most texts quickly.
bool Contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos &&
           MbFind(text, word) != std::string_view::npos;
}

bool NamesBuilding(std::string_view rest) {
    return std::any_of(std::begin(kBuildingWords), std::end(kBuildingWords),
                       [rest](std::string_view word) { return Contains(rest, word); });
}

constexpr const char* kMatchLevelNames[] = {"none", "prefecture", "municipality",
                                            "town", "number",     "building"};

// The readings' municipality entries, each once, in reading order.
std::vector<const CHeadReading*> DistinctMunicipalities(const std::vector<CHeadReading>& readings) {
    std::vector<const CHeadReading*> distinct;
    for (const CHeadReading& r : readings) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const CHeadReading* d) {
            return d->nMunicipality == r.nMunicipality;
        });
        if (!seen) distinct.push_back(&r);
    }
    return distinct;
}

// The prefecture that all the readings share, or -1.
int SharedPrefecture(const std::vector<const CHeadReading*>& readings) {
    if (readings.empty()) return -1;
    const int p = readings.front()->nPrefecture;
    for (const CHeadReading* r : readings) {
        if (r->nPrefecture != p) return -1;
    }
    return p;
}

}  // namespace

const char* MatchLevelName(std::int32_t nLevel) {
    return nLevel >= MATCH_NONE && nLevel <= MATCH_BUILDING ? kMatchLevelNames[nLevel] : "";
}

void CAddressResolver::ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                                          std::string& szAddress1, std::string& szAddress2,
                                          std::string& szPostCode) {
    ResolveInto(dic, szFullAddress, szAddress1, szAddress2, szPostCode);
    if (m_pTrace) {
        TraceLine("answer: " + (szPostCode.empty() ? std::string("(no code)") : szPostCode) + " [" +
                  szAddress1 + "][" + szAddress2 + "] match " + MatchLevelName(m_nMatchLevel));
    }
}

void CAddressResolver::ResolveInto(CDictionaryStore& dic, std::string& szFullAddress,
                                   std::string& szAddress1, std::string& szAddress2,
                                   std::string& szPostCode) {
    const std::string text = NormalizeAddressText(szFullAddress);
    szAddress1.clear();
    szAddress2.clear();
    szPostCode.clear();
    m_nMatchLevel = MATCH_NONE;
    FoldForComparison(text, m_strCompare, m_aComparePos);
    TraceLine("normalised: " + text);
    if (m_strCompare != text) TraceLine("compared as: " + m_strCompare);
    const CHeader& header = dic.m_header;

    const int stated = ReadHead(header);
    CHeadReading reading;
    int certain = -1;
    if (!ChooseReading(dic, stated, reading, certain)) {
        if (certain >= 0) {
            szAddress1 = header.m_aIndex1[certain].m_strName;
            m_nMatchLevel = MATCH_PREFECTURE;
        }
        return;
    }
    szAddress1 = header.m_aIndex1[reading.nPrefecture].m_strName +
                 header.m_aIndex2[reading.nMunicipality].m_strName;
    m_nMatchLevel = MATCH_MUNICIPALITY;
    const std::size_t start = TownStart(reading);
    const std::string rest = m_strCompare.substr(start);
    TraceLine("municipality: " + szAddress1 + " (" + reading.pszHow + "); rest: " + rest);

    const int count = dic.LoadDetails(reading.nMunicipality);
    int found = -1;
    if (WalkTownRecords(dic, count, rest, found)) {
        szPostCode = FormatPostCode(dic.m_details[found].m_strCode);
        m_nMatchLevel = MATCH_TOWN;
    } else if (!m_strMatchCode.empty()) {
        szPostCode = m_strMatchCode;
    }
    if (!szPostCode.empty()) szAddress2 = text.substr(m_aComparePos[start]);
}

std::size_t CAddressResolver::TownStart(const CHeadReading& reading) const {
    const std::size_t start = reading.nRest;
    return std::string_view(m_strCompare).substr(start).starts_with(kAza) ? start + kAza.size()
                                                                          : start;
}

bool CAddressResolver::ChooseReading(CDictionaryStore& dic, int nStated, CHeadReading& chosen,
                                     int& nCertain) {
    const CHeader& header = dic.m_header;
    nCertain = nStated;
    for (const CHeadReading& r : m_aReadings) {
        TraceLine(std::string("reading: ") + header.m_aIndex1[r.nPrefecture].m_strName +
                  header.m_aIndex2[r.nMunicipality].m_strName + " (" + r.pszHow + ")");
    }
    const std::vector<const CHeadReading*> distinct = DistinctMunicipalities(m_aReadings);
    if (distinct.empty()) {
        TraceLine(nStated >= 0 ? "no municipality of the prefecture begins the rest"
                               : "no prefecture or municipality begins the address");
        return false;
    }
    if (distinct.size() == 1) {
        chosen = *distinct.front();
        return true;
    }
    // Several municipalities fit the head: the one whose towns fit the rest decides.
    std::vector<const CHeadReading*> fitting;
    for (const CHeadReading* r : distinct) {
        const bool fits = HasTownFitting(dic, r->nMunicipality, m_strCompare.substr(TownStart(*r)));
        TraceLine(std::string("  ") + header.m_aIndex1[r->nPrefecture].m_strName +
                  header.m_aIndex2[r->nMunicipality].m_strName +
                  (fits ? ": has a town that fits" : ": no town fits"));
        if (fits) fitting.push_back(r);
    }
    if (fitting.size() == 1) {
        chosen = *fitting.front();
        return true;
    }
    nCertain = SharedPrefecture(fitting.empty() ? distinct : fitting);
    TraceLine("ambiguous: " + std::to_string(fitting.empty() ? distinct.size() : fitting.size()) +
              " municipalities fit");
    return false;
}

bool CAddressResolver::HasTownFitting(CDictionaryStore& dic, int j, const std::string& rest) {
    std::string* const trace = m_pTrace;  // the trial walks are not part of the answer's trace
    m_pTrace = nullptr;
    const int count = dic.LoadDetails(j);
    int found = -1;
    const bool fits = WalkTownRecords(dic, count, rest, found);
    m_pTrace = trace;
    return fits;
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
        const std::string fallbackBefore = m_pTrace ? m_strMatchCode : std::string();
        const bool fits = TownRecordFits(record, rest, bTownBegins, filter);
        if (m_pTrace) TraceRecord(record, bTownBegins, fits, fallbackBefore != m_strMatchCode);
        if (fits) {
            found = k;
            return true;
        }
    }
    return false;
}

void CAddressResolver::TraceRecord(const CDetail& record, bool bTownBegins, bool bFits,
                                   bool bFallback) {
    const bool bCondition = Contains(record.m_strTown, scanword::kWave);
    if (!bFits && !bFallback && !bTownBegins && !bCondition) return;  // not tried
    std::string why;
    if (bFits) {
        why = record.m_strNote.empty() || bCondition ? "taken: the town fits"
                                                     : "taken: the note fits";
    } else if (record.m_strTown.empty()) {
        why = "kept as the fallback: the municipality's catch-all";
    } else if (!bTownBegins && !bCondition) {
        why = "kept as the fallback: its note begins the rest";
    } else {
        why = bFallback ? "kept as the fallback: " + record.m_strNote
                        : std::string("refused: the note does not fit");
    }
    TraceLine("  record [" + record.m_strTown + "](" + record.m_strNote + ") " +
              FormatPostCode(record.m_strCode) + ": " + why);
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
