// The fixture of the national checks that resolve against Japan Post's file: a control with the
// national dictionary (support/NationalDictionary.h) open; the test is skipped when the file is
// absent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/TaveskCtrl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

class NationalControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string prefix = NationalDictionaryPrefix();
        if (prefix.empty())
            GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA "/ken_all.zip";
        ctrl->SetHostUi(&ui);
        ASSERT_TRUE(ctrl->Initialize(prefix + ".idx"));
    }
    // Resolves a code page 932 address as an assignment of szFullAddress does.
    void ResolveCp932(const std::string& cp932) {
        ctrl->m_szFullAddress = cp932;
        ctrl->OnSzFullAddressChanged();
    }

    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
};
