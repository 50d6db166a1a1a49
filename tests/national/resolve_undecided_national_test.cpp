// What an address leaves open, against the national dictionary: a town whose records of several
// codes it does not decide between (undecided, with its candidates, the stated answer kept), a
// town whose one code answers although the address does not repeat its note, one code that every
// reading of the head gives, the exact spelling over a variant fold, a prefecture written twice, a
// kanji that the national file spells in kana.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "control/CandidateText.h"
#include "platform/Codepage.h"
#include "resolve/town/TownIndex.h"
#include "support/NationalControl.h"
#include "text/AddressCompare.h"

namespace {

struct UndecidedCase {
    const char* address;
    const char* code;  // szPostCode, the stated answer
    std::set<std::string> candidates;
};

// Towns split by their notes, named without a number or word that decides.
const UndecidedCase kUndecided[] = {
    // 大狩部（４３６、５１６、５６７番地） and 大狩部（その他）
    {"北海道新冠郡新冠町字大狩部", "059-2411", {"059-2253", "059-2411"}},
    // 天王（追分、追分西、上北野、長沼） and 天王（その他）
    {"秋田県潟上市天王", "010-0201", {"010-0101", "010-0201"}},
    // 大前（細原２２５９～） and 大前（その他）
    {"群馬県吾妻郡嬬恋村大前", "377-1612", {"377-1512", "377-1612"}},
    // 双海町串（上浜）, （下浜）, （その他）
    {"愛媛県伊予市双海町串", "799-3312", {"799-3312", "799-3313", "799-3314"}},
    // 常盤（１～１３１番地） and 常盤（その他）
    {"北海道札幌市南区常盤", "005-0863", {"005-0863", "005-0865"}},
    // 士幌西（１条～３条） and 士幌西（１線～３線）, over the plain town 士幌, which is stated
    {"北海道河東郡士幌町士幌西", "080-1205", {"080-1218", "080-1219"}},
    // 本通（南） and 本通（北), no その他: the catch-all is still stated
    {"北海道札幌市白石区本通２丁目", "003-0000", {"003-0026", "003-0027"}},
};

struct DecidedCase {
    const char* address;
    const char* code;
    const char* match;
};

// What decides after all: a number the split note does not hold (その他), a word of the list, a
// town whose records share one code while the address does not repeat the note, one code that
// every reading of the head gives, the exact spelling, the prefecture written twice.
const DecidedCase kDecided[] = {
    {"北海道札幌市南区常盤２００", "005-0863", "town"},
    {"北海道札幌市南区常盤１００", "005-0865", "number"},
    {"秋田県潟上市天王追分西", "010-0101", "town"},
    {"秋田県潟上市天王江川", "010-0201", "town"},
    // 深谷市 西島町（西島）, 高砂市 阿弥陀（丁目）, 浦幌町 厚内（全域）
    {"埼玉県深谷市西島町１丁目", "366-0824", "town"},
    {"埼玉県深谷市西島町3-11-1", "366-0824", "town"},
    {"兵庫県高砂市阿弥陀", "676-0815", "town"},
    {"北海道十勝郡浦幌町厚内3条通2-2", "089-5865", "town"},
    // 岡山市北区 and 岡山市南区 both have 西市, both 700-0953.
    {"岡山県岡山市西市", "700-0953", "town"},
    {"岡山市西市１２３", "700-0953", "town"},
    // 佐賀県鹿島市 written exactly; 茨城県鹿嶋市 only folds to it.
    {"鹿島市中村19-17-11", "849-1304", "town"},
    {"鹿嶋市宮中1-1", "314-0031", "town"},
    {"福岡県福岡県大野城市大池２丁目２２－６", "816-0904", "town"},
    // 埇, which the national file spells そね (高そね, 大そね乙), as UTF-8 hosts and code page 932
    // hosts give it.
    {"高知市高埇", "780-0071", "town"},
    {"南国市大埇乙799", "783-0005", "town"},
    {"福岡県　福岡県大野城市大池2-22-6", "816-0904", "town"},
};

class NationalUndecided : public NationalControlTest {
protected:
    std::set<std::string> Candidates() const {
        std::set<std::string> codes;
        for (const CAddressCandidate& c : ctrl->LastResolution().aCandidates)
            codes.insert(c.strCode);
        return codes;
    }
    std::string Level() const { return MatchLevelName(ctrl->LastResolution().nMatchLevel); }
};

}  // namespace

TEST_F(NationalUndecided, ATownOfSeveralCodesNamedAloneListsThem) {
    for (const UndecidedCase& c : kUndecided) {
        ResolveCp932(Utf8ToCp932(c.address));
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.address;
        EXPECT_EQ(Level(), "undecided") << c.address;
        EXPECT_EQ(Candidates(), c.candidates) << c.address;
        // Each candidate is a record of the town, with its note.
        for (const CAddressCandidate& k : ctrl->LastResolution().aCandidates) {
            EXPECT_FALSE(k.strTown.empty()) << c.address;
            EXPECT_FALSE(k.strNote.empty()) << c.address;
        }
    }
}

