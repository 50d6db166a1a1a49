// One address resolved the way a script resolves it: assign szFullAddress, read the four results.
#pragma once

#include <cstdint>
#include <string>

#include "ControlHost.h"

// The results of one resolution, code page 932.
struct ResolvedAddress {
    std::string szPostCode;
    std::string szAddress1;
    std::string szAddress2;
    std::string szBarcode;
    std::int32_t nMatchLevel = 0;  // MATCH_NONE..MATCH_BUILDING

    bool Found() const { return !szPostCode.empty(); }
};

// Assigns address (code page 932) to szFullAddress and reads the results into out. A status other
// than ok (a read error of the data file) leaves out empty.
InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out);

// The name of a match level as the program's outputs write it ("prefecture", "municipality",
// "town", "number", "building"), or null for MATCH_NONE and unknown values.
const char* MatchLevelName(std::int32_t nMatchLevel);
