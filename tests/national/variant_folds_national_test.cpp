// The variant folds against the national file: they never make two names of one municipality (or
// two municipalities of one prefecture) alike, and the old and variant forms that people write for
// real names resolve as the national file's spelling does, which the answer keeps.
#include <gtest/gtest.h>

#include <map>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "platform/MbString.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"
#include "text/Numerals.h"
#include "text/VariantFolds.h"

namespace {

// The text with each unit replaced by the unit it is compared as.
std::string Folded(const std::string& text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!IsDBCSLeadByte(static_cast<unsigned char>(text[pos])) || pos + 1 == text.size()) {
            out += text[pos++];
            continue;
        }
        const int unit = FoldedUnitCode(UnitCodeAt(text, pos));
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
        pos += 2;
    }
    return out;
}

using NationalFolds = NationalControlTest;

// Adds `name` to the names of its scope; on a second distinct name of the same folded form, notes
// the pair.
void Note(std::map<std::string, std::string>& seen, const std::string& scope,
          const std::string& name, std::vector<std::string>& clashes) {
    const auto [it, added] = seen.emplace(Folded(name), name);
    if (!added && it->second != name)
        clashes.push_back(Utf8(scope + ": " + it->second + " / " + name));
}

}  // namespace

TEST_F(NationalFolds, NoTwoNamesOfOneScopeFoldTogether) {
    const CHeader& header = ctrl->Header();
    std::vector<std::string> clashes;
    std::size_t towns = 0, folding = 0;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        std::map<std::string, std::string> municipalities;
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const std::string& municipality = header.m_aIndex2[j].m_strName;
            Note(municipalities, pref.m_strName, municipality, clashes);
            std::map<std::string, std::string> names;
            const int count = ctrl->LoadDetails(j);
            for (int k = 0; k < count; ++k) {
                const std::string& town = ctrl->m_details[k].m_strTown;
                ++towns;
                folding += Folded(town) != town;
                Note(names, pref.m_strName + municipality, town, clashes);
            }
        }
    }
    EXPECT_GT(towns, 100000u);
    EXPECT_GT(folding, 500u);  // the folds do reach the file's names
    EXPECT_TRUE(clashes.empty()) << clashes.size() << " clashes, first " << clashes.front();
}

// The text with each unit that has another form written with it.
std::string InOtherForms(const std::string& text, const std::map<int, int>& otherForm) {
    std::string written = text;
    for (std::size_t pos = 0; pos + 1 < text.size(); pos += 2) {
        const auto other = otherForm.find(UnitCodeAt(text, pos));
        if (other == otherForm.end()) continue;
        written[pos] = static_cast<char>(other->second >> 8);
        written[pos + 1] = static_cast<char>(other->second & 0xFF);
    }
    return written;
}

// Every town name of the file that holds characters with another form, written with those forms
// (an old form for each new one the file writes, and the other way round): it resolves as the
// file's spelling does, after the prefecture and municipality as the file spells them and as
// written in other forms too.
TEST_F(NationalFolds, EveryTownWrittenInAnotherFormResolvesAsWritten) {
    // For each form compared, another unit that folds to it (the JIS X 0208 one before the
    // extension rows).
    std::map<int, int> otherForm;
    for (int code = 0xFCFC; code >= 0x8140; --code) {
        if (TakesPartInFold(code) && FoldedUnitCode(code) != code) {
            otherForm[FoldedUnitCode(code)] = code;
            otherForm.emplace(code, FoldedUnitCode(code));
        }
    }
    const CHeader& header = ctrl->Header();
    long tried = 0, same = 0;
    std::vector<std::string> samples;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const std::string head = pref.m_strName + header.m_aIndex2[j].m_strName;
            const int count = ctrl->LoadDetails(j);
            std::vector<std::string> towns;
            for (int k = 0; k < count; ++k) {
                const CDetail& d = ctrl->m_details[k];
                if (d.m_strNote.empty() && !d.m_strTown.empty()) towns.push_back(d.m_strTown);
            }
            const std::string writtenHead = InOtherForms(head, otherForm);
            for (const std::string& town : towns) {
                const std::string written = InOtherForms(town, otherForm);
                if (written == town) continue;
                ctrl->m_szFullAddress = head + town;
                ctrl->OnSzFullAddressChanged();
                const std::string code = ctrl->m_szPostCode;
                if (code.empty()) continue;
                for (const std::string& text : {head + written, writtenHead + written}) {
                    ctrl->m_szFullAddress = text;
                    ctrl->OnSzFullAddressChanged();
                    ++tried;
                    if (ctrl->m_szPostCode == code) {
                        ++same;
                    } else if (samples.size() < 10) {
                        samples.push_back(Utf8(text) + " -> " + ctrl->m_szPostCode + ", " + code +
                                          " as the file spells it");
                    }
                }
            }
        }
    }
    std::cout << same << " of " << tried << " towns written in another form resolve alike\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    EXPECT_GT(tried, 10000);
    EXPECT_EQ(same, tried);
}

