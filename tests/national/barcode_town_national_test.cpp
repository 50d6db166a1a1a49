// The barcode's address display number is read from the text after the town name: a numeral or a
// letter of the town's own name (「曙１条」, 「北一条西」 written 北１条西, 「上野々３９地割」,
// 「晴海オフィスタワーＸ」) stays out of it, however the numeral is written.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>

#include "control/TaveskCtrl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"
#include "text/Numerals.h"

namespace {

class BarcodeTownNational : public ::testing::Test {
protected:
    void SetUp() override {
        if (NationalDictionaryPrefix().empty())
            GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA "/ken_all.zip";
        ASSERT_TRUE(ctrl->Initialize(NationalDictionaryPrefix() + ".idx"));
    }
    void Resolve(const std::string& cp932) {
        ctrl->m_szFullAddress = cp932;
        ctrl->OnSzFullAddressChanged();
    }
    // The barcode of a code whose display number is what `after` gives alone.
    std::string Expected(const std::string& after) {
        return ctrl->BuildBarcode(ctrl->m_szPostCode, Sj(after));
    }

    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
};

struct TownBarcodeCase {
    const char* address;  // a town of the national file and house numbers after it
    const char* code;
    const char* after;  // the text after the town name
};

// Towns whose name holds a numeral, as KEN_ALL spells them and in the other script, and towns
// whose name holds letters; then towns without either, whose barcode is the whole rest's.
const TownBarcodeCase kTownCases[] = {
    {"北海道札幌市中央区北１条西３－４", "060-0001", "３－４"},
    {"北海道札幌市中央区北一条西３－４", "060-0001", "３－４"},
    {"北海道札幌市西区二十四軒二条５丁目２－１", "063-0802", "５丁目２－１"},
    {"北海道札幌市西区２４軒２条５丁目２－１", "063-0802", "５丁目２－１"},
    {"北海道旭川市曙１条３丁目２－１", "070-0061", "３丁目２－１"},
    {"北海道旭川市曙一条３丁目２－１", "070-0061", "３丁目２－１"},
    {"北海道旭川市秋月２条１丁目５－８", "079-8402", "１丁目５－８"},
    {"北海道旭川市西神楽一線１５番地", "078-8381", "１５番地"},
    {"北海道旭川市西神楽１線１５番地", "078-8381", "１５番地"},
    {"北海道夕張郡長沼町西一線北３番地", "069-1318", "３番地"},
    {"北海道夕張郡長沼町西１線北３番地", "069-1318", "３番地"},
    {"北海道上川郡東神楽町南十三号１２３番地", "071-1570", "１２３番地"},
    {"北海道上川郡東神楽町南１３号１２３番地", "071-1570", "１２３番地"},
    {"北海道上川郡東神楽町十三号１２３番地", "071-1543", "１２３番地"},
    {"北海道北見市端野町一区５２３－１", "099-2101", "５２３－１"},
    {"北海道北見市端野町１区５２３－１", "099-2101", "５２３－１"},
    {"秋田県横手市十文字町西原一番町２５", "019-0503", "２５"},
    {"秋田県横手市十文字町西原１番町２５", "019-0503", "２５"},
    {"宮城県仙台市青葉区一番町４丁目７－１７", "980-0811", "４丁目７－１７"},
    {"宮城県仙台市青葉区１番町４丁目７－１７", "980-0811", "４丁目７－１７"},
    {"岩手県和賀郡西和賀町上野々３９地割１２０", "029-5511", "１２０"},
    {"岩手県和賀郡西和賀町上野々三十九地割１２０", "029-5511", "１２０"},
    // 「左草１地割～左草６地割」, 「種市第１５地割～第２１地割」, 「穴明２２地割、穴明２３地割」:
    // one code for several 地割, so the written 地割 number stays in the display number.
    {"岩手県和賀郡西和賀町左草３地割１２０", "029-5501", "３地割１２０"},
    {"岩手県和賀郡西和賀町左草三地割１２０", "029-5501", "三地割１２０"},
    {"岩手県九戸郡洋野町種市第１６地割鹿糠１２３", "028-7915", "第１６地割鹿糠１２３"},
    {"岩手県九戸郡洋野町種市第１地割１２３", "028-7903", "第１地割１２３"},
    {"岩手県九戸郡洋野町種市第２地割１２３", "028-7903", "第２地割１２３"},
    {"岩手県和賀郡西和賀町穴明２２地割１２３", "029-5503", "２２地割１２３"},
    {"岩手県和賀郡西和賀町穴明２３地割１２３", "029-5503", "２３地割１２３"},
    // Japan Post's own example: 津軽石 of 宮古市 names its 地割 in the note.
    {"岩手県宮古市大字津軽石第二十一地割大淵川４８０", "027-0203", "第二十一地割大淵川４８０"},
    {"東京都中央区晴海オフィスタワーＸ３０階", "104-6030", "３０階"},
    {"神奈川県横浜市西区みなとみらいクイーンズタワーＣ４階", "220-6204", "４階"},
    {"東京都豊島区東池袋サンシャイン６０　４５階", "170-6045", "　４５階"},
    {"新潟県十日町市稲荷町一丁目３－４", "948-0073", "３－４"},
    {"新潟県十日町市稲荷町１丁目３－４", "948-0073", "３－４"},
    // A Kyoto street designation before the town name is not read either.
    {"京都府京都市下京区烏丸通７条下る東塩小路町７２１－１", "600-8216", "７２１－１"},
    {"京都府京都市中京区河原町二条下ル一之船入町５３７－５０", "604-0924", "５３７－５０"},

    {"東京都千代田区霞が関１丁目３番１号", "100-0013", "１丁目３番１号"},
    {"北海道札幌市中央区大通西５丁目１１", "060-0042", "５丁目１１"},
    // A building after the house numbers: what follows the town part, building and all.
    {"東京都港区赤坂５－２－２０赤坂Ｂｉｚタワー１Ｆ", "107-6301",
     "５－２－２０赤坂Ｂｉｚタワー１Ｆ"},
};

}  // namespace

