#include "host/Resolution.h"

InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out) {
    out = ResolvedAddress();
    InvokeResult result = host.Put("szFullAddress", address);
    if (result.status != InvokeStatus::ok) return result;
    const std::pair<const char*, std::string*> reads[] = {
        {"szPostCode", &out.szPostCode}, {"szAddress1", &out.szAddress1},
        {"szAddress2", &out.szAddress2}, {"szBarcode", &out.szBarcode},
        {"szMatch", &out.szMatch},       {"szWrittenCode", &out.szWrittenCode},
    };
    for (const auto& [name, value] : reads) {
        result = host.Get(name);
        if (result.status != InvokeStatus::ok) {
            out = ResolvedAddress();
            return result;
        }
        *value = std::move(result.value.str);
    }
    return result;
}
