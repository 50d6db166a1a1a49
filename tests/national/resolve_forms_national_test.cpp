// Addresses as people write them, against the national dictionary: each written form resolves as
// its full form does, the ambiguous ones stay at the level that is certain, and over every
// municipality of the file the short forms never take a code that their full form does not get.
#include <gtest/gtest.h>

#include <map>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "resolve/town/KyotoStreets.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

struct Resolved {
    std::string code, address1, address2, match;
};

class NationalForms : public NationalControlTest {
protected:
    // The text as a host gives it: UTF-8 through the host boundary into code page 932.
    Resolved Resolve(const std::string& utf8) { return ResolveCp932(Utf8ToCp932(utf8)); }
    Resolved ResolveCp932(const std::string& cp932) {
        NationalControlTest::ResolveCp932(cp932);
        return {ctrl->m_szPostCode, Utf8(ctrl->m_szAddress1), Utf8(ctrl->m_szAddress2),
                MatchLevelName(ctrl->LastResolution().nMatchLevel)};
    }
};

struct FormCase {
    const char* written;
    const char* full;
    bool bSameRest;  // szAddress2 as well (false where the rest keeps what the user wrote)
};

// By class: spaces between the parts; the prefecture without its suffix; no prefecture, no
// district; a designated city without its ward; variant characters and hyphens.
const FormCase kFormCases[] = {
    {"宮城県仙台市 若林区土樋999", "宮城県仙台市若林区土樋999", true},
    {"和歌山県和歌山市　七番丁19", "和歌山県和歌山市七番丁19", true},
    {"青森県上北郡 横浜町字三保野888", "青森県上北郡横浜町字三保野888", true},
    {" 北海道\t札幌市中央区\t大通西５丁目", "北海道札幌市中央区大通西５丁目", true},
    {"東京都　千代田区　丸の内　１－１", "東京都千代田区丸の内１－１", false},

    {"岩手花巻市材木町", "岩手県花巻市材木町", true},
    {"福島石川郡石川町下泉", "福島県石川郡石川町下泉", true},
    {"千葉市川市八幡", "千葉県市川市八幡", true},
    {"愛知名古屋市中区栄", "愛知県名古屋市中区栄", true},
    {"鹿児島三島村竹島", "鹿児島県鹿児島郡三島村竹島", true},
    {"京都京田辺市興戸", "京都府京田辺市興戸", true},
    {"大阪大阪狭山市狭山", "大阪府大阪狭山市狭山", true},

    {"串本町串本1234", "和歌山県東牟婁郡串本町串本1234", true},
    {"せたな町北檜山区北檜山", "北海道久遠郡せたな町北檜山区北檜山", true},
    {"山県郡安芸太田町加計", "広島県山県郡安芸太田町加計", true},
    {"山県市高富", "岐阜県山県市高富", true},
    {"石川町下泉", "福島県石川郡石川町下泉", true},
    {"山形村", "長野県東筑摩郡山形村", true},
    {"長野原町大津", "群馬県吾妻郡長野原町大津", true},
    {"京都郡苅田町新津", "福岡県京都郡苅田町新津", true},
    {"大阪狭山市狭山", "大阪府大阪狭山市狭山", true},
    {"東村山市本町", "東京都東村山市本町", true},
    {"府中町鶴江", "広島県安芸郡府中町鶴江", true},
    {"京都市北区出雲路神楽町", "京都府京都市北区出雲路神楽町", true},
    // Two municipalities of one name: the town decides.
    {"府中市府川町315", "広島県府中市府川町315", true},
    {"府中市分梅町", "東京都府中市分梅町", true},
    {"伊達市一本木", "福島県伊達市一本木", true},
    {"松前町出作", "愛媛県伊予郡松前町出作", true},
    {"森町姫川", "北海道茅部郡森町姫川", true},

    {"堺市中田出井町４丁６－１９", "大阪府堺市堺区中田出井町４丁６－１９", true},
    {"大阪市天満橋１丁目", "大阪府大阪市北区天満橋１丁目", true},
    {"大阪府大阪市網島町", "大阪府大阪市都島区網島町", true},
    {"札幌市大通東", "北海道札幌市中央区大通東", true},
    {"名古屋市青柳町", "愛知県名古屋市千種区青柳町", true},
    {"福岡県福岡市大岳", "福岡県福岡市東区大岳", true},

    {"兵庫県宝\uFA10市栄町", "兵庫県宝塚市栄町", true},
    {"東京都府中\u5DFF分梅町", "東京都府中市分梅町", true},
    {"大阪府髙槻市", "大阪府高槻市", true},
    {"長﨑県長﨑市", "長崎県長崎市", true},
    {"德島県德島市", "徳島県徳島市", true},
    {"福岡県みやま市瀬高町濵田", "福岡県みやま市瀬高町濱田", false},
    {"福岡県みやま市瀬高町浜田", "福岡県みやま市瀬高町濱田", false},
    {"京都府宇治市菟道", "京都府宇治市莵道", false},
    {"奈良県宇陀市莵田野松井", "奈良県宇陀市菟田野松井", false},
    {"北海道札幌市中央区大通西５ー２", "北海道札幌市中央区大通西５－２", false},
    {"北海道札幌市中央区大通西５‐２", "北海道札幌市中央区大通西５－２", false},
    {"北海道札幌市中央区大通西５\u2013２", "北海道札幌市中央区大通西５－２", false},
    {"北海道札幌市中央区大通西5\u22122", "北海道札幌市中央区大通西５－２", false},
    {"北海道札幌市中央区大通西２０ｰ１", "北海道札幌市中央区大通西２０－１", false},

    // Kyoto street designations before or after the town name, as the note spells them or not.
    {"京都府京都市中京区河原町二条下ル一之船入町537-50", "京都府京都市中京区一之船入町537-50",
     false},
    {"京都府京都市上京区大宮通椹木町下る一町目", "京都府京都市上京区一町目大宮通椹木町下る", false},
    {"京都府京都市上京区松屋町下立売上ル一町目", "京都府京都市上京区一町目松屋町通下立売上る",
     false},
    {"京都府京都市上京区一町目東堀川中立売下ル", "京都府京都市上京区一町目東堀川通中立売通下る",
     false},
    {"京都市上京区寺町今出川下ル扇町", "京都府京都市上京区扇町寺町通今出川下る", false},
};