TEST_F(BarcodeTownNational, TownNumeralsStayOutOfTheDisplayNumber) {
    for (const TownBarcodeCase& c : kTownCases) {
        const std::string address = Sj(c.address);
        Resolve(address);
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.address;
        EXPECT_EQ(ctrl->m_szBarcode, Expected(c.after)) << c.address;
        // szAddress2 is still the whole rest after the municipality.
        EXPECT_EQ(Utf8(ctrl->m_szAddress1 + ctrl->m_szAddress2), c.address);
        EXPECT_EQ(Utf8(ctrl->BarcodeAddressText()), c.after) << c.address;
    }
}

namespace {

std::string FullWidthDigit(int d) { return {'\x82', static_cast<char>(0x4F + d)}; }

bool IsKanjiNumeral(int unit) { return KanjiDigitValue(unit) >= 0 || KanjiUnitValue(unit) > 0; }

// A number in positional kanji, as town names write it: 「三十九」, 「十三」, 「百」.
std::string KanjiNumber(int value) {
    static const char* const digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    for (const auto& [unit, name] : {std::pair{1000, "千"}, {100, "百"}, {10, "十"}}) {
        const int d = value / unit % 10;
        if (d == 0) continue;
        out += (d == 1 ? "" : digits[d]);
        out += name;
    }
    if (value == 0) return "〇";
    return Sj(out + digits[value % 10]);
}

// The town name with its numerals in the other script: digits as kanji, and kanji numbers that
// people also write in digits (before 条, 丁, 番, 号, 線, 地割, 区, 軒, or after 第) as digits.
std::string OtherScript(const std::string& town) {
    static const std::set<std::string> counters = {Sj("条"), Sj("丁"), Sj("番"), Sj("号"),
                                                   Sj("線"), Sj("地"), Sj("区"), Sj("軒")};
    std::string out;
    std::size_t pos = 0;
    while (pos < town.size()) {
        std::size_t end = pos;
        if (FullWidthDigitValue(UnitCodeAt(town, pos)) >= 0) {
            int value = 0;
            while (FullWidthDigitValue(UnitCodeAt(town, end)) >= 0)
                value = value * 10 + FullWidthDigitValue(UnitCodeAt(town, end)), end += 2;
            out += KanjiNumber(value);
        } else if (IsKanjiNumeral(UnitCodeAt(town, pos))) {
            while (IsKanjiNumeral(UnitCodeAt(town, end))) end += 2;
            const std::string run = town.substr(pos, end - pos);
            const bool bNumber = counters.contains(std::string(UnitAt(town, end))) ||
                                 (pos >= 2 && town.compare(pos - 2, 2, Sj("第")) == 0);
            if (bNumber) {
                for (char d : std::to_string(ReadNumeral(run))) out += FullWidthDigit(d - '0');
            } else {
                out += run;
            }
        } else {
            end = pos + 2;
            out += town.substr(pos, 2);
        }
        pos = end;
    }
    return out;
}

bool HoldsLetter(const std::string& town) {
    for (std::size_t pos = 0; pos + 1 < town.size(); pos += 2) {
        const int unit = UnitCodeAt(town, pos);
        if ((unit >= 0x8260 && unit <= 0x8279) || (unit >= 0x8281 && unit <= 0x829A)) return true;
    }
    return false;
}

// The town fields that name several 地割 under one code (a range or a list), by the address
// they are written in: each of them begins an address written with the first.
std::set<std::string> g_severalChiwari;

// Where the 地割 number of a town written from such a field (as KEN_ALL spells it or otherwise)
// begins (「１」 of 「左草１地割」, 「第」
// of 「種市第１地割」); npos for any other town, whose name the code fixes.
std::size_t ChiwariNumberIn(const std::string& head, const std::string& town,
                            const std::string& written) {
    if (!g_severalChiwari.contains(head + town)) return std::string::npos;
    for (std::size_t pos = 0; pos + 1 < written.size(); pos += 2) {
        if (IsNumeralStart(UnitAt(written, pos)) || written.compare(pos, 2, Sj("第")) == 0)
            return pos;
    }
    return std::string::npos;
}

// A town name as an address writes it: the first of a range or list (「左草１地割～左草６地割」).
std::string WrittenTown(const std::string& town) {
    for (const char* cut : {"～", "、"}) {
        const std::string sep = Sj(cut);
        for (std::size_t pos = 0; pos + 1 < town.size(); pos += 2) {
            if (town.compare(pos, 2, sep) == 0) return WrittenTown(town.substr(0, pos));
        }
    }
    return town;
}

struct SpellingCounts {
    SpellingCounts(const char* label) : label(label) {}
    const char* label;
    long tried = 0, withBarcode = 0, rightBefore = 0, rightNow = 0;
    long chiwariTowns = 0, chiwariKept = 0;  // towns of several 地割 under one code
    std::vector<std::string> wrong;
};

// Calls visit(head, town) for every town name of the national file, once per municipality, as
// an address writes it, with the prefecture and municipality in front.
template <typename Visit>
void ForEveryTown(CTaveskCtrl& ctrl, Visit visit) {
    const CHeader& header = ctrl.Header();
    const int used = std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity);
    for (const CIndex1& prefecture : header.m_aIndex1) {
        const int end = std::min<int>(prefecture.m_wIndex2First + prefecture.m_wIndex2Count, used);
        for (int j = prefecture.m_wIndex2First; j < end; ++j) {
            const std::string head = prefecture.m_strName + header.m_aIndex2[j].m_strName;
            std::set<std::string> towns;
            const int count = ctrl.LoadDetails(j);
            for (int k = 0; k < count; ++k) {
                const std::string& field = ctrl.m_details[k].m_strTown;
                towns.insert(WrittenTown(field));
                if (field.find(Sj("地割")) != std::string::npos && WrittenTown(field) != field)
                    g_severalChiwari.insert(head + WrittenTown(field));
            }
            for (const std::string& town : towns) {
                if (!town.empty()) visit(head, town);
            }
        }
    }
}

}  // namespace

