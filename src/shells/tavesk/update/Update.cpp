/*
 * Runs an update or a rollback of the dictionary folder under one lock. An update fetches both
 * source files into a scratch folder, builds there, compares the result with the current edition,
 * and only then renames the build into place and switches the link. Until that switch the current
 * edition's folder is only read, so a step that fails can throw CUpdateError and let the
 * destructors clear up. Validators for the next conditional fetch are stored only once the
 * source's edition is installed or found to be the current one. A rollback merely points the link
 * at an older folder.
 */
#include "update/Update.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "builder/DictionaryBuilder.h"
#include "commands/DiffText.h"
#include "dic/Dictionary.h"
#include "host/ConsoleUi.h"
#include "host/ControlHost.h"
#include "io/OutputText.h"
#include "update/EditionFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAreaFile = "ken_all.zip";
constexpr const char* kOfficeFile = "jigyosyo.zip";
constexpr const char* kDiffFile = "diff.tsv";

// A failure of one step: its message, printed once by RunUpdate.
struct CUpdateError {
    std::string m_strMessage;
};

// Holds root/.lock for the run: two updates never work on one folder at once.
class CUpdateLock {
public:
    // The kernel drops a flock when its holder ends, even if killed, so a leftover .lock file
    // blocks nobody. LOCK_NB makes a second run fail at once instead of waiting.
    explicit CUpdateLock(const std::string& root) {
        m_fd = ::open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throw CUpdateError{"cannot open " + root + "/.lock"};
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            throw CUpdateError{"another update of " + root + " is running"};
        }
    }
    ~CUpdateLock() { ::close(m_fd); }
    CUpdateLock(const CUpdateLock&) = delete;
    CUpdateLock& operator=(const CUpdateLock&) = delete;

private:
    int m_fd = -1;
};

// The run's scratch folder, removed with whatever it still holds.
class CWorkFolder {
public:
    // The folder lies inside root so that finished files can be renamed out of it, which works
    // only within one file system. mkdtemp writes the real name over the X's in pattern.
    explicit CWorkFolder(const std::string& root) {
        std::string pattern = root + "/.work-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw CUpdateError{"cannot make a folder in " + root};
        m_strPath = pattern;
    }
    ~CWorkFolder() {
        std::error_code ec;
        fs::remove_all(m_strPath, ec);
    }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

void MakeRoot(const std::string& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec)) throw CUpdateError{"cannot make the folder " + root};
}

// What runs that were killed left: their scratch folders and half-made links.
void RemoveLeftovers(const std::string& root) {
    std::error_code ec;
    // Collected first and removed afterwards, since deleting entries during a directory_iterator
    // walk leaves it unspecified whether they still turn up.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".work-") || name.starts_with(".current-") ||
            name.starts_with(".old-")) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale) fs::remove_all(path, ec);
}

std::string SourceOf(const UpdateOptions& options, const char* file) {
    if (options.m_strSource.empty()) {
        return file == std::string(kAreaFile) ? kOfficialAreaUrl : kOfficialOfficeUrl;
    }
    std::string base = options.m_strSource;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + file;
}

// One source file: fetched into work, or, unchanged since the last update, copied there from the
// kept download. Answers whether it was fetched anew.
bool FetchSource(const UpdateOptions& options, const std::string& root, const std::string& work,
                 const char* file, std::map<std::string, CFileValidators>& validators) {
    const std::string kept = root + "/" + kDownloadFolder + "/" + file;
    std::error_code ec;
    CFileValidators previous;
    // Validators count only while the kept file is there, because an unchanged answer is served by
    // copying it. Without it previous stays empty and the file is fetched in full.
    if (fs::is_regular_file(kept, ec)) {
        previous = CFileValidators::Parse(ReadSmallFile(kept + ".validators"));
    }
    const std::string source = SourceOf(options, file);
    const std::string target = work + "/" + file;
    const CFetchResult result = FetchFile(source, target, previous, options.m_limits);
    if (result.m_outcome == CFetchResult::failed) throw CUpdateError{result.m_strError};
    validators[file] = result.m_validators;
    if (result.m_outcome == CFetchResult::fetched) return true;
    fs::copy_file(kept, target, ec);
    if (ec) throw CUpdateError{"cannot copy " + kept + ": " + ec.message()};
    return false;
}

