// One address resolved the way a script resolves it: assign szFullAddress, read the four results
// and how far the address matched (szMatch), and a postal code written with it that is not the
// answer's (szWrittenCode).
#pragma once

#include <string>

#include "host/ControlHost.h"

// The results of one resolution, code page 932.
struct ResolvedAddress {
    std::string szPostCode;
    std::string szAddress1;
    std::string szAddress2;
    std::string szBarcode;
    std::string szMatch;  // "none", "prefecture", "municipality", "town", "number", "building"
    std::string szWrittenCode;  // the code written before the address, when not szPostCode

    bool Found() const { return !szPostCode.empty(); }
};

// Assigns address (code page 932) to szFullAddress and reads the results into out. A status other
// than ok (a read error of the data file) leaves out empty.
InvokeResult ResolveThroughControl(CControlHost& host, const std::string& address,
                                   ResolvedAddress& out);
