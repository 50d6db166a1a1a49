/*
 * Keeps track of dictionary editions through the folder itself: dated names say which editions
 * exist, and one symlink says which is current. Listing, reading the link and pruning all accept a
 * name through IsEditionName first, so other entries in the folder are passed over. Changes to the
 * link or to a written file are prepared under a temporary name and put in place by one rename.
 */
#include "update/EditionFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Checks the shape only, so 2026-99-99 passes. The fixed width with the year first is what lets
// callers compare names as plain strings: 2025-12-26 sorts before 2026-05-29.
bool IsEditionName(const std::string& name) {
    if (name.size() != 10 || name[4] != '-' || name[7] != '-') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != 4 && i != 7 && (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

std::vector<std::string> ListEditions(const std::string& root) {
    std::vector<std::string> editions;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // The symlink test is needed because is_directory follows links, and an edition reached
        // through one would count.
        if (!IsEditionName(name) || entry.is_symlink(ec) || !entry.is_directory(ec)) continue;
        if (fs::is_regular_file(entry.path() / "PostCode.idx", ec) &&
            fs::is_regular_file(entry.path() / "PostCode.dat", ec)) {
            editions.push_back(name);
        }
    }
    std::sort(editions.begin(), editions.end());
    return editions;
}

std::optional<std::string> CurrentEdition(const std::string& root) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fs::path(root) / kCurrentLink, ec);
    if (ec) return std::nullopt;
    const std::string name = target.filename().string();
    if (!IsEditionName(name) || !fs::is_directory(fs::path(root) / name, ec)) return std::nullopt;
    return name;
}

bool SyncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string SwitchCurrent(const std::string& root, const std::string& edition) {
    const std::string link = root + "/" + kCurrentLink;
    const std::string fresh = root + "/.current-" + std::to_string(::getpid());
    ::unlink(fresh.c_str());
    if (::symlink(edition.c_str(), fresh.c_str()) != 0) {
        return "cannot make the link " + fresh + ": " + std::strerror(errno);
    }
    // rename replaces the old link in one step, so a reader finds either the old edition or the
    // new.
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(fresh.c_str());
        return "cannot switch " + link + ": " + why;
    }
    SyncPath(root);
    return "";
}

std::vector<std::string> PruneEditions(const std::string& root, int keep) {
    std::vector<std::string> editions = ListEditions(root);
    const std::optional<std::string> current = CurrentEdition(root);
    std::vector<std::string> removed;
    std::size_t kept = 0;
    for (auto it = editions.rbegin(); it != editions.rend(); ++it) {
        // Newest first: with keep 2 and the third newest current, the two newest stay, the current
        // one stays too, and anything older goes.
        if (kept < static_cast<std::size_t>(keep) || *it == current) {
            ++kept;
            continue;
        }
        std::error_code ec;
        fs::remove_all(fs::path(root) / *it, ec);
        if (!ec) removed.push_back(*it);
    }
    return removed;
}

std::string WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + temp + ": " + std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk and the loop ends.
        if (n <= 0) {
            const std::string why = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(temp.c_str());
            return "cannot write " + temp + ": " + why;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename makes it visible under path.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + why;
    }
    return "";
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string whole = text.str();
    // Anything above 64 KiB reads as empty, the same answer as an unreadable file.
    return whole.size() > 65536 ? std::string() : whole;
}
