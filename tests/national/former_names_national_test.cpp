// Addresses written with former municipality names, against the national dictionary built with the
// project's change list: a table of real changes of each kind, and over the whole list, every town
// of a successor that is named after a former municipality resolves from its old address to its
// own code, and to no other.
#include <gtest/gtest.h>

#include <map>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "resolve/head/FormerNames.h"
#include "support/AddressSet.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

class NationalFormerNames : public NationalControlTest {
protected:
    void SetUp() override {
        if (ChangeListPath().empty()) GTEST_SKIP() << "no data/municipality-changes.csv";
        NationalControlTest::SetUp();
    }
};

struct FormerCase {
    const char* written;
    const char* code;  // "" for no code
    const char* address1;
    const char* address2;  // nullptr: not checked
    const char* former;    // the former name read, "" for a current one
};

const FormerCase kFormerCases[] = {
    // A town merged into a city: the old name lives on at the head of its towns' names.
    {"愛知県幡豆郡一色町赤羽１２－３", "444-0427", "愛知県西尾市", "一色町赤羽１２－３",
     "幡豆郡一色町"},
    {"愛知県一色町赤羽１２－３", "444-0427", "愛知県西尾市", "一色町赤羽１２－３", "幡豆郡一色町"},
    {"一色町赤羽１２－３", "444-0427", "愛知県西尾市", "一色町赤羽１２－３", "幡豆郡一色町"},
    {"北海道常呂郡常呂町常呂５７３", "093-0210", "北海道北見市", "常呂町常呂５７３",
     "常呂郡常呂町"},
    // With the 「字」 or 「大字」 that old addresses often write before the town.
    {"北海道常呂郡常呂町字常呂５７３", "093-0210", "北海道北見市", "常呂町常呂５７３",
     "常呂郡常呂町"},
    {"愛知県幡豆郡一色町大字赤羽１２－３", "444-0427", "愛知県西尾市", "一色町赤羽１２－３",
     "幡豆郡一色町"},
    // Its stem: 大曲市 in 大仙市, a town's name kept as it was.
    {"秋田県仙北郡田沢湖町生保内", "014-1201", "秋田県仙北市", "田沢湖生保内", "仙北郡田沢湖町"},
    {"新潟県南魚沼郡大和町浦佐", "949-7302", "新潟県南魚沼市", "浦佐", "南魚沼郡大和町"},
    // Into a designated city: the ward is found by the towns.
    {"新潟県新津市本町１丁目", "956-0864", "新潟県新潟市秋葉区", "新津本町１丁目", "新津市"},
    {"大阪府南河内郡美原町黒山", "587-0002", "大阪府堺市美原区", "黒山", "南河内郡美原町"},
    {"静岡県浜北市貴布祢", "434-0038", "静岡県浜松市浜名区", "貴布祢", "浜北市"},
    // Renames, one followed by a merger, one into another prefecture's city.
    {"北海道静内郡静内町御幸町１丁目", "056-0017", "北海道日高郡新ひだか町", "静内御幸町１丁目",
     "静内郡静内町"},
    {"兵庫県篠山市北新町", "669-2332", "兵庫県丹波篠山市", "北新町", "篠山市"},
    {"愛知県北設楽郡稲武町武節町", "441-2522", "愛知県豊田市", "武節町", "北設楽郡稲武町"},
    {"長野県木曽郡山口村山口", "508-0501", "岐阜県中津川市", "山口", "木曽郡山口村"},
    // Two municipalities in one line of the list; a successor spelt with 「ケ」 for 「ヶ」.
    {"福岡県宗像郡津屋崎町津屋崎", "811-3304", "福岡県福津市", "津屋崎", "宗像郡津屋崎町"},
    {"佐賀県神埼郡三田川町吉田", "842-0031", "佐賀県神埼郡吉野ヶ里町", "吉田", "神埼郡三田川町"},
    // A former name that another prefecture still uses: the current one wins where it is read.
    {"大和町吉岡", "981-3621", "宮城県黒川郡大和町", "吉岡", ""},
    {"新潟県大和町浦佐", "949-7302", "新潟県南魚沼市", "浦佐", "南魚沼郡大和町"},
    // A current name wins, also one that the list names as merged (南部町 took in 富沢町).
    {"西尾市一色町赤羽", "444-0427", "愛知県西尾市", "一色町赤羽", ""},
    {"山梨県南巨摩郡南部町福士", "409-2102", "山梨県南巨摩郡南部町", "福士", ""},
    // Divided between two successors: no guess.
    {"山梨県西八代郡上九一色村梯", "", "山梨県", "", "西八代郡上九一色村"},
    {"山梨県西八代郡上九一色村精進", "", "山梨県", "", "西八代郡上九一色村"},
};

}  // namespace

TEST_F(NationalFormerNames, RealChangesResolveToTheirSuccessorsTowns) {
    for (const FormerCase& c : kFormerCases) {
        SCOPED_TRACE(c.written);
        ResolveCp932(Utf8ToCp932(c.written));
        EXPECT_EQ(ctrl->m_szPostCode, c.code);
        EXPECT_EQ(Utf8(ctrl->m_szAddress1), c.address1);
        if (c.address2) {
            EXPECT_EQ(Utf8(ctrl->m_szAddress2), c.address2);
        }
        EXPECT_EQ(Utf8(ctrl->LastResolution().strFormer), c.former);
        EXPECT_EQ(MatchLevelName(ctrl->LastResolution().nMatchLevel),
                  std::string(*c.code ? "town" : "prefecture"));
    }
}

