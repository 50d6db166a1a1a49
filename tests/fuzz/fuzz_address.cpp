// Fuzzed address bytes through the text toolkit and through an assignment of szFullAddress, which
// normalises, resolves and builds the barcode, against the national dictionary of the build tree
// (a small fixture dictionary where that is absent).
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "text/AddressCompare.h"
#include "text/Normalize.h"
#include "text/Numerals.h"

namespace {

// A dictionary of one municipality, written byte by byte: 東京都千代田区 with three towns.
std::string WriteFixture() {
    const std::string prefix = FuzzScratchDir() + "/Address";
    auto header = std::make_unique<CHeader>();
    header->m_wIndex2Used = 1;
    header->m_aIndex1[0] = {"\x93\x8C\x8B\x9E\x93\x73", 0, 1};          // 東京都
    header->m_aIndex2[0] = {"\x90\xE7\x91\xE3\x93\x63\x8B\xE6", 0, 3};  // 千代田区
    CFile dat;
    dat.OpenForWrite(prefix + ".dat");
    {
        CArchive ar(dat, CArchive::store);
        CDetail towns[] = {
            {"\x8A\xDB\x82\xCC\x93\xE0", "\x8E\x9F\x82\xCC\x83\x72\x83\x8B\x82\xF0\x8F\x9C\x82\xAD",
             "1000005"},  // 丸の内（次のビルを除く）
            {"\x89\x69\x93\x63\x92\xAC", "\x82\x50\x92\x9A\x96\xDA",
             "1000014"},  // 永田町（１丁目）
            {"", "", "1000000"},
        };
        for (CDetail& town : towns) town.Serialize(ar);
        ar.Close();
    }
    CFile idx;
    idx.OpenForWrite(prefix + ".idx");
    CArchive ar(idx, CArchive::store);
    header->Serialize(ar);
    ar.Close();
    return prefix + ".idx";
}

CTaveskCtrl& Control() {
    static CSilentHostUi ui;
    static CTaveskCtrl* ctrl = [] {
        auto* c = new CTaveskCtrl;
        c->SetHostUi(&ui);
        const std::string national = TAVESK_BINARY_DIR "/PostCode.idx";
        if (!std::filesystem::exists(national) || !c->Initialize(national))
            c->Initialize(WriteFixture());
        return c;
    }();
    return *ctrl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string consumed = input;
    const std::string normalized = NormalizeAddressText(consumed);
    IsNumeralStart(normalized);
    ReadNumeral(normalized);
    MatchAddressName(normalized, input.substr(0, input.size() / 2));
    MatchAddressName(input, normalized.substr(0, 6));

    CTaveskCtrl& ctrl = Control();
    Invoke(ctrl, 1, InvokeKind::propertyPut, {input});
    Invoke(ctrl, 7, InvokeKind::method, {input});
    Invoke(ctrl, 8, InvokeKind::method, {input.substr(0, 8)});
    return 0;
}
