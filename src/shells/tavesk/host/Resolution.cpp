#include "host/Resolution.h"

#include "io/HostText.h"

nlohmann::ordered_json ResolutionJson(const ResolvedAddress& resolved) {
    nlohmann::ordered_json object;
    const auto values = ResolutionValues(resolved);
    for (std::size_t i = 0; i < kResolutionFieldCount; ++i) {
        object[kResolutionFieldNames[i]] = FromControlText(*values[i], TextEncoding::utf8);
    }
    object["written_code"] = resolved.szWrittenCode.empty()
                                 ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(resolved.szWrittenCode);
    object["former"] =
        resolved.szFormer.empty()
            ? nlohmann::ordered_json(nullptr)
            : nlohmann::ordered_json(FromControlText(resolved.szFormer, TextEncoding::utf8));
    return object;
}
