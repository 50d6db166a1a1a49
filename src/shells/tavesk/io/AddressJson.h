// The JSON object of a postal code's address, written by one writer for `tavesk address --json`
// and the service's /v1/address/CODE: the code, GetAddress's answer, then the members of the code's
// first address; the service's shape adds the names, the note and an office's rest to them, and
// every address of the code as "addresses".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lookup/AddressLookup.h"

enum class AddressJsonShape {
    // "kind", the three readings, and for a large office or PO box "office" and "office_kana"; an
    // area's members when the code has no address in its parts.
    brief,
    // "prefecture", "municipality", "town", "note", "kind", the readings, and for an office
    // "office", "office_kana" and "rest"; then "addresses", each address with the same members.
    full,
};

// The object as UTF-8 text on one line, the bytes nlohmann's compact dump writes (io/JsonText.h).
// code and address are UTF-8; all is code page 932, as the control gives it.
std::string AddressJson(std::string_view code, std::string_view address,
                        const std::vector<CAddressParts>& all, AddressJsonShape shape);
