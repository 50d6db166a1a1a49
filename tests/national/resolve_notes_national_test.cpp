// Note forms of real records against the national dictionary: lists that mix bare numbers,
// pairs and ranges, chome entries with several banchi, a side of a town written after the chome,
// a municipality's number note, and floors after a wing of a building. Each address resolves to
// its record's code at the level given.
#include <gtest/gtest.h>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

struct NoteCase {
    const char* address;
    const char* code;
    const char* match;
};

// A record whose note the parse once left unread took the town's その他 or the catch-all.
const NoteCase kListsAndRanges[] = {
    // 大原（１番地～２０６１番地、２７５７番地～２７６８番地）
    {"静岡県磐田市大原７７５－１", "438-0043", "number"},
    {"静岡県磐田市大原２７５７番地", "438-0043", "number"},
    {"静岡県磐田市大原２１００", "437-1211", "town"},
    // 青木新田（６９５、７２９、９９２～１０７４番地）
    {"新潟県南魚沼市青木新田１０７４番地", "949-6605", "number"},
    {"新潟県南魚沼市青木新田７２９", "949-6605", "number"},
    {"新潟県南魚沼市青木新田１０７５", "949-7141", "town"},
    // 高久甲（２８８８、４５９５、５２３５～６０１９、６０２１～６１１２、… ６４３８）
    {"栃木県那須郡那須町高久甲６１４１", "325-0304", "number"},
    {"栃木県那須郡那須町高久甲６４３８番地", "325-0304", "number"},
    {"栃木県那須郡那須町高久甲６０２０", "325-0001", "town"},
    // 中町（５１１５～５１４９、５１７１、… ５４８２～５５２９）, eight lines
    {"奈良県奈良市中町５４８２", "630-8037", "number"},
    {"奈良県奈良市中町５２７６－５", "630-8037", "number"},
    {"奈良県奈良市中町５１５０", "631-0052", "town"},
    // 太平寺（５０８－５、６９６－２～６９６－３、…
    // ７３３－１～７３３－２、７３５、７８６－３番地）
    {"大阪府堺市南区太平寺６９６－３", "590-0158", "number"},
    {"大阪府堺市南区太平寺７３３－２", "590-0158", "number"},
    {"大阪府堺市南区太平寺７８６－３", "590-0158", "number"},
    // 三ツ松（５９６、８９４－１、… ９３４～９６８、１０１３－１、１４６４番地）
    {"大阪府貝塚市三ツ松９６８", "597-0045", "number"},
    {"大阪府貝塚市三ツ松１４６４番地", "597-0045", "number"},
    {"大阪府貝塚市三ツ松９７０", "597-0105", "town"},
    // 下平（２０７０～２１１９、２３０９～２３１１、２４１９、２４２１～２４２６、…）
    {"長野県駒ヶ根市下平２４５０", "399-4232", "number"},
    {"長野県諏訪郡富士見町落合４６００番地", "399-0102", "number"},
    {"鹿児島県指宿市東方１１０１５", "891-0304", "number"},
    // 相生（５１３３番地２～５１８７番地、５３１６番地１～５３１６番地１６７）
    {"兵庫県相生市相生５３１６番地１６７", "678-0141", "number"},
    {"兵庫県相生市相生５１８７番地", "678-0141", "number"},
    // 阿三（７９９の１～８６７番地）
    {"鹿児島県大島郡伊仙町阿三８６７番地", "891-8221", "number"},
    // 萩原台西（１、２丁目、３丁目１番～２８２番） and （３丁目２８３番以上）
    {"兵庫県川西市萩原台西３丁目２８２番", "666-0006", "number"},
    {"兵庫県川西市萩原台西３丁目２８３番", "666-0134", "number"},
    // 西早稲田（２丁目１番１～２３号、２番）: the 「２番」 is of the second chome
    {"東京都新宿区西早稲田２丁目１番５号", "162-0051", "number"},
    {"東京都新宿区西早稲田２丁目２番３号", "162-0051", "number"},
    {"東京都新宿区西早稲田２丁目３番３号", "169-0051", "town"},
    {"東京都新宿区西早稲田１丁目２番３号", "169-0051", "town"},
    // 西瑞江（４丁目１～２番・１０～２７番、５丁目） and （３丁目、４丁目３～９番）
    {"東京都江戸川区西瑞江５丁目", "134-0015", "number"},
    {"東京都江戸川区西瑞江五丁目四番五号", "134-0015", "number"},
    {"東京都江戸川区西瑞江４丁目１５番", "134-0015", "number"},
    {"東京都江戸川区西瑞江４丁目５番", "132-0015", "number"},
    // 戸山（３丁目１８・２１番）, 岡之原町（８３２の２・４、８５２の３）
    {"東京都新宿区戸山３丁目２１番１号", "169-0052", "number"},
    {"東京都新宿区戸山３丁目２０番", "162-0052", "town"},
    {"鹿児島県鹿児島市岡之原町８３２の４", "892-0876", "number"},
    {"鹿児島県鹿児島市岡之原町８３２の３", "891-1201", "town"},
    // 東郷町山陰戊（５１３の１以内）: that lot
    {"宮崎県日向市東郷町山陰戊５１３の１", "883-0104", "number"},
    {"宮崎県日向市東郷町山陰戊６００", "883-0212", "town"},
    // 牧之原（２５０～３４３番地「２５５、…、２９４～３００、３０２～３０４番地を除く」）, two
    // lines
    {"静岡県島田市牧之原２９８－１", "427-0108", "town"},
    {"静岡県島田市牧之原３０３", "427-0108", "town"},
    {"静岡県島田市牧之原３０１", "428-0049", "number"},
};

