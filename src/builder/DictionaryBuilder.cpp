/*
 * Runs a build in a fixed order: sources, change list, then writing, so an input error stops it
 * before WriteDictionary is called. The steps share one report, and the errors caught here become
 * its text and a false return.
 */
#include "builder/DictionaryBuilder.h"

#include <new>
#include <vector>

#include "builder/BuildError.h"
#include "builder/BuildSources.h"
#include "builder/ChangeList.h"
#include "builder/DictionaryWriter.h"
#include "platform/Errors.h"

namespace {

// The change list at `path`; raises CBuildError naming it when it cannot be read or is empty.
std::vector<CChangeRow> ReadChanges(const std::string& path) {
    std::vector<CChangeRow> changes;
    try {
        changes = ReadChangeList(path);
    } catch (const CBuildError& e) {
        // The path is put before the text, which may already begin with "line N: ", so 0 is passed
        // as the line.
        throw CBuildError(0, path + ": " + e.what());
    }
    if (changes.empty()) throw CBuildError(0, path + " holds no changes");
    return changes;
}

}  // namespace

bool BuildDictionary(const BuildOptions& options, BuildReport& report) {
    // Clears counts and error text left from an earlier build with the same report.
    report = BuildReport{};
    try {
        if (options.m_strPrefix.empty()) throw CBuildError(0, "no output prefix given");
        CSources sources;
        ReadSources(options, sources, report);
        std::vector<CChangeRow> changes;
        // A list named in the options takes precedence over the built-in one; with neither,
        // `changes` stays empty.
        if (!options.m_strChanges.empty()) {
            changes = ReadChanges(options.m_strChanges);
        } else if (options.m_bBuiltInChanges) {
            changes = BuiltInChangeRows();
        }
        WriteDictionary(options, sources, changes, report);
        if (options.m_fnProgress) options.m_fnProgress(1.0);
        return true;
    } catch (const CBuildError& e) {
        report.m_strError = e.what();
    } catch (const CFileException& e) {
        report.m_strError = e.what();
    } catch (const std::bad_alloc&) {
        report.m_strError = "out of memory";
    }
    return false;
}