// Every town of the national file, followed by 「３－４」. A town whose name holds a numeral or a
// letter, written as KEN_ALL spells it and with its numerals in the other script: the barcode is
// the resolved code, 3-4, the fill and the check character (the barcode of the whole rest after
// the municipality, as it was read before, is counted beside it). A town with neither: the
// barcode is the whole rest's, as before.
TEST_F(BarcodeTownNational, EveryNumberedTownGivesTheHouseNumbersAlone) {
    SpellingCounts counts[3] = {
        {"as KEN_ALL spells them"}, {"in the other script"}, {"without numerals or letters"}};
    const std::string houseNumbers = Sj("３－４");
    const std::string emptyDisplay = ctrl->BuildBarcode("100-0013", "");
    ForEveryTown(*ctrl, [&](const std::string& head, const std::string& town) {
        const std::string other = OtherScript(town);
        // Neither a letter nor a numeral that the builder reads (「一の坂町」) or people write in
        // the other script.
        const bool bPlain = other == town && !HoldsLetter(town) &&
                            ctrl->BuildBarcode("100-0013", town) == emptyDisplay;
        for (int s = bPlain ? 2 : 0; s < (bPlain ? 3 : 2); ++s) {
            if (s == 1 && other == town) continue;
            const std::string written = s == 1 ? other : town;
            // A name that ends in a numeral keeps a space before the house numbers.
            const bool bSpace =
                written.size() >= 2 && IsNumeralStart(UnitAt(written, written.size() - 2));
            SpellingCounts& n = counts[s];
            ++n.tried;
            Resolve(head + written + (bSpace ? Sj("　") : "") + houseNumbers);
            if (ctrl->m_szBarcode.empty()) continue;
            ++n.withBarcode;
            const std::string before = ctrl->BuildBarcode(ctrl->m_szPostCode, ctrl->m_szAddress2);
            const std::size_t chiwari = ChiwariNumberIn(head, town, written);
            const std::string expected =
                s == 2 ? before
                       : ctrl->BuildBarcode(
                             ctrl->m_szPostCode,
                             written.substr(std::min(chiwari, written.size())) + houseNumbers);
            if (chiwari != std::string::npos) {
                ++n.chiwariTowns;
                n.chiwariKept += ctrl->m_szBarcode == expected;
            }
            n.rightBefore += before == expected;
            const bool right = ctrl->m_szBarcode == expected;
            n.rightNow += right;
            if (!right && n.wrong.size() < 15)
                n.wrong.push_back(Utf8(head + written) + " -> " + ctrl->m_szBarcode);
        }
    });
    for (const SpellingCounts& n : counts) {
        std::cout << n.label << ": " << n.tried << " towns, " << n.withBarcode
                  << " with a barcode, right before " << n.rightBefore << ", right now "
                  << n.rightNow << "\n";
        for (const std::string& w : n.wrong) std::cout << "  " << w << "\n";
        EXPECT_GT(n.withBarcode, n.tried * 9 / 10) << n.label;
        EXPECT_GE(n.rightNow * 1000, n.withBarcode * 999) << n.label;
        // Every town of several 地割 under one code keeps the 地割 number in its barcode.
        std::cout << "  of them " << n.chiwariTowns << " of several 地割 under one code, "
                  << n.chiwariKept << " keep the number\n";
        EXPECT_EQ(n.chiwariKept, n.chiwariTowns) << n.label;
    }
    EXPECT_GE(counts[0].chiwariTowns, 25);
    EXPECT_EQ(counts[2].rightNow, counts[2].withBarcode);
}