struct AmbiguousCase {
    const char* written;
    const char* address1;  // what is certain
    const char* match;
};

const AmbiguousCase kAmbiguousCases[] = {
    {"府中市府中町", "", "none"},  // both 府中市 have 府中町
    {"府中市", "", "none"},        // and nothing decides
    {"伊達市", "", "none"},
    {"池田町", "", "none"},                          // four 池田町
    {"大阪市日本橋１丁目", "大阪府", "prefecture"},  // 中央区 and 浪速区
    {"横浜市末広町", "神奈川県", "prefecture"},      // 中区 and 鶴見区
    {"大阪府堺市", "大阪府", "prefecture"},
    {"県", "", "none"},
};

}  // namespace

TEST_F(NationalForms, WrittenFormsResolveAsTheirFullForm) {
    for (const FormCase& c : kFormCases) {
        const Resolved full = Resolve(c.full);
        const Resolved written = Resolve(c.written);
        ASSERT_FALSE(full.code.empty()) << c.full;
        EXPECT_EQ(written.code, full.code) << c.written;
        EXPECT_EQ(written.address1, full.address1) << c.written;
        if (c.bSameRest) {
            EXPECT_EQ(written.address2, full.address2) << c.written;
        }
        EXPECT_EQ(written.match, full.match) << c.written;
    }
}

// A Kyoto town whose records list streets with codes of their own, named without a street: the
// municipality's catch-all is stated, not one of the town's codes, and the town's codes are its
// candidates.
TEST_F(NationalForms, KyotoTownWithoutItsStreetStaysAtTheMunicipality) {
    const Resolved r = Resolve("京都府京都市上京区一町目");
    EXPECT_EQ(r.code, "602-0000");
    EXPECT_EQ(r.match, "undecided");
    const std::vector<CAddressCandidate>& candidates = ctrl->LastResolution().aCandidates;
    EXPECT_GE(candidates.size(), 2u);
    for (const CAddressCandidate& c : candidates) EXPECT_EQ(Utf8(c.strTown), "一町目");
}

