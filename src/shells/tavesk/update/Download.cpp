/*
 * Brings a source, either a URL through libcurl or a local path, into a target file, unless the
 * validators of an earlier fetch show that it has not changed. FetchFile picks the route, and both
 * write through CTargetFile, which truncates the target on opening and deletes it unless Commit
 * succeeds, so the target should be a scratch path and not the copy in use. For a URL, FetchUrl
 * owns the file across its tries while TryUrl makes one request, whose callbacks fill the file and
 * collect new validators. Serialize and Parse turn validators into text and back between runs.
 */
#include "update/Download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// A header value as kept and sent back: printable ASCII only (no line end can reach a request),
// and bounded.
std::string CleanHeaderValue(std::string_view value) {
    constexpr std::size_t kMaxValue = 256;
    std::string clean;
    for (char c : value) {
        if (c >= 0x20 && c < 0x7f) clean += c;
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    while (!clean.empty() && clean.front() == ' ') clean.erase(0, 1);
    // An overlong value is dropped whole, because a shortened ETag would match nothing: 256
    // characters are kept, 257 give an empty string, and TryUrl sends no condition for an empty
    // one.
    return clean.size() > kMaxValue ? std::string() : clean;
}

// A file written whole or not at all: it is removed unless Commit was called.
class CTargetFile {
public:
    explicit CTargetFile(std::string path) : m_strPath(std::move(path)) {
        m_fd = ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) m_strError = "cannot create " + m_strPath + ": " + std::strerror(errno);
    }
    ~CTargetFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_bCommitted) ::unlink(m_strPath.c_str());
    }
    bool Ok() const { return m_strError.empty(); }
    const std::string& Error() const { return m_strError; }
    long long Written() const { return m_nWritten; }

    // Loops because write may take only part of the data. A return of 0 is reported as a full
    // disk, since repeating it could spin forever. An error stays in m_strError, so each later
    // Write is refused too.
    bool Write(const char* data, std::size_t size) {
        while (size > 0 && Ok()) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_strError =
                    "cannot write " + m_strPath + ": " + std::strerror(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            m_nWritten += n;
        }
        return Ok();
    }
    // Truncates what an earlier try wrote.
    bool Restart() {
        m_nWritten = 0;
        // ftruncate leaves the file offset where it was. Without the lseek the next try would
        // write at the old offset and leave a gap of zero bytes at the start.
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
            m_strError = "cannot write " + m_strPath + ": " + std::strerror(errno);
        }
        return Ok();
    }
    // Success is reported only after both fsync and close succeed, as either can reveal a write
    // that failed late. On failure m_bCommitted stays false and the destructor removes the file.
    bool Commit() {
        if (Ok() && ::fsync(m_fd) != 0) {
            m_strError = "cannot write " + m_strPath + ": " + std::strerror(errno);
        }
        if (Ok() && ::close(m_fd) != 0) {
            m_strError = "cannot write " + m_strPath + ": " + std::strerror(errno);
        }
        // The descriptor number may be reused once closed, so the destructor must not close it
        // again.
        m_fd = -1;
        m_bCommitted = Ok();
        return m_bCommitted;
    }

private:
    std::string m_strPath;
    // Doubles as the state: empty means that all has gone well so far, and nothing clears it once
    // set.
    std::string m_strError;
    int m_fd = -1;
    // Bytes since the last Restart, which OnBody measures against the size limit.
    long long m_nWritten = 0;
    bool m_bCommitted = false;
};

// One transfer's state, seen by libcurl's callbacks.
struct CTransfer {
    CTargetFile* pFile = nullptr;
    long long nMaxBytes = 0;
    bool bTooLarge = false;
    CFileValidators validators;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    CTransfer& transfer = *static_cast<CTransfer*>(user);
    const std::size_t bytes = size * count;
    // Counts what really arrives, so the limit also holds when the server announces no length.
    // With a limit of 100 and 90 bytes written, a block of 10 passes and one of 11 is refused.
    // Returning fewer bytes than were offered makes libcurl abort the transfer, and bTooLarge
    // tells TryUrl that the size was the reason.
    if (transfer.pFile->Written() + static_cast<long long>(bytes) > transfer.nMaxBytes) {
        transfer.bTooLarge = true;
        return 0;
    }
    return transfer.pFile->Write(data, bytes) ? bytes : 0;
}

