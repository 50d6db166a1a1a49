// Addresses pasted with what travels with them, against the national dictionary: a postal code
// written before the address is set aside (and reported where it is not the answer's, or decides
// between two readings of the head), a telephone or fax number after it reaches neither the
// comparison nor szAddress2 nor the barcode.
#include <gtest/gtest.h>

#include "control/TaveskCtrl.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

class PastedAddress : public NationalControlTest {
protected:
    void Resolve(const std::string& utf8) { ResolveCp932(Sj(utf8)); }
};

struct PastedCase {
    const char* pasted;
    const char* plain;        // the same address as a person would key it
    const char* writtenCode;  // what szWrittenCode reports: the written code where it disagrees
};

const PastedCase kPastedCases[] = {
    {"〒100-0005 東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", ""},
    {"100-0005　東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", ""},
    {"〒１０００００５東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", ""},
    {"〒 1000005　東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", ""},
    {"郵便番号：100ー0005 東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", ""},
    {"〒100-0001 東京都千代田区丸の内1-1", "東京都千代田区丸の内1-1", "100-0001"},
    {"〒530-0001大阪府大阪市北区梅田1-1-3", "大阪府大阪市北区梅田1-1-3", ""},
    {"〒980-0811 宮城県仙台市青葉区一番町4-1-25", "宮城県仙台市青葉区一番町4-1-25", ""},
    {"900-0021 沖縄県那覇市泉崎1-2-2", "沖縄県那覇市泉崎1-2-2", ""},

    {"東京都千代田区丸の内1-1 TEL 03-1234-5678", "東京都千代田区丸の内1-1", ""},
    {"東京都千代田区丸の内1-1（TEL:03-1234-5678）", "東京都千代田区丸の内1-1", ""},
    {"東京都千代田区丸の内1-1　電話番号 03(1234)5678", "東京都千代田区丸の内1-1", ""},
    {"東京都千代田区丸の内1-1 Tel.03-1234-5678 Fax.03-1234-5679", "東京都千代田区丸の内1-1", ""},
    {"東京都千代田区丸の内1-1【TEL/FAX】03-1234-5678", "東京都千代田区丸の内1-1", ""},
    {"大阪府大阪市北区梅田1-1-3 ファックス：06-6345-1234", "大阪府大阪市北区梅田1-1-3", ""},
    {"宮城県仙台市青葉区一番町4-1-25 携帯 090-1234-5678", "宮城県仙台市青葉区一番町4-1-25", ""},
    {"沖縄県那覇市泉崎1-2-2 ℡098-866-0000", "沖縄県那覇市泉崎1-2-2", ""},
    {"〒900-0021 沖縄県那覇市泉崎1-2-2 TEL 098-866-0000", "沖縄県那覇市泉崎1-2-2", ""},
    {"〒100-0001 東京都千代田区丸の内1-1 TEL 03-1234-5678", "東京都千代田区丸の内1-1", "100-0001"},
};

}  // namespace

TEST_F(PastedAddress, ResolvesAsTheAddressAloneAndReportsADisagreement) {
    for (const PastedCase& c : kPastedCases) {
        Resolve(c.plain);
        const std::string code = ctrl->m_szPostCode, address2 = ctrl->m_szAddress2,
                          barcode = ctrl->m_szBarcode;
        const std::int32_t level = ctrl->LastResolution().nMatchLevel;
        ASSERT_FALSE(code.empty()) << c.plain;
        Resolve(c.pasted);
        EXPECT_EQ(ctrl->m_szPostCode, code) << c.pasted;
        EXPECT_EQ(Utf8(ctrl->m_szAddress2), Utf8(address2)) << c.pasted;
        EXPECT_EQ(ctrl->m_szBarcode, barcode) << c.pasted;
        EXPECT_EQ(ctrl->LastResolution().nMatchLevel, level) << c.pasted;
        EXPECT_EQ(ctrl->WrittenCodeDisagreement(), c.writtenCode) << c.pasted;
    }
}

// Two readings of the head that the address alone cannot tell apart: a written code that names
// one of them decides; one that names neither leaves the address unresolved, never answered
// with the written code.
TEST_F(PastedAddress, WrittenCodeDecidesBetweenReadingsOfTheHead) {
    struct Case {
        const char* pasted;
        const char* code;
        const char* address1;
        const char* writtenCode;
    };
    const Case cases[] = {
        {"〒726-0005 府中市府中町", "726-0005", "広島県府中市", ""},
        {"〒183-0055 府中市府中町", "183-0055", "東京都府中市", ""},
        {"556-0005 大阪市日本橋1丁目", "556-0005", "大阪府大阪市浪速区", ""},
        {"〒542-0073 大阪市日本橋1丁目", "542-0073", "大阪府大阪市中央区", ""},
        {"〒231-0046 横浜市末広町", "231-0046", "神奈川県横浜市中区", ""},
        {"〒100-0005 府中市府中町", "", "", "100-0005"},
        {"府中市府中町 TEL 042-123-4567", "", "", ""},
    };
    for (const Case& c : cases) {
        Resolve(c.pasted);
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.pasted;
        EXPECT_EQ(Utf8(ctrl->m_szAddress1), c.address1) << c.pasted;
        EXPECT_EQ(ctrl->WrittenCodeDisagreement(), c.writtenCode) << c.pasted;
    }
    const std::string trace = ctrl->ExplainAddress(Sj("〒726-0005 府中市府中町"));
    EXPECT_NE(trace.find("set aside: "), std::string::npos) << Utf8(trace);
    EXPECT_NE(trace.find("the written code 726-0005 names"), std::string::npos) << Utf8(trace);
}