TEST_F(NationalUndecided, WhatDecidesGivesItsCodeAtItsLevel) {
    for (const DecidedCase& c : kDecided) {
        ResolveCp932(Utf8ToCp932(c.address));
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.address;
        EXPECT_EQ(Level(), c.match) << c.address;
        EXPECT_TRUE(ctrl->LastResolution().aCandidates.empty()) << c.address;
    }
    ResolveCp932(Utf8ToCp932("岡山県岡山市西市"));
    EXPECT_EQ(Utf8(ctrl->m_szAddress1), "岡山県岡山市");
    EXPECT_EQ(Utf8(ctrl->m_szAddress2), "西市");
}

// Every town of the national file whose records (floors aside) carry several codes, written with
// the prefecture and municipality and nothing after the town name: no answer claims one of its
// codes as decided. Those that list candidates list only the town's codes.
TEST_F(NationalUndecided, NoTownOfSeveralCodesNamedAloneIsDecided) {
    const CHeader& header = ctrl->Header();
    long towns = 0, undecided = 0, decided = 0, stray = 0;
    std::vector<std::string> samples;
    for (const CIndex1& pref : header.m_aIndex1) {
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const int count = ctrl->LoadDetails(j);
            std::map<std::string, std::set<std::string>> codes;  // town, its codes
            std::set<std::string> plain;                         // towns with a plain record
            for (int k = 0; k < count; ++k) {
                const CDetail& d = ctrl->m_details[k];
                if (d.m_strTown.empty() || IsRangeTown(d.m_strTown) || IsListTown(d.m_strTown))
                    continue;
                if (d.m_strNote.empty()) plain.insert(d.m_strTown);
                if (d.m_strNote.ends_with(Sj("階")) || d.m_strNote == Sj("地階・階層不明"))
                    continue;
                codes[d.m_strTown].insert(FormatPostCode(d.m_strCode));
            }
            const std::string head = pref.m_strName + header.m_aIndex2[j].m_strName;
            for (const auto& [town, townCodes] : codes) {
                if (townCodes.size() < 2 || plain.contains(town)) continue;
                ++towns;
                ResolveCp932(head + town);
                const std::string level = Level();
                if (level == "undecided") {
                    ++undecided;
                    const std::set<std::string> listed = Candidates();
                    const bool bOwn = std::includes(townCodes.begin(), townCodes.end(),
                                                    listed.begin(), listed.end());
                    stray += !bOwn;
                } else if (level == "town" || level == "number" || level == "building") {
                    ++decided;
                    if (samples.size() < 10)
                        samples.push_back(Utf8(head + town) + " -> " + ctrl->m_szPostCode + " " +
                                          level);
                }
            }
        }
    }
    std::cout << towns << " towns of several codes named alone: " << undecided
              << " undecided with their candidates, " << decided << " decided\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
    EXPECT_GT(towns, 700);
    EXPECT_GT(undecided, towns * 8 / 10);
    EXPECT_EQ(stray, 0);
    EXPECT_LE(decided, towns / 100);
}

// Every pair of municipality names that fold together (鹿島市, 鹿嶋市): each, written exactly with
// its first town and without its prefecture, resolves to itself.
TEST_F(NationalUndecided, EveryNameThatFoldsWithAnotherResolvesToItselfWrittenExactly) {
    const CHeader& header = ctrl->Header();
    const int used = std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity);
    long pairs = 0, right = 0;
    for (int a = 0; a < used; ++a) {
        for (int b = 0; b < used; ++b) {
            const std::string& na = header.m_aIndex2[a].m_strName;
            const std::string& nb = header.m_aIndex2[b].m_strName;
            if (a == b || na == nb || na.size() != nb.size() || MatchAddressName(na, nb) == 0)
                continue;
            const int count = ctrl->LoadDetails(a);
            std::string town;
            for (int k = 0; k < count && town.empty(); ++k) {
                const CDetail& d = ctrl->m_details[k];
                if (d.m_strNote.empty() && !d.m_strTown.empty()) town = d.m_strTown;
            }
            if (town.empty()) continue;
            ++pairs;
            ResolveCp932(na + town);
            const bool bRight = ctrl->m_szAddress1.ends_with(na) && !ctrl->m_szPostCode.empty();
            right += bRight;
            EXPECT_TRUE(bRight) << Utf8(na + town) << " -> " << Utf8(ctrl->m_szAddress1);
        }
    }
    std::cout << pairs << " names that fold with another, " << right << " resolve to themselves\n";
    EXPECT_GT(pairs, 0);
}
