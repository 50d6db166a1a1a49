/*
 * Answers a typed code with one address or a fixed message. A code of seven digits is looked up in
 * the code index, and the record search runs only for other codes or when the index cannot serve
 * the block. Whichever way finds no area record, the offices are tried last.
 */
#include "lookup/CodeSearch.h"

#include "lookup/CodeIndex.h"
#include "lookup/LookupTables.h"
#include "lookup/Offices.h"
#include "lookup/RecordAddress.h"
#include "lookup/TypedPostCode.h"
#include "text/Words.h"

namespace {

constexpr std::string_view kBadCodeMessage = word::kBadCodeAnswer;
constexpr std::string_view kNotFoundMessage = word::kNotFoundAnswer;

// The first office's address with `code`, else the not-found answer.
std::string OfficeOrNotFound(const CDictionaryStore& store, const std::string& code) {
    std::string office = OfficeAddress(store, code);
    return office.empty() ? std::string(kNotFoundMessage) : office;
}

}  // namespace

std::string AddressOfCode(CDictionaryStore& store, const std::string& szPostCode) {
    const std::string code = WithoutFirstHyphen(szPostCode);
    if (code.size() != 7) return std::string(kBadCodeMessage);
    if (PrefixEntryNumber(code) < 0) return std::string(kNotFoundMessage);
    if (const std::int32_t number = AllDigitCode(code); number >= 0) {
        const CCodeIndex* index = CodeIndexOf(store);
        std::string_view answer;
        const CCodeIndex::EFound found =
            index ? index->Find(number, answer) : CCodeIndex::kNotIndexed;
        // The view points into text the index owns, so the answer is copied out.
        if (found == CCodeIndex::kFound) return std::string(answer);
        // The index covers its whole block, so a miss is final and the record search can be
        // skipped.
        if (found == CCodeIndex::kNotFound) return OfficeOrNotFound(store, code);
    }
    std::string address;
    VisitCodeRecords(store, PrefixTableOf(store), code,
                     [&](const std::string& prefecture, const std::string& municipality,
                         const CDetail& detail, const CRecordPlace&) {
                         address = ComposeAddress(prefecture, municipality, detail);
                         // Stops at the first matching record, which is the answer.
                         return false;
                     });
    return address.empty() ? OfficeOrNotFound(store, code) : address;
}
