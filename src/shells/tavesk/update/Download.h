// Fetching one of Japan Post's files for `tavesk update`: over HTTPS (certificates checked) with
// libcurl, or copied from a local folder. A fetch is conditional: given what the last successful
// update saw (the server's ETag and Last-Modified, or a local file's size and time), an unchanged
// file is not transferred again.
#pragma once

#include <chrono>
#include <string>

// What identifies the copy of a file that was fetched last: the server's validators, or a local
// file's size and modification time. Kept beside the edition folders between updates.
struct CFileValidators {
    std::string m_strETag;
    std::string m_strLastModified;
    std::string m_strLocalStamp;  // "SIZE MTIME_NS" of a file in a local source folder

    bool Empty() const {
        return m_strETag.empty() && m_strLastModified.empty() && m_strLocalStamp.empty();
    }
    // One line each, "etag: …", "last-modified: …", "local: …".
    std::string Serialize() const;
    static CFileValidators Parse(const std::string& text);
};

struct CDownloadLimits {
    std::chrono::seconds connectTimeout{30};
    std::chrono::seconds totalTimeout{600};
    // A transfer slower than one byte a second for this long is given up.
    std::chrono::seconds stallTimeout{60};
    int nAttempts = 3;                           // tries of one file, the first included
    std::chrono::milliseconds retryDelay{2000};  // before the second try; doubled after each
    long long nMaxBytes = 64LL << 20;  // the largest file accepted (Japan Post's are ~2 MB)
};

struct CFetchResult {
    enum EOutcome { fetched, unchanged, failed };
    EOutcome m_outcome = failed;
    CFileValidators m_validators;  // of the copy fetched (or the unchanged one's, as given)
    std::string m_strError;        // why it failed
};

// Fetches `source` (an https:// or http:// URL, or a file path) into the file `target`, which is
// written and synced only when the whole file came. With `previous` not empty the request is
// conditional and an unchanged file answers `unchanged` without writing `target`.
CFetchResult FetchFile(const std::string& source, const std::string& target,
                       const CFileValidators& previous, const CDownloadLimits& limits);

// Whether text names a URL (scheme://…) rather than a local path.
bool IsUrl(const std::string& text);
