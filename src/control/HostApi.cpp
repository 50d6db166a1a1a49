/*
 * Picks the dictionary a host opens and passes the host's lookups on to the control. An address is
 * resolved by one property put followed by property gets, the route a script's assignment takes.
 * kResolvedReads ties this together: ReadCount says how long a prefix of it to read, ResolveIds
 * holds the DISPID for each row, and ResolveThroughControl moves each value into the row's field.
 */
#include "control/HostApi.h"

#include <cstdlib>
#include <filesystem>

#include "control/TaveskCtrl.h"
#include "lookup/DictionaryDiff.h"

const std::array<const char*, 2> kDefaultDictionaries = {TAVESK_BUILD_DICTIONARY,
                                                         TAVESK_INSTALLED_DICTIONARY};

namespace {

// The error_code overload makes a path that cannot be examined count as no file instead of
// raising.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// share/tavesk/PostCode.idx beside the bin folder of the running program or two folders up (a
// program in libexec/tavesk): an installed tree wherever it lies, a package unpacked into another
// root too. "" when there is none.
std::string DictionaryOfInstalledTree() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    for (const char* up : {"../share/tavesk/PostCode.idx", "../../share/tavesk/PostCode.idx"}) {
        // From /usr/bin the first form gives /usr/share/tavesk/PostCode.idx; from
        // /usr/libexec/tavesk the second form gives the same path.
        const std::string path = (self.parent_path() / up).lexically_normal().string();
        if (IsFile(path)) return path;
    }
    return "";
}

// The member each field of a resolution is read from, in the order they are read: szKana last, so
// that it is left out unless asked for.
struct ResolvedRead {
    const char* pszMember;
    std::string ResolvedAddress::*field;
};

constexpr ResolvedRead kResolvedReads[] = {
    {"szPostCode", &ResolvedAddress::szPostCode},
    {"szAddress1", &ResolvedAddress::szAddress1},
    {"szAddress2", &ResolvedAddress::szAddress2},
    {"szBarcode", &ResolvedAddress::szBarcode},
    {"szMatch", &ResolvedAddress::szMatch},
    {"szCandidates", &ResolvedAddress::szCandidates},
    {"szWrittenCode", &ResolvedAddress::szWrittenCode},
    {"szFormer", &ResolvedAddress::szFormer},
    {"szKana", &ResolvedAddress::szKana},
};

std::size_t ReadCount(ResolvedFields fields) {
    // The counts are prefix lengths of kResolvedReads: 6 ends at szCandidates, 8 at szFormer, and
    // the whole table adds szKana. A row moved or inserted there must be matched here.
    switch (fields) {
        case ResolvedFields::results:
            return 6;
        case ResolvedFields::withNotes:
            return 8;
        case ResolvedFields::withKana:
            break;
    }
    return std::size(kResolvedReads);
}

int DispIdOf(const char* pszMember) {
    return FindDispEntry(pszMember, DispScope::hostOnly)->nDispId;
}

// The DISPIDs of szFullAddress and of kResolvedReads, found once.
struct ResolveIds {
    int nFullAddress = DispIdOf("szFullAddress");
    std::array<int, std::size(kResolvedReads)> reads{};
    ResolveIds() {
        for (std::size_t i = 0; i < reads.size(); ++i)
            reads[i] = DispIdOf(kResolvedReads[i].pszMember);
    }
};

}  // namespace

std::optional<std::string> ChooseDictionary(const std::optional<std::string>& given,
                                            std::string_view howToGive, std::string& whyNone) {
    // A given path and TAVESK_DIC are returned without looking for the file, so a mistaken one is
    // not replaced by a default. An empty TAVESK_DIC counts as unset.
    if (given) return given;
    const char* env = std::getenv("TAVESK_DIC");
    if (env && *env) return std::string(env);
    const bool updated = IsFile(kUpdatedDictionary);
    if (std::string installed = DictionaryOfInstalledTree(); !installed.empty()) {
        // The updated dictionary wins over the installed tree's own, but outside such a tree the
        // build's file is tried before it.
        return updated ? std::string(kUpdatedDictionary) : installed;
    }
    if (IsFile(kDefaultDictionaries[0])) return std::string(kDefaultDictionaries[0]);
    if (updated) return std::string(kUpdatedDictionary);
    for (const char* path : {kDefaultDictionaries[1], kPackagedDictionary}) {
        if (IsFile(path)) return std::string(path);
    }
    whyNone = "no dictionary: give " + std::string(howToGive) + " or set TAVESK_DIC (none at " +
              kDefaultDictionaries[0] + ", " + kUpdatedDictionary + ", " + kDefaultDictionaries[1] +
              " or " + kPackagedDictionary + ")";
    return std::nullopt;
}

InvokeResult ResolveThroughControl(CTaveskCtrl& ctrl, const std::string& address,
                                   ResolvedAddress& out, ResolvedFields fields) {
    static const ResolveIds ids;
    // Cleared first so that a failed put leaves nothing of an earlier resolution; address must
    // therefore not refer to a string inside out.
    out = ResolvedAddress();
    InvokeResult result = Invoke(ctrl, ids.nFullAddress, InvokeKind::propertyPut, {address});
    if (result.status != InvokeStatus::ok) return result;
    for (std::size_t i = 0; i < ReadCount(fields); ++i) {
        result = Invoke(ctrl, ids.reads[i], InvokeKind::propertyGet, {});
        if (result.status != InvokeStatus::ok) {
            // Fields read before the failing one are dropped, so out never holds half an answer.
            out = ResolvedAddress();
            return result;
        }
        // The string is moved out, so callers should rely only on the status of the returned
        // result.
        out.*kResolvedReads[i].field = std::move(result.value.str);
    }
    return result;
}

std::vector<CAddressParts> FindAddressParts(CTaveskCtrl& ctrl, const std::string& szPostCode) {
    return ctrl.FindAddressParts(szPostCode);
}

std::vector<COfficeAddress> FindCodeOffices(CTaveskCtrl& ctrl, const std::string& szPostCode) {
    return FindOffices(ctrl, szPostCode);
}

std::string BarcodeOfCode(CTaveskCtrl& ctrl, const std::string& szPostCode,
                          const std::string& szRest) {
    return ctrl.BarcodeOfCode(szPostCode, szRest);
}

std::vector<CSourceEdition> DictionaryEditions(const CTaveskCtrl& ctrl) { return ctrl.Editions(); }

std::map<std::string, std::vector<std::string>> EveryCodeAddresses(const CTaveskCtrl& ctrl) {
    return CodeAddresses(ctrl);
}