// Builds both files into work/build; answers the edition: the later of the two files' dates.
std::string BuildEdition(const UpdateOptions& options, const std::string& work) {
    BuildOptions build;
    build.m_strSource = work + "/" + kAreaFile;
    build.m_strSecondSource = work + "/" + kOfficeFile;
    build.m_strPrefix = work + "/build/PostCode";
    build.m_strChanges = options.m_strChanges;
    build.m_bBuiltInChanges = !options.m_bNoChanges;
    std::error_code ec;
    // Only this subfolder is installed later, not the scratch folder itself, which mkdtemp makes
    // accessible to its owner alone.
    fs::create_directory(work + "/build", ec);
    BuildReport report;
    if (!BuildDictionary(build, report))
        throw CUpdateError{"the files fail their checks: " + report.m_strError};
    // Dates in this form compare as text: 2026-04-30 and 2026-05-29 give 2026-05-29. An empty date
    // loses to any other, and two empty ones fail the check below.
    const std::string edition = std::max(report.m_strAreaEdition, report.m_strOfficeEdition);
    if (!IsEditionName(edition)) throw CUpdateError{"the files name no edition date"};
    return edition;
}

// The codes and addresses of the dictionary at path, opened as every reader opens it.
std::map<std::string, std::vector<std::string>> CodesOf(const std::string& path) {
    CConsoleUi ui(TextEncoding::utf8);
    CControlHost host(ui);
    // For a new build this doubles as a test: a dictionary that cannot be opened stops the update
    // before anything is installed.
    if (!OpenDictionaryAt(host, ui, path, TextEncoding::utf8)) {
        throw CUpdateError{"the dictionary " + path + " cannot be opened"};
    }
    return host.CodeAddresses();
}

void SyncFolder(const std::string& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!SyncPath(entry.path().string()))
            throw CUpdateError{"cannot sync " + entry.path().string()};
    }
    SyncPath(folder);
}

// Keeps the source files and their validators for the next run's conditional requests. A
// failure here costs the next run a full download, nothing more.
void KeepDownloads(const std::string& root, const std::string& work,
                   const std::map<std::string, CFileValidators>& validators) {
    const std::string folder = root + "/" + kDownloadFolder;
    std::error_code ec;
    fs::create_directory(folder, ec);
    for (const auto& [file, fileValidators] : validators) {
        // The file first, then what identifies it, so that validators never name another copy.
        ::unlink((folder + "/" + file + ".validators").c_str());
        SyncPath(work + "/" + file);
        fs::rename(work + "/" + file, folder + "/" + file, ec);
        // The validators are already deleted here, so a failed move makes the next run fetch this
        // file in full.
        if (ec) continue;
        WriteFileAtomically(folder + "/" + file + ".validators", fileValidators.Serialize());
    }
    SyncPath(folder);
}

void PrintCounts(const std::string& edition, const std::string& root,
                 const std::optional<std::string>& previous, const CChangeCounts& counts,
                 std::size_t codes) {
    if (!previous) {
        std::printf("update: %s installed in %s/%s: %zu codes\n", edition.c_str(), root.c_str(),
                    edition.c_str(), codes);
        return;
    }
    std::printf("update: %s -> %s: %ld added, %ld removed, %ld changed (%s/%s/%s)\n",
                previous->c_str(), edition.c_str(), counts.nAdded, counts.nRemoved, counts.nChanged,
                root.c_str(), edition.c_str(), kDiffFile);
}

