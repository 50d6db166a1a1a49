// What the hosts of this program (tavesk, its service, the Python module) need of a control beyond
// the automation members, in one place: which dictionary opens when none is named, one address
// resolved through the dispatch table, and the lookups that the Windows type library has no member
// for (every address of a code in its parts, the offices of a code, the barcode string of a code,
// the editions, every code's addresses). Values are code page 932, as at the dispatch table.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/Dispatch.h"
#include "dictionary/EditionSection.h"
#include "lookup/AddressLookup.h"

class CTaveskCtrl;

// The dictionaries a build knows of: the one it writes, then where its install puts it.
extern const std::array<const char*, 2> kDefaultDictionaries;

// The edition `tavesk update` switched to last (its default folder), and the dictionary the
// package ships.
constexpr const char* kUpdatedDictionary = "/var/lib/tavesk/current/PostCode.idx";
constexpr const char* kPackagedDictionary = "/usr/share/tavesk/PostCode.idx";

// The dictionary path: given, else TAVESK_DIC; else, for a program of an installed tree,
// kUpdatedDictionary, else share/tavesk/ of that tree (/usr/share/tavesk for the package); else
// the build tree's dictionary, kUpdatedDictionary, the install prefix's, kPackagedDictionary (for
// a module installed elsewhere). A default only when the file is there. Nullopt with the reason in
// whyNone when there is none; howToGive says how the caller names one ("--dic PATH", "a path").
std::optional<std::string> ChooseDictionary(const std::optional<std::string>& given,
                                            std::string_view howToGive, std::string& whyNone);

// The results of one resolution.
struct ResolvedAddress {
    std::string szPostCode;
    std::string szAddress1;
    std::string szAddress2;
    std::string szBarcode;
    // "none", "prefecture", "municipality", "undecided", "town", "number", "building"
    std::string szMatch;
    // At "undecided": the town's records the address leaves possible (control/CandidateText.h,
    // SplitCandidates gives their parts); "" otherwise.
    std::string szCandidates;
    std::string szWrittenCode;  // the code written before the address, when not szPostCode
    std::string szFormer;  // the former municipality name read (「幡豆郡一色町」), "" for none
    // The reading of the address as far as it matched (szKana), full-width katakana; "" for none
    // or when not asked for.
    std::string szKana;

    bool Found() const { return !szPostCode.empty(); }
};

// Which results a resolution reads: the four, szMatch and szCandidates; with szWrittenCode and
// szFormer; with szKana too, which is read from the dictionary only when asked for.
enum class ResolvedFields { results, withNotes, withKana };

// Assigns address to szFullAddress as a script does, and reads the fields asked for into out. A
// status other than ok (a read error of the data file) leaves out empty.
InvokeResult ResolveThroughControl(CTaveskCtrl& ctrl, const std::string& address,
                                   ResolvedAddress& out, ResolvedFields fields);

// The lookups raise CFileException when the data file cannot be read.
// Every address of a postal code in its parts (CAddressLookup::FindAddressParts).
std::vector<CAddressParts> FindAddressParts(CTaveskCtrl& ctrl, const std::string& szPostCode);
// The large offices and PO boxes that hold a code, in the file's order (none for an area code).
std::vector<COfficeAddress> FindCodeOffices(CTaveskCtrl& ctrl, const std::string& szPostCode);
// The barcode string of a code and an address rest, without resolving (CTaveskCtrl::BarcodeOfCode).
std::string BarcodeOfCode(CTaveskCtrl& ctrl, const std::string& szPostCode,
                          const std::string& szRest);
// The open dictionary's sources and editions (none when it records none).
std::vector<CSourceEdition> DictionaryEditions(const CTaveskCtrl& ctrl);
// Every address of each code of the open dictionary (lookup/DictionaryDiff.h).
std::map<std::string, std::vector<std::string>> EveryCodeAddresses(const CTaveskCtrl& ctrl);