// 本通（南）, 本通（北） and the like: the side written after the chome picks the record.
const NoteCase kSidesAfterTheChome[] = {
    {"北海道札幌市白石区本通２丁目南５番１０号", "003-0026", "town"},
    {"北海道札幌市白石区本通２丁目北５番１０号", "003-0027", "town"},
    {"北海道札幌市白石区本郷通７丁目南４番３０号", "003-0024", "town"},
    {"北海道札幌市白石区本郷通７丁目北", "003-0025", "town"},
    {"北海道札幌市白石区平和通り７丁目南５ー１", "003-0028", "town"},
    {"北海道札幌市白石区平和通７丁目北", "003-0029", "town"},
    {"北海道札幌市白石区南郷通１丁目北１番地１号", "003-0023", "town"},
    {"北海道札幌市白石区南郷通１８丁目南", "003-0022", "town"},
    {"北海道札幌市白石区本通南２丁目５番", "003-0026", "town"},
    // The side after a hyphen: chome, side, block (and lot).
    {"北海道札幌市白石区本通2-北7", "003-0027", "town"},
    {"北海道札幌市白石区南郷通6-南1", "003-0022", "town"},
    {"北海道札幌市白石区本通16-南4-19", "003-0026", "town"},
    {"北海道札幌市白石区本郷通７－北３－１", "003-0025", "town"},
    // Without its side the town has two codes: undecided, the catch-all still stated.
    {"北海道札幌市白石区本通り２丁目", "003-0000", "undecided"},
    // 通 and 通り either way round.
    {"北海道札幌市中央区大通り西５丁目", "060-0042", "number"},
    {"栃木県宇都宮市大通２丁目", "320-0811", "town"},
    {"香川県仲多度郡多度津町大通", "764-0005", "town"},
};

// 「琴平町の次に１～４２６番地がくる場合」 and the like: numbers right after the municipality.
const NoteCase kNumbersAfterTheMunicipality[] = {
    {"香川県仲多度郡琴平町８０番地", "766-0002", "number"},
    {"香川県仲多度郡琴平町５００", "766-0001", "number"},
    {"香川県仲多度郡琴平町谷川８０", "766-0000", "municipality"},
    {"山梨県北都留郡小菅村１００", "409-0142", "number"},
    {"山梨県北都留郡小菅村谷川１００", "409-0200", "municipality"},
};

// A wing or tower written between the building and its floor.
const NoteCase kFloorsAfterAWing[] = {
    {"東京都新宿区西新宿６丁目５－１新宿アイランドタワー東棟２階", "163-1302", "building"},
    {"東京都新宿区西新宿新宿アイランドタワー東館１階", "163-1301", "building"},
    {"神奈川県横浜市西区みなとみらい２丁目３－５クイーンズタワーＣ棟４Ｆ", "220-6204", "building"},
    {"千葉県千葉市美浜区中瀬１丁目７－１ワールドビジネスガーデンマリブウエスト２階", "261-7102",
     "building"},
    {"千葉県千葉市美浜区中瀬ワールドビジネスガーデンマリブイースト１５階", "261-7115", "building"},
    {"東京都新宿区西新宿６丁目５－１新宿アイランドタワー東棟", "163-1390", "town"},
    {"東京都新宿区西新宿６丁目５－１新宿アイランドタワー東棟Ｂ１", "163-1390", "town"},
    {"東京都新宿区西新宿新宿アイランドタワー１号館３階", "163-1303", "building"},
    {"千葉県千葉市美浜区中瀬１－７－１ワールドビジネスガーデン west 3F", "261-7103", "building"},
    {"愛知県名古屋市中村区名駅４丁目７－１ミッドランドスクエア高層棟２５階", "450-6225",
     "building"},
    // A wing that is a building of its own keeps its own records.
    {"東京都港区浜松町２丁目４－１世界貿易センタービルディング南館５階", "105-5105", "building"},
    {"大阪府大阪市北区大淀中１丁目１－８８梅田スカイビルタワーウエスト３階", "531-6103",
     "building"},
};

class NationalNotes : public NationalControlTest {
protected:
    template <std::size_t N>
    void ExpectAll(const NoteCase (&cases)[N]) {
        for (const NoteCase& c : cases) {
            ResolveCp932(Utf8ToCp932(c.address));
            EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.address;
            EXPECT_STREQ(MatchLevelName(ctrl->LastResolution().nMatchLevel), c.match) << c.address;
        }
    }
};

TEST_F(NationalNotes, ListsMixingNumbersPairsAndRangesAreReadWhole) { ExpectAll(kListsAndRanges); }

TEST_F(NationalNotes, ASideAfterTheChomePicksTheRecord) { ExpectAll(kSidesAfterTheChome); }

TEST_F(NationalNotes, MunicipalityNumbersHoldOnlyRightAfterIt) {
    ExpectAll(kNumbersAfterTheMunicipality);
}

TEST_F(NationalNotes, AFloorAfterAWingPicksTheFloorRecord) { ExpectAll(kFloorsAfterAWing); }

}  // namespace