TEST_F(NationalFormerNames, ExplainShowsTheFormerReading) {
    const std::string steps = Utf8(ctrl->ExplainAddress(Utf8ToCp932("幡豆郡一色町赤羽１２－３")));
    EXPECT_NE(steps.find("reading: 愛知県幡豆郡一色町 (former name"), std::string::npos) << steps;
    EXPECT_NE(steps.find("successor of 幡豆郡一色町"), std::string::npos) << steps;
    EXPECT_NE(steps.find("answer: 444-0427"), std::string::npos) << steps;
}

// Every town of a successor named after a former municipality (after its full name or its stem,
// 「一色町赤羽」 and 「静内御幸町」), written as it was before the change (with and without a
// 「字」 before the town), gets the code that its current address gets, and never another code.
TEST_F(NationalFormerNames, TownsNamedAfterFormerNamesResolveFromTheirOldAddresses) {
    const CImageFormerNames names(*ctrl->Image());
    ASSERT_GT(names.Names().size(), 1700u);
    const CHeader& header = ctrl->Header();
    // Municipality entry -> the former names whose one successor holds it.
    std::map<int, std::vector<const CFormerName*>> formersOf;
    for (const CFormerName& f : names.Names()) {
        if (f.aSuccessors.size() != 1) continue;
        for (const int j : f.aSuccessors.front()) formersOf[j].push_back(&f);
    }
    const auto afterDistrict = [](const std::string& name) {
        const std::size_t gun = name.find("\x8C\x53");  // 郡
        return gun == std::string::npos || gun % 2 ? name : name.substr(gun + 2);
    };
    const auto prefectureOf = [&](int j) {
        for (const CIndex1& p : header.m_aIndex1) {
            if (j >= p.m_wIndex2First && j < p.m_wIndex2First + p.m_wIndex2Count)
                return p.m_strName;
        }
        return std::string();
    };

    long tried = 0, own = 0, none = 0, other = 0;
    std::vector<std::string> wrong, missed;
    std::map<const CFormerName*, bool> formersTried;
    for (const GeneratedAddress& a : GenerateAddresses(*ctrl)) {
        if (!a.bCovered) continue;
        const auto it = formersOf.find(a.nMunicipality);
        if (it == formersOf.end()) continue;
        ctrl->LoadDetails(a.nMunicipality);
        const std::string& town = ctrl->m_details[a.nRecord].m_strTown;
        const std::string head =
            prefectureOf(a.nMunicipality) + header.m_aIndex2[a.nMunicipality].m_strName;
        if (!a.strAddress.starts_with(head)) continue;
        const std::string current = a.strAddress;
        bool currentResolved = false;
        for (const CFormerName* f : it->second) {
            const std::string oldName = afterDistrict(f->strName);
            const std::string stem = oldName.substr(0, oldName.size() - 2);
            std::size_t named = 0;
            if (town.starts_with(oldName)) {
                named = oldName.size();
            } else if (!stem.empty() && town.starts_with(stem)) {
                named = stem.size();
            }
            // The town named exactly as the old municipality was is no address of a town there.
            if (named == 0 || named >= town.size()) continue;
            // Only addresses that write the town as the record does (not a variant of it).
            if (current.compare(head.size(), named, town, 0, named) != 0) continue;
            if (!currentResolved) {
                ResolveCp932(current);
                if (ctrl->m_szPostCode != a.strCode) break;  // a matter of today's resolution
                currentResolved = true;
            }
            formersTried[f] = true;
            // As it was written, and with the 「字」 that old addresses often put before the town.
            for (const std::string aza : {"", "\x8E\x9A"}) {
                const std::string old = header.m_aIndex1[f->nPrefecture].m_strName + f->strName +
                                        aza + current.substr(head.size() + named);
                ++tried;
                ResolveCp932(old);
                if (ctrl->m_szPostCode == a.strCode) {
                    ++own;
                } else if (ctrl->m_szPostCode.empty()) {
                    ++none;
                    if (missed.size() < 10)
                        missed.push_back("  " + Utf8(old) + " (" + a.strCode + ")");
                } else if (++other <= 20) {
                    wrong.push_back("  " + Utf8(old) + " -> " + ctrl->m_szPostCode + ", its town " +
                                    Utf8(current) + " is " + a.strCode);
                }
            }
        }
    }
    std::string report;
    for (const std::string& line : wrong) report += line + "\n";
    for (const std::string& line : missed) report += line + "\n";
    std::printf(
        "%ld old addresses of towns named after %zu former names: %ld their own code, %ld "
        "no code, %ld another code\n",
        tried, formersTried.size(), own, none, other);
    EXPECT_GT(tried, 30000);
    EXPECT_EQ(other, 0) << report;
    EXPECT_GE(static_cast<double>(own), 0.99 * static_cast<double>(tried)) << report;
}