int Update(const UpdateOptions& options) {
    const std::string& root = options.m_strInto;
    MakeRoot(root);
    CUpdateLock lock(root);
    // Must follow the lock: without it this would delete the scratch folder of an update still at
    // work.
    RemoveLeftovers(root);
    const std::optional<std::string> current = CurrentEdition(root);
    // Declared after lock, so it is destroyed first and the scratch is removed while the lock is
    // still held.
    CWorkFolder work(root);
    std::map<std::string, CFileValidators> validators;
    const bool area = FetchSource(options, root, work.Path(), kAreaFile, validators);
    // Both fetches run whatever the first one answers, since the build needs both files in the
    // scratch folder.
    const bool offices = FetchSource(options, root, work.Path(), kOfficeFile, validators);
    // With no current edition the run goes on even when nothing changed, and builds from the kept
    // copies.
    if (!area && !offices && current) {
        std::printf("update: already current (%s; the source has not changed)\n", current->c_str());
        return 0;
    }
    const std::string edition = BuildEdition(options, work.Path());
    const std::string built = work.Path() + "/build";
    if (current && edition == *current) {
        // At least one file was fetched anew but the edition is the same; keeping the files with
        // their new validators lets the next run stop before building.
        KeepDownloads(root, work.Path(), validators);
        std::printf("update: already current (%s)\n", current->c_str());
        return 0;
    }
    // Refusing here leaves the kept downloads alone. Had they been stored, the next run would find
    // the source unchanged and report the current edition without repeating this refusal.
    if (current && edition < *current && !options.m_bForce) {
        throw CUpdateError{"the source's edition " + edition + " is older than the current " +
                           *current + " (--force installs it)"};
    }
    const auto after = CodesOf(built + "/PostCode.idx");
    CChangeCounts counts;
    if (current) {
        const auto before = CodesOf(root + "/" + *current + "/PostCode.idx");
        const std::vector<CCodeChange> changes = DiffCodeAddresses(before, after);
        counts = CountCodeChanges(changes);
        // With 2000 codes before and 30 removed the share is 0.015, above the 1% the message
        // names. An empty old dictionary counts as 0, which avoids dividing by zero.
        const double dropped = before.empty() ? 0.0
                                              : static_cast<double>(counts.nRemoved) /
                                                    static_cast<double>(before.size());
        if (dropped > kMaxDroppedShare && !options.m_bForce) {
            throw CUpdateError{"the edition " + edition + " drops " +
                               std::to_string(counts.nRemoved) + " of the " +
                               std::to_string(before.size()) + " codes of " + *current +
                               ", more than 1% (--force installs it)"};
        }
        // Written inside the build so that it is synced and renamed along with the dictionary; a
        // first installation gets no such file.
        const std::string why = WriteFileAtomically(built + "/" + kDiffFile,
                                                    CodeChangesText(changes, TextEncoding::utf8));
        if (!why.empty()) throw CUpdateError{why};
    }
    SyncFolder(built);
    // An edition folder that is not current (one rolled back from) gives way to the new build.
    const std::string folder = root + "/" + edition;
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        // rename cannot replace a folder that holds files. The .old- name is one that
        // RemoveLeftovers clears if the run dies before the removal below.
        fs::rename(folder, root + "/.old-" + edition, ec);
        if (ec) throw CUpdateError{"cannot move " + folder + " aside: " + ec.message()};
    }
    fs::rename(built, folder, ec);
    if (ec) throw CUpdateError{"cannot make " + folder + ": " + ec.message()};
    // Synced before the switch, so that after a crash the link does not name a folder whose entry
    // was still unwritten.
    SyncPath(root);
    if (const std::string why = SwitchCurrent(root, edition); !why.empty()) throw CUpdateError{why};
    fs::remove_all(root + "/.old-" + edition, ec);
    KeepDownloads(root, work.Path(), validators);
    PrintCounts(edition, root, current, counts, after.size());
    // The new edition is current by now, so pruning passes it over even when --force installed one
    // older than the rest.
    for (const std::string& removed : PruneEditions(root, options.m_nKeep)) {
        std::printf("update: removed the edition %s\n", removed.c_str());
    }
    return 0;
}

}  // namespace

int RunUpdate(const UpdateOptions& options) {
    try {
        return Update(options);
    } catch (const CUpdateError& error) {
        PrintError("update: " + error.m_strMessage + " (current left as it was)");
    } catch (const std::exception& error) {
        PrintError(std::string("update: ") + error.what() + " (current left as it was)");
    }
    return 1;
}

int RunRollback(const std::string& into) {
    try {
        CUpdateLock lock(into);
        const std::optional<std::string> current = CurrentEdition(into);
        if (!current) throw CUpdateError{"no current edition in " + into};
        std::optional<std::string> previous;
        for (const std::string& edition : ListEditions(into)) {
            // The list ascends, so the last match is the nearest older edition: from 2026-05-29,
            // with 2025-11-28 and 2025-12-26 present, it is 2025-12-26.
            if (edition < *current) previous = edition;
        }
        if (!previous) throw CUpdateError{"no edition before " + *current + " in " + into};
        if (const std::string why = SwitchCurrent(into, *previous); !why.empty()) {
            throw CUpdateError{why};
        }
        std::printf("update: rolled back from %s to %s\n", current->c_str(), previous->c_str());
        return 0;
    } catch (const CUpdateError& error) {
        PrintError("update: " + error.m_strMessage);
    }
    return 1;
}
