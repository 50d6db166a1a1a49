/*
 * Writes a resolved address as a JSON object with its keys in a fixed order, turning the control's
 * code page 932 texts into UTF-8.
 */
#include "host/Resolution.h"

#include "control/CandidateText.h"
#include "io/HostText.h"

namespace {

std::string Utf8(const std::string& cp932) { return FromControlText(cp932, TextEncoding::utf8); }

}  // namespace

nlohmann::ordered_json ResolutionJson(const ResolvedAddress& resolved) {
    nlohmann::ordered_json object;
    // Value i belongs to name i, so ResolutionValues and kResolutionFieldNames must keep the same
    // order.
    const auto values = ResolutionValues(resolved);
    for (std::size_t i = 0; i < kResolutionFieldCount; ++i) {
        object[kResolutionFieldNames[i]] = Utf8(*values[i]);
    }
    // An empty text becomes null, not "". Both branches name the JSON type because the conditional
    // needs a common one.
    object["written_code"] = resolved.szWrittenCode.empty()
                                 ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(resolved.szWrittenCode);
    object["former"] = resolved.szFormer.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(Utf8(resolved.szFormer));
    nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
    for (const CAddressCandidate& c : SplitCandidates(resolved.szCandidates)) {
        nlohmann::ordered_json item;
        // The code goes in unconverted, unlike town and note.
        item["code"] = c.strCode;
        item["town"] = Utf8(c.strTown);
        item["note"] = Utf8(c.strNote);
        candidates.push_back(std::move(item));
    }
    object["candidates"] = std::move(candidates);
    return object;
}