namespace {

struct VariantCase {
    const char* written;
    const char* code;
    const char* address1;  // as the national file spells it
};

// Municipality and town names written with the other form of a character that the national file
// spells: old forms, their new forms, and substitutes.
const VariantCase kVariantCases[] = {
    // The municipality names: 塩竈市, 須惠町, 鰺ヶ沢町, 檮原町, 龍ケ崎市.
    {"宮城県塩釜市旭町１－１", "985-0026", "宮城県塩竈市"},
    {"塩釜市海岸通", "985-0002", "宮城県塩竈市"},
    {"宮城県塩竃市本町", "985-0052", "宮城県塩竈市"},
    {"福岡県糟屋郡須恵町植木１", "811-2112", "福岡県糟屋郡須惠町"},
    {"須恵町須惠２２", "811-2113", "福岡県糟屋郡須惠町"},
    {"青森県西津軽郡鯵ヶ沢町赤石町", "038-2731", "青森県西津軽郡鰺ヶ沢町"},
    {"鯵ケ沢町舞戸町", "038-2761", "青森県西津軽郡鰺ヶ沢町"},
    {"高知県高岡郡梼原町井高", "785-0666", "高知県高岡郡檮原町"},
    {"茨城県竜ケ崎市", "301-0000", "茨城県龍ケ崎市"},
    // Town names, each with the other form of one character.
    {"富山県氷見市藪田", "935-0425", "富山県氷見市"},
    {"静岡県藤枝市上藪田字澤田１", "426-0202", "静岡県藤枝市"},
    {"愛知県名古屋市守山区薮田町", "463-0026", "愛知県名古屋市守山区"},
    {"三重県度会郡南伊勢町新桑釜", "516-1536", "三重県度会郡南伊勢町"},        // 竈釜
    {"福岡県糟屋郡須惠町上須恵", "811-2114", "福岡県糟屋郡須惠町"},            // 惠恵
    {"福岡県小郡市上西鯵坂", "838-0136", "福岡県小郡市"},                      // 鰺鯵
    {"高知県高岡郡檮原町梼原", "785-0610", "高知県高岡郡檮原町"},              // 檮梼
    {"新潟県上越市藪野", "943-0131", "新潟県上越市"},                          // 薮藪
    {"京都府京都市山科区東野狐薮町", "607-8155", "京都府京都市山科区"},        // 藪薮
    {"岩手県遠野市宮守町上鱒澤", "028-0302", "岩手県遠野市"},                  // 沢澤
    {"長崎県五島市三井楽町浜ノ畔", "853-0601", "長崎県五島市"},                // 濱浜
    {"愛媛県宇和島市津島町田之濱", "798-3357", "愛媛県宇和島市"},              // 浜濱
    {"北海道北見市留邊蘂町宮下町", "091-0008", "北海道北見市"},                // 辺邊
    {"広島県福山市神邉町湯野", "720-2121", "広島県福山市"},                    // 辺邉
    {"山形県鶴岡市東新齋町", "997-0043", "山形県鶴岡市"},                      // 斎齋
    {"北海道虻田郡倶知安町末廣", "044-0063", "北海道虻田郡倶知安町"},          // 広廣
    {"千葉県市原市西國吉", "290-0231", "千葉県市原市"},                        // 国國
    {"和歌山県田辺市竜神村殿原", "645-0413", "和歌山県田辺市"},                // 龍竜
    {"愛知県岡崎市龍美西", "444-0875", "愛知県岡崎市"},                        // 竜龍
    {"宮城県遠田郡美里町中髙城", "987-0025", "宮城県遠田郡美里町"},            // 高髙
    {"千葉県千葉市中央区川﨑町", "260-0835", "千葉県千葉市中央区"},            // 崎﨑
    {"茨城県龍ケ崎市上大德新町", "301-0817", "茨城県龍ケ崎市"},                // 徳德
    {"徳島県板野郡上板町瀨部", "771-1350", "徳島県板野郡上板町"},              // 瀬瀨
    {"兵庫県神戸市西区櫻が丘中町", "651-2226", "兵庫県神戸市西区"},            // 桜櫻
    {"栃木県さくら市桜野", "329-1312", "栃木県さくら市"},                      // 櫻桜
    {"千葉県いすみ市萬木", "298-0111", "千葉県いすみ市"},                      // 万萬
    {"千葉県旭市万歳", "289-0505", "千葉県旭市"},                              // 萬万
    {"佐賀県佐賀市西與賀町高太郎", "840-0036", "佐賀県佐賀市"},                // 与與
    {"福岡県飯塚市佐与", "820-1113", "福岡県飯塚市"},                          // 與与
    {"鳥取県鳥取市壽町", "680-0813", "鳥取県鳥取市"},                          // 寿壽
    {"栃木県真岡市八条", "321-4303", "栃木県真岡市"},                          // 條条
    {"北海道河西郡中札内村東四條南", "089-1344", "北海道河西郡中札内村"},      // 条條
    {"青森県東津軽郡外ヶ浜町三厩鎧島", "030-1713", "青森県東津軽郡外ヶ浜町"},  // 嶋島
    {"新潟県上越市大嶋区菖蒲", "942-1216", "新潟県上越市"},                    // 島嶋
    {"宮城県登米市南方町新鳩峰", "987-0441", "宮城県登米市"},                  // 峯峰
    {"鹿児島県南さつま市金峯町池辺", "899-3405", "鹿児島県南さつま市"},        // 峰峯
    {"富山県富山市下富居", "930-0814", "富山県富山市"},                        // 冨富
    {"埼玉県狭山市冨士見", "350-1306", "埼玉県狭山市"},                        // 富冨
    {"香川県高松市旅篭町", "760-0057", "香川県高松市"},                        // 籠篭
    {"福島県伊達市籠田", "960-0485", "福島県伊達市"},                          // 篭籠
    {"新潟県新潟市西蒲区槙島", "959-0433", "新潟県新潟市西蒲区"},              // 槇槙
    {"三重県伊賀市槇山", "518-1326", "三重県伊賀市"},                          // 槙槇
    {"石川県小松市岩淵町", "923-0073", "石川県小松市"},                        // 渕淵
    {"福岡県北九州市八幡東区川渕町", "805-0012", "福岡県北九州市八幡東区"},    // 淵渕
    {"岩手県二戸市浄法寺町八幡館", "028-6863", "岩手県二戸市"},                // 舘館
    {"青森県平川市杉舘宮元", "036-0161", "青森県平川市"},                      // 館舘
    {"京都府南丹市美山町三野", "601-0773", "京都府南丹市"},                    // 埜野
    {"山口県熊毛郡平生町曾根", "742-1107", "山口県熊毛郡平生町"},              // 曽曾
    {"新潟県上越市上曽根", "943-0424", "新潟県上越市"},                        // 曾曽
    {"三重県志摩市浜島町檜山路", "517-0401", "三重県志摩市"},                  // 桧檜
    {"北海道久遠郡せたな町北桧山区栄", "049-4751", "北海道久遠郡せたな町"},    // 檜桧
    {"宮城県大崎市三本木齊田", "989-6314", "宮城県大崎市"},                    // 斉齊
};

}  // namespace

TEST_F(NationalFolds, WrittenVariantsResolveToTheFileSpelling) {
    for (const VariantCase& c : kVariantCases) {
        ctrl->m_szFullAddress = Utf8ToCp932(c.written);
        ctrl->OnSzFullAddressChanged();
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.written;
        EXPECT_EQ(Utf8(ctrl->m_szAddress1), c.address1) << c.written;
    }
}
