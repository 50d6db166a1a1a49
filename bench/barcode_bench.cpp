// BuildBarcode over realistic rests of addresses: every town name of the default dictionary (or,
// without it, a handful of names) followed by house numbers in the forms people write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "barcode/BarcodeBuilder.h"
#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"

namespace {

// Full-width digits of n, as normalised text writes them.
std::string WideNumber(int n) {
    std::string out;
    for (char c : std::to_string(n)) {
        // Each digit takes two code page 932 bytes, lead 0x82 and a trail from 0x4F to 0x58, so 12
        // becomes 82 50 82 51.
        out += '\x82';
        out += static_cast<char>(0x4F + (c - '0'));
    }
    return out;
}

std::string KanjiNumber(int n) {  // 1..99
    static const char* digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    // The tens digit is written only from 20 up and digits[0] is empty, so 10 is 十, 13 is 十三 and
    // 20 is 二十. n must stay below 100, as n / 10 indexes the ten-entry table.
    if (n >= 10) out += std::string(n >= 20 ? digits[n / 10] : "") + "十";
    out += digits[n % 10];
    return Utf8ToCp932(out);
}

// The house-number part of the i-th rest, in one of eight common forms.
std::string HouseNumber(unsigned i) {
    // All numbers follow from i alone, so the same towns give the same texts on every run.
    const int a = 1 + i % 9, b = 1 + i % 27, c = 1 + i % 41, room = 101 + i % 900;
    const std::string A = WideNumber(a), B = WideNumber(b), C = WideNumber(c);
    switch (i % 8) {
        case 0:
            return A + Utf8ToCp932("丁目") + B + Utf8ToCp932("番") + C + Utf8ToCp932("号");
        case 1:
            return WideNumber(100 + i % 3000) + Utf8ToCp932("番地") + C;
        case 2:
            return A + Utf8ToCp932("－") + B + Utf8ToCp932("－") + C;
        case 3:
            return A + Utf8ToCp932("丁目") + B + Utf8ToCp932("－") + C +
                   Utf8ToCp932("　サンハイツ") + WideNumber(room) + Utf8ToCp932("号");
        // The last number has no address unit after it, so the builder reads it as a hyphen: i = 4
        // comes out as 5-5.
        case 4:
            return KanjiNumber(a) + Utf8ToCp932("丁目") + KanjiNumber(b) + Utf8ToCp932("番地") +
                   KanjiNumber(c);
        case 5:
            return KanjiNumber(b) + Utf8ToCp932("地割") + WideNumber(c);
        // A single letter survives the clean-up: i = 6 leaves 7C107, encoded as 7a2107.
        case 6:
            return WideNumber(b) + Utf8ToCp932("番地　Ｃ棟") + WideNumber(room) + Utf8ToCp932("号");
        // A run of letters shrinks to a hyphen instead: i = 7 comes out as 8-8-108.
        default:
            return A + Utf8ToCp932("－") + B + Utf8ToCp932("　ＡＢＣマンション") + WideNumber(room);
    }
}

std::vector<std::string> TownNames() {
    std::vector<std::string> towns;
    const std::string dic = TAVESK_BINARY_DIR "/PostCode.idx";
    if (std::filesystem::exists(dic)) {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        if (ctrl->Initialize(dic)) {
            for (int j = 0; j < ctrl->Header().m_wIndex2Used; ++j) {
                const int count = ctrl->LoadDetails(j);
                for (int k = 0; k < count; ++k) towns.push_back(ctrl->m_details[k].m_strTown);
            }
        }
    }
    // Also reached when the dictionary exists but does not open. Rests divides by the size of this
    // list, so it must not be empty.
    if (towns.empty()) {
        // The builder turns the numeral of 六本木 into a hyphen but reads the one in 一番町 as 1,
        // because 番 is an address unit.
        for (const char* name : {"霞が関", "六本木", "一番町", "三条通", "大通西", "字東", "本町",
                                 "中央", "緑町", "桜丘"}) {
            towns.push_back(Utf8ToCp932(name));
        }
    }
    return towns;
}

const std::vector<std::string>& Rests() {
    static const std::vector<std::string> rests = [] {
        std::vector<std::string> out;
        const std::vector<std::string> towns = TownNames();
        // Every town is used at least once; the ten fallback names are each used 1000 times, with
        // changing numbers.
        const unsigned count = std::max<unsigned>(towns.size(), 10000);
        for (unsigned i = 0; i < count; ++i)
            out.push_back(towns[i % towns.size()] + HouseNumber(i));
        return out;
    }();
    return rests;
}

void BM_BuildBarcode(benchmark::State& state) {
    // Fetched before the loop, so that loading the dictionary and composing the texts is not
    // timed.
    const std::vector<std::string>& rests = Rests();
    CBarcodeBuilder builder;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(builder.BuildBarcode("100-0013", rests[i]));
        if (++i == rests.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rests"] = static_cast<double>(rests.size());
}
BENCHMARK(BM_BuildBarcode);

}  // namespace
