// The one shape in which every output writes a resolution (ResolvedAddress, control/HostApi.h): the
// tab lines of `resolve`, its JSON, the CSV columns of `batch` and the service's JSON all name and
// order the fields as kResolutionFieldNames does.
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

// The values of a resolution in the order of kResolutionFieldNames.
inline std::array<const std::string*, kResolutionFieldCount> ResolutionValues(
    const ResolvedAddress& r) {
    return {&r.szPostCode, &r.szAddress1, &r.szAddress2, &r.szBarcode, &r.szMatch};
}

// Resolves address (code page 932) through host's control, szKana only with bKana; the other
// fields always (control/HostApi.h).
inline InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                          ResolvedAddress& out, bool bKana = false) {
    return host.Resolve(address, out, bKana ? ResolvedFields::withKana : ResolvedFields::withNotes);
}

// The JSON object of a resolution, in UTF-8: {"szPostCode":…,"szAddress1":…,"szAddress2":…,
// "szBarcode":…,"match":…,"written_code":…,"former":…,"candidates":[…]}: the fields of
// kResolutionFieldNames, each a string ("" when there is none; match "none" when the address
// matched nothing), then the code written with the address where it is not the answer's, else
// null, "former", the former municipality name that the address was read with, else null, and
// "candidates", at match "undecided" the town's records that the address leaves possible, each
// {"code","town","note"}, else [] (JSON only: the CSV keeps its five columns, batch adds the
// candidates as a column when asked).
nlohmann::ordered_json ResolutionJson(const ResolvedAddress& resolved);
