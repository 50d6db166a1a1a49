// One address resolved the way a script resolves it: assign szFullAddress, read the four results
// and how far the address matched (szMatch), and a postal code written with it that is not the
// answer's (szWrittenCode), the former municipality name read (szFormer) and the address's
// reading (szKana). And the one shape in
// which every output writes a resolution: the tab lines of `resolve`, its JSON, the CSV columns of
// `batch` and the service's JSON all name and order the fields as kResolutionFieldNames does.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "host/ControlHost.h"

// The fields of a resolution as every output names them, in their order: the control's own
// property names, then "match".
inline constexpr std::size_t kResolutionFieldCount = 5;
inline constexpr const char* kResolutionFieldNames[kResolutionFieldCount] = {
    "szPostCode", "szAddress1", "szAddress2", "szBarcode", "match"};

// The results of one resolution, code page 932.
struct ResolvedAddress {
    std::string szPostCode;
    std::string szAddress1;
    std::string szAddress2;
    std::string szBarcode;
    std::string szMatch;  // "none", "prefecture", "municipality", "town", "number", "building"
    std::string szWrittenCode;  // the code written before the address, when not szPostCode
    std::string szFormer;  // the former municipality name read (「幡豆郡一色町」), "" for none
    // The reading of the address as far as it matched (szKana), full-width katakana; "" for none
    // or when not asked for.
    std::string szKana;

    bool Found() const { return !szPostCode.empty(); }
    // The values in the order of kResolutionFieldNames.
    std::array<const std::string*, kResolutionFieldCount> Values() const {
        return {&szPostCode, &szAddress1, &szAddress2, &szBarcode, &szMatch};
    }
};

// Assigns address (code page 932) to szFullAddress and reads the results into out, szKana only
// with bKana. A status other than ok (a read error of the data file) leaves out empty.
InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out, bool bKana = false);

// The JSON object of a resolution, in UTF-8: {"szPostCode":…,"szAddress1":…,"szAddress2":…,
// "szBarcode":…,"match":…,"written_code":…,"former":…}: the fields of kResolutionFieldNames, each a
// string
// ("" when there is none; match "none" when the address matched nothing), then the code written
// with the address where it is not the answer's, else null, and "former", the former
// municipality name that the address was read with, else null (JSON only: the CSV keeps its five
// columns).
nlohmann::ordered_json ResolutionJson(const ResolvedAddress& resolved);
