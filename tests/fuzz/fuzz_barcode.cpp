// Builds the barcode of a fuzzed rest of address and checks that it is well formed: 21 barcode
// characters whose values add up to a multiple of 19.
//
// Input: the first 7 bytes pick the postal-code digits (byte % 10), the rest is szAddress2.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "barcode/BarcodeBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    std::string code = "000-0000";
    for (std::size_t i = 0, j = 0; i < 7; ++i, ++j) {
        if (code[j] == '-') ++j;
        code[j] = static_cast<char>('0' + data[i] % 10);
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 7), size - 7);
    static CBarcodeBuilder builder;
    const std::string barcode = builder.BuildBarcode(code, rest);
    if (barcode.size() != CBarcodeBuilder::kBarcodeLength) std::abort();
    int sum = 0;
    for (char c : barcode) {
        const bool known = (c >= '0' && c <= '9') || c == '-' || (c >= 'a' && c <= 'h');
        if (!known) std::abort();
        sum += CBarcodeBuilder::BarcodeCharValue(c);
    }
    if (sum % 19 != 0) std::abort();
    return 0;
}
