// Kyoto street designations against the national dictionary: the town after the directions
// decides, a chome after them may be the town itself, and a designation that counts blocks,
// written without a town, is the record whose note lists it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "resolve/town/KyotoStreets.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

class NationalKyoto : public NationalControlTest {
protected:
    // The code of a code page 932 address.
    std::string CodeOf(const std::string& cp932) {
        ResolveCp932(cp932);
        return ctrl->m_szPostCode;
    }
};

struct KyotoCase {
    const char* written;
    const char* code;
    const char* after;  // what the barcode's display number is read from
};

const KyotoCase kKyotoCases[] = {
    // The chome after the directions is the town (中京区 四丁目, 五丁目, 六丁目).
    {"京都府京都市中京区柳馬場通夷川上る五丁目２３０番地の２", "604-0973", "２３０番地の２"},
    {"京都府京都市中京区柳馬場通二条上る六丁目２６８番地", "604-0965", "２６８番地"},
    {"京都市中京区柳馬場通二条上ル六丁目", "604-0965", ""},
    {"京都市中京区柳馬場通竹屋町上る四丁目１２", "604-0974", "１２"},
    // 南入, 北入 and 上がる, 下がる are directions too.
    {"京都府京都市中京区烏丸通蛸薬師南入ル手洗水町６４７番地", "604-8152", "６４７番地"},
    {"京都市中京区柳馬場通二条上がる六丁目", "604-0965", ""},
    {"京都市中京区河原町通二条下がる一之船入町５３７", "604-0924", "５３７"},
    // A designation that counts blocks, without its town: the record whose note lists it.
    {"京都市東山区大和大路通七条下る３丁目１２", "605-0943", "１２"},  // 七軒町
    {"京都市東山区大和大路通七条下る２丁目", "605-0945", ""},          // 辰巳町
    {"京都市東山区三条通白川橋東入４丁目", "605-0034", ""},            // 中之町
    // One that notes of different codes list stays with the ward (稲荷町 and 富永町).
    {"京都市下京区河原町通四条下る２丁目", "600-0000", "河原町通四条下る２丁目"},
};

}  // namespace

TEST_F(NationalKyoto, WrittenFormsFindTheirTown) {
    for (const KyotoCase& c : kKyotoCases) {
        EXPECT_EQ(CodeOf(Utf8ToCp932(c.written)), c.code) << c.written;
        EXPECT_EQ(Utf8(ctrl->BarcodeAddressText()), c.after) << c.written;
    }
}

// Every designation that counts blocks in a Kyoto note, written with a house number and no town:
// the code of the records that list it when they share one, else no code of theirs.
TEST_F(NationalKyoto, EveryListedBlockDesignationWithoutItsTown) {
    const CHeader& header = ctrl->Header();
    long decided = 0, undecided = 0;
    std::vector<std::string> wrong;
    for (int j = 0; j < std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity); ++j) {
        if (!IsKyotoWard(header.m_aIndex2[j].m_strName)) continue;
        const std::string head = Sj("京都府") + header.m_aIndex2[j].m_strName;
        const int count = ctrl->LoadDetails(j);
        const std::vector<CDetail> records(ctrl->m_details.begin(),
                                           ctrl->m_details.begin() + count);
        // Each designation with the codes of the records that list it.
        std::map<std::string, std::set<std::string>> codes;
        for (const CDetail& d : records) {
            if (!IsStreetList(d.m_strNote)) continue;
            std::size_t start = 0;
            while (start < d.m_strNote.size()) {
                std::size_t comma = d.m_strNote.find(Sj("、"), start);
                while (comma != std::string::npos && comma % 2 != start % 2)
                    comma = d.m_strNote.find(Sj("、"), comma + 1);
                const std::string item = d.m_strNote.substr(start, comma - start);
                start = comma == std::string::npos ? d.m_strNote.size() : comma + 2;
                if (StreetDesignationLength(item) == item.size() && CountsBlocks(item))
                    codes[item].insert(FormatPostCode(d.m_strCode));
            }
        }
        for (const auto& [item, listing] : codes) {
            const std::string code = CodeOf(head + item + Sj("１２"));
            const bool fits =
                listing.size() == 1 ? listing.contains(code) : !listing.contains(code);
            (listing.size() == 1 ? decided : undecided) += 1;
            if (!fits && wrong.size() < 10) wrong.push_back(Utf8(head + item) + " -> " + code);
        }
    }
    std::cout << decided << " designations decide a code, " << undecided << " do not\n";
    EXPECT_GT(decided, 30);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first " << wrong.front();
}
