// Town names as people write them with place-type words, against the national dictionary: 大字,
// 字 and 小字 before the town name, at a joint inside it and before a word of its note, and town
// names that list several names. Real records first, then every town of such a form in the file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "resolve/town/KyotoStreets.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"
#include "text/NumeralUnits.h"

namespace {

class NationalPlaceWords : public NationalControlTest {
protected:
    // The code and match level of a code page 932 address.
    std::pair<std::string, std::string> Resolve(const std::string& cp932) {
        ResolveCp932(cp932);
        return {ctrl->m_szPostCode, MatchLevelName(ctrl->LastResolution().nMatchLevel)};
    }
};

struct RecordCase {
    const char* written;
    const char* code;  // the record's
};

const RecordCase kRecordCases[] = {
    // 大字 and 字 at a joint of the town name (KEN_ALL 常呂町常呂, 浪岡浪岡, 一箕町亀賀, …).
    {"北海道北見市常呂町字常呂５７３番地２", "093-0210"},
    {"青森県青森市浪岡大字浪岡字平野１８０", "038-1311"},
    {"福島県会津若松市一箕町大字亀賀字北柳原２５－１", "965-0005"},
    {"広島県福山市駅家町大字倉光１５６－１", "720-1132"},
    {"山口県下関市豊浦町大字川棚７２８７の５", "759-6301"},
    {"青森県むつ市脇野沢大字黒岩１２", "039-5333"},
    {"宮城県石巻市桃生町字太田１２３", "986-0311"},
    {"岩手県奥州市衣川大字瀬原１２３", "029-4422"},
    // The word begins like the name; the 字 of 大字 is not skipped alone (山都町大山中 is
    // another town); a name that itself holds 字 (栗沢町万字曙町).
    {"北海道釧路市阿寒町大字大正", "085-0232"},
    {"福島県喜多方市山都町大字山中", "969-4169"},
    {"長崎県雲仙市吾妻町大字木場名１２３", "859-1102"},
    {"北海道岩見沢市栗沢町万字曙町", "068-3154"},
    {"北海道岩見沢市栗沢町字万字曙町", "068-3154"},
    // 字 or 小字 before a word of the town's note: the record that names it, over その他.
    {"岩手県一関市山目字才天２２７番地", "021-0035"},
    {"北海道苫前郡羽幌町大字天売字和浦９４番１０１", "078-3953"},
    {"北海道苫前郡羽幌町天売小字和浦９４", "078-3953"},
    {"徳島県美馬市美馬町字鍵掛４５－１", "771-2105"},
    {"岩手県一関市花泉町涌津字道下５２番地２６", "029-3105"},
    {"徳島県板野郡藍住町奥野字和田１１７番地６", "771-1202"},
    {"徳島県板野郡藍住町奥野字東原１", "771-1201"},  // no word of a note: その他
    {"北海道石狩市厚田聚富字中央１２３", "061-3331"},
    {"広島県広島市佐伯区湯来町菅沢字黒谷１２３", "738-0513"},
    {"石川県金沢市大桑町字中平１２３", "921-8046"},
    // A town in two parts, its chomes and its 大字: a 字 after the town is the 大字's.
    {"福岡県福岡市西区大字橋本字川端１２３", "819-0033"},
    {"東京都日野市豊田字上谷１２３", "191-0051"},
    // Town names that list names: each of them is the record's town.
    {"岩手県和賀郡西和賀町樺沢１６地割２３５", "029-5502"},
    {"岩手県和賀郡西和賀町樺沢１７地割２３５", "029-5502"},
    {"岩手県和賀郡西和賀町穴明２２地割１２", "029-5503"},
    {"岩手県和賀郡西和賀町湯本３０地割５", "029-5505"},
    {"岩手県和賀郡西和賀町細内６９地割", "029-5523"},
    {"愛知県新城市奥井道１", "441-1324"},
    {"香川県小豆郡土庄町甲５５９－２", "761-4101"},  // 「甲、乙」（その他）
    {"香川県小豆郡土庄町乙本町", "761-4106"},        // 「甲、乙」（本町）
};

bool IsOneOf(const std::string& unit, std::initializer_list<const char*> utf8) {
    for (const char* u : utf8) {
        if (unit == Sj(u)) return true;
    }
    return false;
}

// The entries of a note at its 「、」, each as the place word it begins with (none for an entry
// that begins with a numeral) and whether it is that word alone: no numerals, brackets, ranges or
// fixed words after it.
std::vector<std::pair<std::string, bool>> NoteWords(const std::string& note) {
    std::vector<std::pair<std::string, bool>> words;
    std::string word;
    bool alone = true, ended = false;
    const auto finish = [&] {
        if (!word.empty()) words.emplace_back(word, alone);
        word.clear();
        alone = true;
        ended = false;
    };
    for (std::size_t k = 0; k + 1 < note.size(); k += 2) {
        const std::string unit = note.substr(k, 2);
        if (unit == Sj("、")) {
            finish();
            continue;
        }
        if (IsNumeralUnit(unit) ||
            IsOneOf(unit, {"「", "」", "（", "）", "～", "・", "丁", "番", "号", "階", "除"})) {
            alone = false;
            ended = true;
        }
        if (!ended) word += unit;
    }
    finish();
    return words;
}

}  // namespace

