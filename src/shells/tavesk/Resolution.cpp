/*
 * Resolves one address through a control's properties and names the match levels. The address must
 * be put before the results are read, since the reads ask the same control for what that
 * assignment produced.
 */
#include "Resolution.h"

#include "resolve/AddressResolver.h"

InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out) {
    out = ResolvedAddress();
    InvokeResult result = host.Put("szFullAddress", address);
    if (result.status != InvokeStatus::ok) return result;
    const std::pair<const char*, std::string*> reads[] = {
        {"szPostCode", &out.szPostCode},
        {"szAddress1", &out.szAddress1},
        {"szAddress2", &out.szAddress2},
        {"szBarcode", &out.szBarcode},
    };
    for (const auto& [name, value] : reads) {
        result = host.Get(name);
        if (result.status != InvokeStatus::ok) {
            // Without this, a failure at szAddress2 would leave szPostCode filled from an earlier
            // read, and Found() would answer true.
            out = ResolvedAddress();
            return result;
        }
        *value = std::move(result.value.str);
    }
    out.nMatchLevel = host.MatchLevel();
    return result;
}

const char* MatchLevelName(std::int32_t nMatchLevel) {
    switch (nMatchLevel) {
        case MATCH_PREFECTURE:
            return "prefecture";
        case MATCH_MUNICIPALITY:
            return "municipality";
        case MATCH_TOWN:
            return "town";
        case MATCH_NUMBER:
            return "number";
        case MATCH_BUILDING:
            return "building";
        // MATCH_NONE lands here as well, so a caller must check for null before making a string of
        // the name.
        default:
            return nullptr;
    }
}
