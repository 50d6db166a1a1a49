/*
 * Holds an opened dictionary, its header and its two files, as one object shared by everyone who
 * opens the same files, and decodes a municipality's records on request. Acquire finds or makes
 * the image. Run hands out the records and relies on DecodeRun, which drives a CRunReader over the
 * data file from the offset in the header. RunWindow uses the sorted run starts to choose how much
 * to read at once.
 */
#include "dictionary/DictionaryImage.h"

#include <algorithm>

#include "platform/Errors.h"

namespace {

// Reads archive strings from the data file at a position, a window of bytes at a time, raising
// the errors the file's archive raises. Positioned reads leave the shared file's position alone.
class CRunReader {
public:
    CRunReader(const CFile& file, std::uint64_t at, std::uint64_t length, std::size_t window)
        : m_file(file), m_at(at), m_length(length), m_window(window) {}

    void ReadString(std::string& s) {
        // Most strings are short and lie inside the window read: one length byte, then the bytes.
        if (m_next < m_buffer.size()) {
            const std::size_t length = static_cast<unsigned char>(m_buffer[m_next]);
            // The strict comparison leaves room for the length byte itself: with 5 bytes unread, a
            // length of 4 just fits and 5 takes the slower path below.
            if (length < 0xFF && length < m_buffer.size() - m_next) {
                s.assign(m_buffer.data() + m_next + 1, length);
                m_next += 1 + length;
                return;
            }
        }
        std::uint32_t length = ReadByte();
        // The length widens in steps: 0xFF is followed by a word, and a word of 0xFFFF by a double
        // word. A string of 300 bytes starts FF 2C 01, as 0x012C is 300.
        if (length == 0xFF) {
            const std::uint16_t w = ReadWord();
            if (w == 0xFFFE) {
                throw CFileException(CFileException::unicodeString,
                                     Path() + " holds a UTF-16 string, which is not supported.");
            }
            length = w == 0xFFFF ? ReadDword() : w;
        }
        // Checked before the resize, so a damaged length cannot ask for up to 4 GB of memory.
        if (length > Left()) {
            throw CFileException(CFileException::badLength,
                                 Path() + " holds a string longer than the rest of the file.");
        }
        s.resize(length);
        std::size_t done = 0;
        while (done < length) {
            // Refill overwrites the buffer, so it may run only when every byte in it has been
            // used.
            if (m_next == m_buffer.size()) Refill(length - done);
            const std::size_t n = std::min<std::size_t>(length - done, m_buffer.size() - m_next);
            s.replace(done, n, m_buffer, m_next, n);
            m_next += n;
            done += n;
        }
    }

private:
    const std::string& Path() const { return m_file.GetFilePath(); }
    // Bytes of the file, as opened, after the reading position.
    std::uint64_t Left() const {
        // m_at lies past the buffer, so the unread part is taken off: with m_at at 1512 and 412
        // bytes unread, the position is 1100.
        const std::uint64_t position = m_at - (m_buffer.size() - m_next);
        return position < m_length ? m_length - position : 0;
    }
    // Reads the next window (at least `want` bytes, where the file has them); raises at the end.
    void Refill(std::size_t want) {
        m_buffer.resize(std::max(m_window, want));
        // Shrinks the buffer to what was really read, as a window near the end of the file comes
        // back short; only an empty one is an error.
        m_buffer.resize(m_file.ReadAt(m_at, m_buffer.data(), m_buffer.size()));
        m_next = 0;
        m_at += m_buffer.size();
        if (m_buffer.empty()) {
            throw CFileException(CFileException::endOfFile,
                                 "An attempt was made to access " + Path() + " past its end.");
        }
    }
    std::uint32_t ReadByte() {
        if (m_next == m_buffer.size()) [[unlikely]]
            Refill(1);
        return static_cast<unsigned char>(m_buffer[m_next++]);
    }
    std::uint16_t ReadWord() {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        const std::uint32_t low = ReadByte();
        return static_cast<std::uint16_t>(low | ReadByte() << 8);
    }
    std::uint32_t ReadDword() {
        const std::uint32_t low = ReadWord();
        return low | static_cast<std::uint32_t>(ReadWord()) << 16;
    }

    const CFile& m_file;
    std::uint64_t m_at;  // the file position after the buffer
    std::uint64_t m_length;
    std::size_t m_window;
    std::string m_buffer;
    std::size_t m_next = 0;
};

// The pointer is weak so that the cache can find an image without keeping it alive.
struct CCacheEntry {
    CDictionaryImage::CKey key;
    std::weak_ptr<const CDictionaryImage> image;
};

// The images of the process, by the identity of their files.
std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}
// Use only with CacheMutex() held.
std::vector<CCacheEntry>& Cache() {
    static std::vector<CCacheEntry> cache;
    return cache;
}

std::uint64_t DataFileLength(const CFile& file) {
    const std::uint64_t length = file.GetLength();
    if (length > kMaxDataFileSize) {
        throw CFileException(
            CFileException::badLength,
            file.GetFilePath() + " is larger than a dictionary's data file can be.");
    }
    return length;
}

// Every run is read in one window when the index is sound: from its offset to the next run's.
constexpr std::size_t kMinRunWindow = 512;
constexpr std::size_t kMaxRunWindow = 256u << 10;

}  // namespace