TEST_F(NationalPlaceWords, RealRecordsWrittenWithPlaceWords) {
    for (const RecordCase& c : kRecordCases) {
        const auto [code, match] = Resolve(Sj(c.written));
        EXPECT_EQ(code, c.code) << c.written;
        EXPECT_EQ(match, "town") << c.written;
    }
}

// Every town of one record without a note whose name goes on after a former municipality
// (「…町」, 「…村」), written with 大字 and with 字 at that joint: the town's own code.
TEST_F(NationalPlaceWords, EveryTownWithPlaceWordsAtItsJoint) {
    const CHeader& header = ctrl->Header();
    long own = 0, total = 0;
    std::vector<std::string> samples;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const std::string head = pref.m_strName + header.m_aIndex2[j].m_strName;
            const int count = ctrl->LoadDetails(j);
            std::map<std::string, int> records;
            for (int k = 0; k < count; ++k) ++records[ctrl->m_details[k].m_strTown];
            std::vector<std::pair<std::string, std::string>> written;
            for (int k = 0; k < count; ++k) {
                const CDetail& d = ctrl->m_details[k];
                const std::string& town = d.m_strTown;
                if (!d.m_strNote.empty() || records[town] != 1) continue;
                for (std::size_t at = 4; at + 4 <= town.size(); at += 2) {
                    const std::string before = town.substr(at - 2, 2), after = town.substr(at, 2);
                    if (!IsOneOf(before, {"町", "村"}) || IsNumeralUnit(after) ||
                        IsOneOf(after, {"町", "村", "丁", "字", "、", "～"})) {
                        continue;
                    }
                    for (const char* word : {"大字", "字"}) {
                        written.emplace_back(
                            head + town.substr(0, at) + Sj(word) + town.substr(at) + Sj("１２３"),
                            FormatPostCode(d.m_strCode));
                    }
                    break;
                }
            }
            for (const auto& [text, code] : written) {
                ++total;
                const bool fits = Resolve(text).first == code;
                own += fits;
                if (!fits && samples.size() < 10)
                    samples.push_back(Utf8(text) + " -> " + ctrl->m_szPostCode + ", record " +
                                      code);
            }
        }
    }
    std::cout << own << " of " << total
              << " towns written with 大字/字 at a joint find their record\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    EXPECT_GT(total, 10000);
    EXPECT_GE(own, 0.99 * total);
}

// Every word of a note of a town that has a 「その他」 record, written after 字 and with 大字
// before the town: the record whose note names it alone (words that two records name, or one with
// numbers after them, are left out).
TEST_F(NationalPlaceWords, EveryNoteWordAfterAzaOverSonota) {
    const CHeader& header = ctrl->Header();
    long own = 0, total = 0;
    std::vector<std::string> samples;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            if (IsKyotoWard(header.m_aIndex2[j].m_strName)) continue;  // streets, not 字
            const std::string head = pref.m_strName + header.m_aIndex2[j].m_strName;
            const int count = ctrl->LoadDetails(j);
            std::set<std::string> withSonota;
            std::map<std::pair<std::string, std::string>, std::set<std::string>> codesOf;
            for (int k = 0; k < count; ++k) {
                const CDetail& d = ctrl->m_details[k];
                if (d.m_strNote == Sj("その他")) withSonota.insert(d.m_strTown);
                for (const auto& [word, alone] : NoteWords(d.m_strNote)) {
                    if (word.size() < 4 || word == Sj("その他") || word == Sj("大字")) continue;
                    codesOf[{d.m_strTown, word}].insert(alone ? FormatPostCode(d.m_strCode) : "");
                }
            }
            for (const auto& [key, codes] : codesOf) {
                const auto& [town, word] = key;
                if (town.empty() || codes.size() != 1 || codes.begin()->empty() ||
                    !withSonota.count(town)) {
                    continue;
                }
                for (const std::string& text :
                     {head + town + Sj("字") + word + Sj("１"),
                      head + Sj("大字") + town + Sj("字") + word + Sj("１")}) {
                    ++total;
                    const bool fits = Resolve(text).first == *codes.begin();
                    own += fits;
                    if (!fits && samples.size() < 10)
                        samples.push_back(Utf8(text) + " -> " + ctrl->m_szPostCode + ", record " +
                                          *codes.begin());
                }
            }
        }
    }
    std::cout << own << " of " << total << " note words after 字 find their record\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    EXPECT_GT(total, 1000);
    EXPECT_GE(own, 0.99 * total);
}