// Every street that a Kyoto town's note lists, written before the town without 「通」 and with
// 「ル」: the record's own code, or another record's of the same town that lists it too.
TEST_F(NationalForms, EveryListedKyotoStreetFindsItsRecord) {
    const CHeader& header = ctrl->Header();
    long own = 0, total = 0;
    std::vector<std::string> samples;
    for (int j = 0; j < std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity); ++j) {
        if (!IsKyotoWard(header.m_aIndex2[j].m_strName)) continue;
        const std::string head = Sj("京都府") + header.m_aIndex2[j].m_strName;
        const int count = ctrl->LoadDetails(j);
        std::vector<CDetail> records(ctrl->m_details.begin(), ctrl->m_details.begin() + count);
        for (const CDetail& d : records) {
            if (!IsStreetList(d.m_strNote)) continue;
            std::string note = d.m_strNote;
            for (std::size_t start = 0; start < note.size();) {
                std::size_t comma = note.find(Sj("、"), start);
                while (comma != std::string::npos && comma % 2 != start % 2)
                    comma = note.find(Sj("、"), comma + 1);
                const std::string item = note.substr(start, comma - start);
                start = comma == std::string::npos ? note.size() : comma + 2;
                if (StreetDesignationLength(item) != item.size()) continue;
                std::string written;
                for (std::size_t k = 0; k < item.size(); k += 2) {
                    const std::string unit = item.substr(k, 2);
                    written += unit == Sj("通") ? "" : unit == Sj("る") ? Sj("ル") : unit;
                }
                ++total;
                const Resolved r = ResolveCp932(head + written + d.m_strTown);
                bool fits = r.code == FormatPostCode(d.m_strCode);
                for (const CDetail& other : records) {
                    fits = fits || (other.m_strTown == d.m_strTown &&
                                    r.code == FormatPostCode(other.m_strCode) &&
                                    NoteListsStreet(other.m_strNote, item));
                }
                own += fits;
                if (!fits && samples.size() < 10)
                    samples.push_back(Utf8(head + written + d.m_strTown) + " -> " + r.code +
                                      ", record " + FormatPostCode(d.m_strCode));
            }
        }
    }
    std::cout << own << " of " << total << " listed streets find their record\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    EXPECT_GT(total, 1000);
    EXPECT_GE(own, 0.98 * total);
}

TEST_F(NationalForms, AmbiguousFormsStayAtWhatIsCertain) {
    for (const AmbiguousCase& c : kAmbiguousCases) {
        const Resolved r = Resolve(c.written);
        EXPECT_EQ(r.code, "") << c.written;
        EXPECT_EQ(r.address1, c.address1) << c.written;
        EXPECT_EQ(r.match, c.match) << c.written;
        EXPECT_EQ(r.address2, "") << c.written;
    }
}

// Every municipality with its first town: the prefecture without its suffix, no prefecture, no
// district, a designated city without its ward. A short form resolves as the full form does, or
// (where several municipalities fit it) gives no code at all: never another code.
TEST_F(NationalForms, ShortFormsOfEveryMunicipalityNeverTakeAnotherCode) {
    const CHeader& header = ctrl->Header();
    const std::string gun = Sj("郡");
    const std::string shi = Sj("市");
    const std::string ku = Sj("区");
    std::map<std::string, int> same, shared, none, wrong;
    std::vector<std::string> samples;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const std::string municipality = header.m_aIndex2[j].m_strName;
            const int count = ctrl->LoadDetails(j);
            std::string town;
            for (int k = 0; k < count && town.empty(); ++k) {
                const CDetail& d = ctrl->m_details[k];
                if (d.m_strNote.empty() && !d.m_strTown.empty()) town = d.m_strTown;
            }
            if (town.empty()) continue;
            const std::string fullText = pref.m_strName + municipality + town;
            const Resolved full = ResolveCp932(fullText);
            if (full.match != "town") continue;
            std::vector<std::pair<std::string, std::string>> forms = {
                {"no prefecture", municipality + town},
                {"prefecture without its suffix",
                 pref.m_strName.substr(0, pref.m_strName.size() - 2) + municipality + town},
            };
            const std::size_t g = municipality.find(gun);
            if (g != std::string::npos && g % 2 == 0 && g > 0) {
                forms.push_back({"no district", municipality.substr(g + 2) + town});
                forms.push_back({"prefecture, no district",
                                 pref.m_strName + municipality.substr(g + 2) + town});
            }
            const std::size_t s = municipality.find(shi);
            if (s != std::string::npos && s % 2 == 0 && municipality.ends_with(ku) &&
                s + 4 < municipality.size()) {
                forms.push_back({"city without its ward",
                                 pref.m_strName + municipality.substr(0, s + 2) + town});
            }
            for (const auto& [kind, text] : forms) {
                const Resolved r = ResolveCp932(text);
                if (r.code == full.code && r.address1 == full.address1) {
                    ++same[kind];
                } else if (r.code == full.code && full.address1.starts_with(r.address1)) {
                    // Several municipalities fit and give this one code: the head as far as
                    // their names agree.
                    ++shared[kind];
                } else if (r.code.empty()) {
                    ++none[kind];
                } else {
                    ++wrong[kind];
                    if (samples.size() < 20)
                        samples.push_back(kind + ": " + Utf8(text) + " -> " + r.code + " " +
                                          r.address1 + ", in full " + full.code);
                }
            }
        }
    }
    for (const auto& [kind, n] : same) {
        std::cout << kind << ": " << n << " as in full, " << shared[kind]
                  << " its code with the shared head, " << none[kind] << " ambiguous, "
                  << wrong[kind] << " other\n";
    }
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    for (const auto& [kind, n] : wrong) EXPECT_EQ(n, 0) << kind;
    // Ambiguity is the exception: most short forms name one municipality.
    for (const auto& [kind, n] : same) EXPECT_GT(n, 4 * none[kind]) << kind;
}