// Keeps the validators of the last response (a redirect's are replaced by its target's).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    CTransfer& transfer = *static_cast<CTransfer*>(user);
    const std::string_view line(data, size * count);
    const auto value = [&line](std::string_view name) -> std::optional<std::string> {
        // The line has no terminating zero, so its length is checked before strncasecmp reads it.
        // Case is ignored because HTTP field names have none. The line end left in the value is
        // removed by CleanHeaderValue.
        if (line.size() <= name.size() || strncasecmp(line.data(), name.data(), name.size()) != 0)
            return std::nullopt;
        return CleanHeaderValue(line.substr(name.size()));
    };
    // A status line starts each response, so whatever an earlier response in a redirect chain set
    // is forgotten here, even when the next one has no validators.
    if (line.starts_with("HTTP/")) transfer.validators = {};
    if (auto etag = value("etag:")) transfer.validators.m_strETag = *etag;
    if (auto modified = value("last-modified:")) transfer.validators.m_strLastModified = *modified;
    return size * count;
}

struct CCurlHandle {
    CCurlHandle() : p(curl_easy_init()) {}
    ~CCurlHandle() {
        if (p) curl_easy_cleanup(p);
    }
    CURL* p;
};

// libcurl keeps only the pointer to this list, so the list has to live until the transfer is over.
// The strings themselves are copied by curl_slist_append, which is why Add can take temporaries.
struct CHeaderList {
    ~CHeaderList() { curl_slist_free_all(p); }
    void Add(const std::string& header) { p = curl_slist_append(p, header.c_str()); }
    curl_slist* p = nullptr;
};

// With done the body is in the file but not yet committed; that is left to FetchUrl.
enum class ETry { done, unchanged, retry, fail };

// One request. On failure `error` says why; `retry` for what another try may mend (a lost
// connection, a timeout, a 5xx answer).
ETry TryUrl(const std::string& url, CTargetFile& file, const CFileValidators& previous,
            const CDownloadLimits& limits, CTransfer& transfer, std::string& error) {
    CCurlHandle curl;
    if (!curl.p) {
        error = "cannot start a transfer";
        return ETry::fail;
    }
    // The official source and any https mirror keep to https, redirects too; a mirror given
    // as http:// may redirect to https but never from https back to http.
    const bool https = url.starts_with("https://");
    CHeaderList headers;
    if (!previous.m_strETag.empty()) headers.Add("If-None-Match: " + previous.m_strETag);
    if (!previous.m_strLastModified.empty())
        headers.Add("If-Modified-Since: " + previous.m_strLastModified);
    char message[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.p, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.p, CURLOPT_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl.p, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl.p, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.p, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.p, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.p, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl.p, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.p, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(curl.p, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
    // Together with the next option this ends a transfer that stays below one byte a second for
    // stallTimeout, well before the total timeout if that is longer.
    curl_easy_setopt(curl.p, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.p, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.stallTimeout.count()));
    curl_easy_setopt(curl.p, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.nMaxBytes));
    curl_easy_setopt(curl.p, CURLOPT_USERAGENT, "tavesk-update/1");
    curl_easy_setopt(curl.p, CURLOPT_HTTPHEADER, headers.p);
    curl_easy_setopt(curl.p, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl.p, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.p, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl.p, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl.p, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl.p);
    long status = 0;
    curl_easy_getinfo(curl.p, CURLINFO_RESPONSE_CODE, &status);
    // The file and the size are checked before the curl code: a callback that refuses data also
    // shows up as a curl error, which would otherwise count as a lost connection and be retried.
    if (!file.Ok()) {
        error = file.Error();
        return ETry::fail;
    }
    if (transfer.bTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        error = url + " is larger than " + std::to_string(limits.nMaxBytes) + " bytes";
        return ETry::fail;
    }
    if (code != CURLE_OK) {
        error = url + ": " + (*message ? message : curl_easy_strerror(code));
        // These failures would come back the same on another try, so they end the fetch at once.
        const bool lasting = code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT ||
                             code == CURLE_PEER_FAILED_VERIFICATION ||
                             code == CURLE_SSL_CACERT_BADFILE || code == CURLE_TOO_MANY_REDIRECTS;
        return lasting ? ETry::fail : ETry::retry;
    }
    if (status == 304 && !previous.Empty()) return ETry::unchanged;
    // The body of an error answer has gone into the file as well, because OnBody does not look at
    // the status. Restart clears it before another try, and otherwise the destructor removes the
    // file.
    if (status == 200) return ETry::done;
    error = url + " answered HTTP " + std::to_string(status);
    return status >= 500 || status == 408 || status == 429 ? ETry::retry : ETry::fail;
}

