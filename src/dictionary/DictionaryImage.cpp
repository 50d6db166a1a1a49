#include "dictionary/DictionaryImage.h"

#include <algorithm>

#include "platform/Errors.h"

namespace {

// Reads archive strings from bytes in memory, raising the errors the file's archive raises.
class CMemoryArchive {
public:
    CMemoryArchive(std::string_view bytes, std::size_t at, const std::string& path)
        : m_bytes(bytes), m_at(at), m_path(path) {}

    void ReadString(std::string& s) {
        std::uint32_t length = ReadByte();
        if (length == 0xFF) {
            const std::uint16_t w = ReadWord();
            if (w == 0xFFFE) {
                throw CFileException(CFileException::unicodeString,
                                     m_path + " holds a UTF-16 string, which is not supported.");
            }
            length = w == 0xFFFF ? ReadDword() : w;
        }
        if (length > Left()) {
            throw CFileException(CFileException::badLength,
                                 m_path + " holds a string longer than the rest of the file.");
        }
        s.assign(m_bytes.data() + m_at, length);
        m_at += length;
    }

private:
    std::size_t Left() const { return m_at < m_bytes.size() ? m_bytes.size() - m_at : 0; }
    std::uint32_t ReadByte() {
        if (Left() == 0) {
            throw CFileException(CFileException::endOfFile,
                                 "An attempt was made to access " + m_path + " past its end.");
        }
        return static_cast<unsigned char>(m_bytes[m_at++]);
    }
    std::uint16_t ReadWord() {
        const std::uint32_t low = ReadByte();
        return static_cast<std::uint16_t>(low | ReadByte() << 8);
    }
    std::uint32_t ReadDword() {
        const std::uint32_t low = ReadWord();
        return low | static_cast<std::uint32_t>(ReadWord()) << 16;
    }

    std::string_view m_bytes;
    std::size_t m_at;
    const std::string& m_path;
};

struct CCacheEntry {
    CDictionaryImage::CKey key;
    std::weak_ptr<const CDictionaryImage> image;
};

// The images of the process, by the identity of their files.
std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<CCacheEntry>& Cache() {
    static std::vector<CCacheEntry> cache;
    return cache;
}

CByteBuffer ReadWholeFile(CFile& file) {
    const std::uint64_t length = file.GetLength();
    if (length > kMaxDataFileSize) {
        throw CFileException(
            CFileException::badLength,
            file.GetFilePath() + " is larger than a dictionary's data file can be.");
    }
    CByteBuffer bytes(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.Size()) {
        const std::size_t n = file.Read(bytes.Data() + done, bytes.Size() - done);
        if (n == 0) break;  // the file shrank while it was read
        done += n;
    }
    bytes.SetSize(done);
    return bytes;
}

}  // namespace

std::shared_ptr<const CDictionaryImage> CDictionaryImage::Acquire(const CKey& key,
                                                                  const CHeader& header,
                                                                  CByteBuffer extra,
                                                                  std::unique_ptr<CFile> dataFile) {
    std::lock_guard<std::mutex> lock(CacheMutex());
    std::vector<CCacheEntry>& cache = Cache();
    std::erase_if(cache, [](const CCacheEntry& entry) { return entry.image.expired(); });
    for (const CCacheEntry& entry : cache) {
        if (!(entry.key == key)) continue;
        if (auto image = entry.image.lock()) return image;
    }
    CByteBuffer data = ReadWholeFile(*dataFile);
    auto image = std::make_shared<const CDictionaryImage>(header, std::move(extra), std::move(data),
                                                          std::move(dataFile));
    cache.push_back({key, image});
    return image;
}

CDictionaryImage::CDictionaryImage(const CHeader& header, CByteBuffer extra, CByteBuffer data,
                                   std::unique_ptr<CFile> dataFile)
    : m_pHeader(std::make_unique<const CHeader>(header)),
      m_indexExtra(std::move(extra)),
      m_data(std::move(data)),
      m_strDataPath(dataFile ? dataFile->GetFilePath() : std::string()),
      m_pDataFile(std::move(dataFile)),
      m_runs(kMunicipalityCapacity),
      m_published(
          std::make_unique<std::atomic<const std::vector<CDetail>*>[]>(kMunicipalityCapacity)) {}

std::span<const CDetail> CDictionaryImage::Run(int j) const {
    if (j < 0 || j >= kMunicipalityCapacity || m_pHeader->m_aIndex2[j].m_wDetailCount == 0) {
        return {};
    }
    if (const auto* run = m_published[j].load(std::memory_order_acquire)) return *run;
    // Decoded outside the lock, so that threads meeting different runs do not wait for each
    // other; when two decode the same run, the first to publish wins and the other's copy goes.
    auto decoded = std::make_unique<const std::vector<CDetail>>(DecodeRun(j));
    const std::vector<CDetail>* expected = nullptr;
    if (m_published[j].compare_exchange_strong(expected, decoded.get(),
                                               std::memory_order_acq_rel)) {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_runs[j] = std::move(decoded);
        return *m_runs[j];
    }
    return *expected;
}

std::vector<CDetail> CDictionaryImage::DecodeRun(int j) const {
    const CIndex2& municipality = m_pHeader->m_aIndex2[j];
    const int count = std::min<int>(municipality.m_wDetailCount, kDetailCapacity);
    std::vector<CDetail> run(static_cast<std::size_t>(count));
    CMemoryArchive ar(m_data.View(), municipality.m_dwOffset, m_strDataPath);
    for (CDetail& detail : run) {
        ar.ReadString(detail.m_strTown);
        ar.ReadString(detail.m_strNote);
        ar.ReadString(detail.m_strCode);
    }
    return run;
}
