/*
 * Resolves an address by driving the control's own properties, then shapes the outcome as JSON.
 * ResolveThroughControl puts the address before it reads anything, since the reads report on the
 * address last assigned; ResolutionJson turns the code page 932 results into UTF-8.
 */
#include "host/Resolution.h"

#include <span>

#include "io/HostText.h"

InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out, bool bKana) {
    out = ResolvedAddress();
    InvokeResult result = host.Put("szFullAddress", address);
    if (result.status != InvokeStatus::ok) return result;
    // szKana comes last, so that it is left out unless asked for.
    const std::pair<const char*, std::string*> reads[] = {
        {"szPostCode", &out.szPostCode}, {"szAddress1", &out.szAddress1},
        {"szAddress2", &out.szAddress2}, {"szBarcode", &out.szBarcode},
        {"szMatch", &out.szMatch},       {"szWrittenCode", &out.szWrittenCode},
        {"szFormer", &out.szFormer},     {"szKana", &out.szKana},
    };
    // The table has 8 entries; without bKana the first 7 are read and szKana stays "".
    const std::size_t count = std::size(reads) - (bKana ? 0 : 1);
    for (const auto& [name, value] : std::span(reads).first(count)) {
        result = host.Get(name);
        if (result.status != InvokeStatus::ok) {
            // A failed read also drops what the earlier reads filled in, so out is never half a
            // resolution.
            out = ResolvedAddress();
            return result;
        }
        *value = std::move(result.value.str);
    }
    // Only the status is of use to the caller: the string of the last read has been moved into
    // out.
    return result;
}

nlohmann::ordered_json ResolutionJson(const ResolvedAddress& resolved) {
    nlohmann::ordered_json object;
    const auto values = resolved.Values();
    // Names and values are paired by index alone, so Values() and kResolutionFieldNames must
    // change together.
    for (std::size_t i = 0; i < kResolutionFieldCount; ++i) {
        object[kResolutionFieldNames[i]] = FromControlText(*values[i], TextEncoding::utf8);
    }
    // The code goes in unconverted, which holds as long as it is plain ASCII.
    object["written_code"] = resolved.szWrittenCode.empty()
                                 ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(resolved.szWrittenCode);
    object["former"] =
        resolved.szFormer.empty()
            ? nlohmann::ordered_json(nullptr)
            : nlohmann::ordered_json(FromControlText(resolved.szFormer, TextEncoding::utf8));
    return object;
}
