/*
 * Builds dictionaries from the shared zips into the build tree and hands out their path prefixes.
 * Each prefix function passes its sources and a folder of its own to BuildOrReuse, which takes the
 * folder's lock, compares file times and rebuilds only when an input is newer. An absent zip
 * travels through as an empty path and comes back as an empty prefix.
 */
#include "support/NationalDictionary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "builder/DictionaryBuilder.h"

namespace fs = std::filesystem;

namespace {

// A missing or unreadable `file` gives false, which forces a build, while a missing `other` gives
// true and so demands nothing. Equal times count as not newer, so a tie rebuilds.
bool IsNewerThan(const fs::path& file, const fs::path& other) {
    std::error_code ec;
    const auto a = fs::last_write_time(file, ec);
    if (ec) return false;
    const auto b = fs::last_write_time(other, ec);
    return ec || a > b;
}

// Holds an exclusive flock on `path` while alive, so that parallel test processes build in turn.
class CBuildLock {
public:
    explicit CBuildLock(const fs::path& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
        // Blocks until the process holding the lock lets go. Closing the descriptor in the
        // destructor releases it, also when a build throws.
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~CBuildLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time and could drop the lock early.
    CBuildLock(const CBuildLock&) = delete;
    CBuildLock& operator=(const CBuildLock&) = delete;

private:
    int m_fd;
};

std::string BuildOrReuse(const std::string& zip, const char* folderName,
                         const std::string& offices = "") {
    if (zip.empty()) return "";
    const fs::path folder = fs::path(TAVESK_BINARY_DIR) / folderName;
    fs::create_directories(folder);
    const fs::path prefix = folder / "PostCode";
    // Must come before the time checks: a process that waited here then sees the files the other
    // one finished and reuses them. It is held until the return, so the whole build is covered.
    CBuildLock lock(folder / "build.lock");
    const fs::path idx = prefix.string() + ".idx";
    const fs::path dat = prefix.string() + ".dat";
    // Every test program judges by the same files, so that none rebuilds while another reads.
    const std::string changes = ChangeListPath();
    // Both output files must exist and be newer than the zip and the builder library. An empty
    // change list or office path adds no condition.
    const bool upToDate = IsNewerThan(idx, zip) && IsNewerThan(dat, zip) &&
                          IsNewerThan(idx, TAVESK_BUILDER_LIBRARY) &&
                          IsNewerThan(dat, TAVESK_BUILDER_LIBRARY) &&
                          (changes.empty() || IsNewerThan(idx, changes)) &&
                          (offices.empty() || IsNewerThan(idx, offices));
    if (!upToDate) {
        BuildOptions options;
        options.m_strSource = zip;
        options.m_strSecondSource = offices;
        options.m_strChanges = changes;
        options.m_strPrefix = prefix.string();
        BuildReport report;
        if (!BuildDictionary(options, report)) {
            throw std::runtime_error("cannot build the dictionary of " + zip + ": " +
                                     report.m_strError);
        }
    }
    return prefix.string();
}

}  // namespace

std::string NationalZipPath() {
    const std::string zip = TAVESK_SHARED_DATA "/ken_all.zip";
    return fs::exists(zip) ? zip : "";
}

std::string ChangeListPath() {
    const std::string list = TAVESK_SOURCE_DIR "/data/municipality-changes.csv";
    return fs::exists(list) ? list : "";
}

std::string NationalDictionaryPrefix() {
    // The static runs the check once per process; if the build throws, it stays uninitialized and
    // the next call tries again.
    static const std::string prefix = BuildOrReuse(NationalZipPath(), "national-dictionary");
    return prefix;
}

std::string HistoryZipPath() {
    const std::string zip = TAVESK_SHARED_DATA "/history/ken_all-2023-08.zip";
    return fs::exists(zip) ? zip : "";
}

std::string HistoryDictionaryPrefix() {
    static const std::string prefix = BuildOrReuse(HistoryZipPath(), "history-dictionary");
    return prefix;
}

std::string NationalOfficesZipPath() {
    const std::string zip = TAVESK_SHARED_DATA "/jigyosyo.zip";
    return fs::exists(zip) ? zip : "";
}

std::string NationalOfficeDictionaryPrefix() {
    // The office zip is tested first because BuildOrReuse takes an empty office path to mean a
    // build without offices, which would yield a dictionary lacking them instead of "".
    static const std::string prefix =
        NationalOfficesZipPath().empty()
            ? ""
            : BuildOrReuse(NationalZipPath(), "national-office-dictionary",
                           NationalOfficesZipPath());
    return prefix;
}