CFetchResult FetchUrl(const std::string& url, const std::string& target,
                      const CFileValidators& previous, const CDownloadLimits& limits) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CFetchResult result;
    CTargetFile file(target);
    if (!file.Ok()) {
        result.m_strError = file.Error();
        return result;
    }
    std::chrono::milliseconds delay = limits.retryDelay;
    for (int attempt = 1;; ++attempt) {
        // Fresh for each try, so neither validators nor the size flag carry over from a failed
        // one.
        CTransfer transfer;
        transfer.pFile = &file;
        transfer.nMaxBytes = limits.nMaxBytes;
        std::string error;
        const ETry outcome = TryUrl(url, file, previous, limits, transfer, error);
        if (outcome == ETry::unchanged) {
            result.m_outcome = CFetchResult::unchanged;
            // The old validators are handed back, so the caller can store the result the same way
            // in both successful cases.
            result.m_validators = previous;
            return result;
        }
        if (outcome == ETry::done) {
            if (!file.Commit()) {
                result.m_strError = file.Error();
                return result;
            }
            result.m_outcome = CFetchResult::fetched;
            result.m_validators = transfer.validators;
            return result;
        }
        result.m_strError = error;
        // Restart comes last, so the file is emptied only when another try will follow. The wait
        // doubles each time: with a retryDelay of 1000 ms and 3 attempts, the waits are 1 s and 2
        // s, and the third failure returns without waiting.
        if (outcome == ETry::fail || attempt >= limits.nAttempts || !file.Restart()) {
            if (attempt > 1) result.m_strError += " (after " + std::to_string(attempt) + " tries)";
            return result;
        }
        std::this_thread::sleep_for(delay);
        delay *= 2;
    }
}

CFetchResult CopyLocalFile(const std::string& path, const std::string& target,
                           const CFileValidators& previous, const CDownloadLimits& limits) {
    CFetchResult result;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // fstat asks about the opened descriptor, not the path, so size and time belong to the very
    // file that is read below, even if the path is switched meanwhile.
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.m_strError =
            "cannot read " + path +
            (in < 0 ? std::string(": ") + std::strerror(errno) : std::string(": not a file"));
        if (in >= 0) ::close(in);
        return result;
    }
    // Size and modification time in nanoseconds: 1024 bytes changed at 5 s and 7 ns give "1024
    // 5000000007".
    result.m_validators.m_strLocalStamp =
        std::to_string(st.st_size) + " " +
        std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                       st.st_mtim.tv_nsec);
    // Decided before the target is opened, so here an unchanged source leaves the target path
    // untouched, whereas FetchUrl has already created the file and removes it again.
    if (!previous.m_strLocalStamp.empty() &&
        previous.m_strLocalStamp == result.m_validators.m_strLocalStamp) {
        ::close(in);
        result.m_outcome = CFetchResult::unchanged;
        return result;
    }
    if (st.st_size > limits.nMaxBytes) {
        ::close(in);
        result.m_strError = path + " is larger than " + std::to_string(limits.nMaxBytes) + " bytes";
        return result;
    }
    CTargetFile file(target);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.m_strError = "cannot read " + path + ": " + std::strerror(errno);
            ::close(in);
            return result;
        }
        // A target that could not be created or written ends the loop just as the end of the input
        // does; Commit then returns false and its error is reported.
        if (n == 0 || !file.Write(buffer, static_cast<std::size_t>(n))) break;
    }
    ::close(in);
    if (!file.Commit()) {
        result.m_strError = file.Error();
        return result;
    }
    result.m_outcome = CFetchResult::fetched;
    return result;
}

}  // namespace

std::string CFileValidators::Serialize() const {
    return "etag: " + m_strETag + "\nlast-modified: " + m_strLastModified +
           "\nlocal: " + m_strLocalStamp + "\n";
}

// Lines with other names are skipped, a repeated name takes its last value, and a missing one
// stays empty. Names must match in case, unlike those in OnHeader. Values pass through
// CleanHeaderValue again, so an edited text cannot put control characters into a request header.
CFileValidators CFileValidators::Parse(const std::string& text) {
    CFileValidators validators;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto field = [&line](std::string_view name) -> std::optional<std::string> {
            if (!line.starts_with(name)) return std::nullopt;
            return CleanHeaderValue(std::string_view(line).substr(name.size()));
        };
        if (auto v = field("etag:")) validators.m_strETag = *v;
        if (auto v = field("last-modified:")) validators.m_strLastModified = *v;
        if (auto v = field("local:")) validators.m_strLocalStamp = *v;
    }
    return validators;
}

bool IsUrl(const std::string& text) { return text.find("://") != std::string::npos; }

CFetchResult FetchFile(const std::string& source, const std::string& target,
                       const CFileValidators& previous, const CDownloadLimits& limits) {
    if (IsUrl(source)) return FetchUrl(source, target, previous, limits);
    return CopyLocalFile(source, target, previous, limits);
}
