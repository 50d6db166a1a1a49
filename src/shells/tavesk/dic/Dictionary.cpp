/*
 * Finds a dictionary path by trying the sources from the most explicit to the built-in defaults,
 * then opens a path through the control's Initialize member. A failed opening is explained from
 * the call's status and from the file dialog that the console UI cancelled.
 */
#include "dic/Dictionary.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The dictionary the build writes, and where `cmake --install` puts it.
constexpr const char* kDefaultDictionaries[] = {TAVESK_BUILD_DICTIONARY,
                                                TAVESK_INSTALLED_DICTIONARY};

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// share/tavesk/PostCode.idx beside the bin folder of this program (tavesk) or two folders up
// (tavesk-extra in libexec/tavesk): an installed tree wherever it lies, a package unpacked into
// another root too. "" when there is none.
std::string DictionaryOfInstalledTree() {
    std::error_code ec;
    // The link leads to the real executable, so starting the program through a symbolic link
    // elsewhere still finds its own tree.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    for (const char* up : {"../share/tavesk/PostCode.idx", "../../share/tavesk/PostCode.idx"}) {
        // For /usr/bin/tavesk the first candidate becomes /usr/share/tavesk/PostCode.idx; for
        // /usr/libexec/tavesk/tavesk-extra the second one does.
        const std::string path = (self.parent_path() / up).lexically_normal().string();
        if (IsFile(path)) return path;
    }
    return "";
}

}  // namespace

std::optional<std::string> ChooseDictionary(const std::optional<std::string>& dicOption,
                                            std::string& whyNone) {
    // An explicit path is taken without a look at the disk, so a wrong one fails at opening with
    // its name instead of falling back to another dictionary.
    if (dicOption) return dicOption;
    const char* env = std::getenv("TAVESK_DIC");
    // An empty TAVESK_DIC counts as unset.
    if (env && *env) return std::string(env);
    if (std::string installed = DictionaryOfInstalledTree(); !installed.empty()) return installed;
    for (const char* path : kDefaultDictionaries) {
        if (IsFile(path)) return std::string(path);
    }
    whyNone = std::string("no dictionary: give --dic PATH or set TAVESK_DIC (none at ") +
              kDefaultDictionaries[0] + " or " + kDefaultDictionaries[1] + ")";
    return std::nullopt;
}

bool OpenDictionaryAt(CControlHost& host, const CConsoleUi& ui, const std::string& path,
                      TextEncoding encoding) {
    const InvokeResult result = host.Call("Initialize", ToControlText(path, encoding));
    // Two conditions: the call went through, and Initialize itself answered true.
    if (result.status == InvokeStatus::ok && result.value.b) return true;
    if (result.status != InvokeStatus::ok) {
        PrintError("cannot open the dictionary " + path + ": " + DescribeInvokeFailure(result));
    } else if (ui.LastCancelledDialog() == ".idx") {
        PrintError("cannot open the dictionary index " + path);
    } else if (ui.LastCancelledDialog() == ".dat") {
        PrintError("cannot open the data file of the dictionary " + path);
    } else {
        PrintError("cannot read the dictionary " + path);
    }
    return false;
}
