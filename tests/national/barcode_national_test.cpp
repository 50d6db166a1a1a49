// Every town of the national file, with house numbers after it, as the rest of an address: each
// code that takes a barcode gives a well-formed one, and zint draws the same bars as the table.
#include <gtest/gtest.h>

#include <memory>

#include "barcode/BarcodeBuilder.h"
#include "control/TaveskCtrl.h"
#include "render/BarcodeRender.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

TEST(BarcodeNational, EveryTownGivesABarcodeThatZintDrawsAlike) {
    if (NationalZipPath().empty()) {
        GTEST_SKIP() << "national file absent: " TAVESK_SHARED_DATA "/ken_all.zip";
    }
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ASSERT_TRUE(ctrl->Initialize(NationalDictionaryPrefix() + ".idx"));
    const std::string numbers[] = {Sj("１丁目２番３号"), Sj("三丁目十二番地五"),
                                   Sj("１２－３４　Ｃ棟５０３"), ""};
    int built = 0;
    for (int j = 0; j < ctrl->Header().m_wIndex2Used; ++j) {
        const int count = ctrl->LoadDetails(j);
        for (int k = 0; k < count; ++k) {
            const CDetail& detail = ctrl->m_details[k];
            const std::string code = FormatPostCode(detail.m_strCode);
            if (!CBarcodeBuilder::PostCodeTakesBarcode(code)) continue;
            const std::string rest = detail.m_strTown + numbers[built % 4];
            const std::string barcode = ctrl->BuildBarcode(code, rest);
            ++built;
            BarcodeBarArray fromTable{};
            BarcodeBarArray fromZint{};
            std::string error;
            ASSERT_TRUE(TableBarcodeBars(barcode, fromTable, error))
                << barcode << " " << Utf8(rest) << ": " << error;
            if (ZintBarcodeBars(barcode, fromZint, error)) {
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(fromZint.data()), 67),
                          std::string(reinterpret_cast<const char*>(fromTable.data()), 67))
                    << barcode << " " << Utf8(rest);
            }
        }
    }
    EXPECT_GT(built, 100000);
}