std::shared_ptr<const CDictionaryImage> CDictionaryImage::Acquire(
    const CKey& key, std::shared_ptr<const CHeader> header, std::unique_ptr<CFile> indexFile,
    CExtra extra, std::unique_ptr<CFile> dataFile) {
    // Held until the return, construction included, so that two threads opening the same files
    // cannot each make an image.
    std::lock_guard<std::mutex> lock(CacheMutex());
    std::vector<CCacheEntry>& cache = Cache();
    std::erase_if(cache, [](const CCacheEntry& entry) { return entry.image.expired(); });
    for (const CCacheEntry& entry : cache) {
        if (!(entry.key == key)) continue;
        // lock() can still fail after the clean-up above, because a last owner lets go without
        // taking the mutex. On a hit, the header and files passed in are given up in favour of the
        // image's own.
        if (auto image = entry.image.lock()) return image;
    }
    auto image = std::make_shared<const CDictionaryImage>(std::move(header), std::move(indexFile),
                                                          extra, std::move(dataFile));
    cache.push_back({key, image});
    return image;
}

CDictionaryImage::CDictionaryImage(std::shared_ptr<const CHeader> header,
                                   std::unique_ptr<CFile> indexFile, CExtra extra,
                                   std::unique_ptr<CFile> dataFile)
    : m_pHeader(std::move(header)),
      m_pIndexFile(std::move(indexFile)),
      m_extra(m_pIndexFile ? extra : CExtra{}),
      m_pDataFile(std::move(dataFile)),
      m_qwDataLength(m_pDataFile ? DataFileLength(*m_pDataFile) : 0) {
    // RunWindow searches these starts for the end of a run, so they must be sorted; a municipality
    // without records has no run to bound.
    for (const CIndex2& municipality : m_pHeader->m_aIndex2) {
        if (municipality.m_wDetailCount > 0) m_runStarts.push_back(municipality.m_dwOffset);
    }
    if (!std::is_sorted(m_runStarts.begin(), m_runStarts.end())) {  // the builder writes in order
        std::sort(m_runStarts.begin(), m_runStarts.end());
    }
}

std::string CDictionaryImage::ReadIndexExtra(std::uint64_t offset, std::size_t length) const {
    // Tested before the subtraction, which would wrap for an offset past the end. With 100 bytes
    // stored, 20 asked for at offset 90 give 10, so callers must check the size they receive.
    if (offset >= m_extra.qwSize) return {};
    const std::uint64_t available = m_extra.qwSize - offset;
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, available)), '\0');
    bytes.resize(m_pIndexFile->ReadAt(m_extra.qwOffset + offset, bytes.data(), bytes.size()));
    return bytes;
}

std::string CDictionaryImage::ReadData(std::uint64_t offset, std::size_t length) const {
    // A missing data file reads as empty here, whereas DecodeRun raises.
    if (!m_pDataFile || offset >= m_qwDataLength) return {};
    const std::uint64_t available = m_qwDataLength - offset;
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, available)), '\0');
    bytes.resize(m_pDataFile->ReadAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

std::size_t CDictionaryImage::RunWindow(std::uint32_t offset) const {
    // A run ends at the first start beyond offset, or at the end of the file. With starts 0, 3000
    // and 3100, offset 0 gives 3000, and offset 3000 gives 100, raised to 512. The window only
    // sets how much is read at once, since the reader refills when a run is longer.
    const auto next = std::upper_bound(m_runStarts.begin(), m_runStarts.end(), offset);
    const std::uint64_t end = next == m_runStarts.end() ? m_qwDataLength : *next;
    const std::uint64_t size = end > offset ? end - offset : 0;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size, kMinRunWindow, kMaxRunWindow));
}

std::span<const CDetail> CDictionaryImage::Run(int j) const {
    // The range is tested before the header is indexed. A span owns nothing, so callers must keep
    // the image alive while they use it.
    if (j < 0 || j >= kMunicipalityCapacity || m_pHeader->m_aIndex2[j].m_wDetailCount == 0) {
        return {};
    }
    // Decoded outside any lock, so that threads meeting different runs do not wait for each other.
    return m_runs.Race(static_cast<std::size_t>(j), [this, j] {
        return std::make_unique<const std::vector<CDetail>>(DecodeRun(j));
    });
}

std::vector<CDetail> CDictionaryImage::DecodeRun(int j) const {
    const CIndex2& municipality = m_pHeader->m_aIndex2[j];
    const int count = std::min<int>(municipality.m_wDetailCount, kDetailCapacity);
    std::vector<CDetail> run(static_cast<std::size_t>(count));
    if (!m_pDataFile) {
        throw CFileException(CFileException::endOfFile, "The dictionary has no data file.");
    }
    CRunReader ar(*m_pDataFile, municipality.m_dwOffset, m_qwDataLength,
                  RunWindow(municipality.m_dwOffset));
    for (CDetail& detail : run) {
        // Nothing in the data marks which field a string is, so these reads must keep the file's
        // order. An exception from one of them discards the whole run.
        ar.ReadString(detail.m_strTown);
        ar.ReadString(detail.m_strNote);
        ar.ReadString(detail.m_strCode);
    }
    return run;
}
