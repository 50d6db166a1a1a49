// One dictionary held in memory: its index, and the town records of each municipality, read from
// the data file and decoded the first time any thread asks for them, then kept for the image's
// life. The bytes stored after the index proper are read from the index file by whoever needs
// them. A process that answers one postal code reads only what that code needs.
//
// An image never changes once made. Every store of the process that opens the same two files
// (the same file identities: device, file number, size, write and change times) shares one image,
// which goes when the last of them lets go; a rebuilt or replaced file is another image. Threads
// read it without locks except at the first decoding of a run and at making derived tables.
//
// The image keeps both files open, so a file removed or replaced after opening (as the
// dictionary builder replaces one, by renaming) changes no answer. A data file cut short in place
// changes no run already read; a run read after the cut raises CFileException, as a file cut
// before opening does.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "dictionary/Records.h"
#include "platform/File.h"
#include "platform/PublishedSlots.h"

// The largest data file an image opens (a dictionary's is about 2 MB), which bounds what a damaged
// string length can make it allocate.
constexpr std::uint64_t kMaxDataFileSize = 256u << 20;

class CDictionaryImage {
public:
    struct CKey {
        CFileIdentity index;
        CFileIdentity data;
        bool operator==(const CKey&) const = default;
    };

    // Where the bytes after the index proper lie in the index file.
    struct CExtra {
        std::uint64_t qwOffset = 0;
        std::uint64_t qwSize = 0;
    };

    // The process's image of the files `key` names: the one some store already holds, else a new
    // one made from `header`, the index file holding `extra`, and `dataFile` (both kept open, so
    // that writers that honour their locks stay out as long as the image lives). Raises
    // CFileException when the data file's size cannot be read or is larger than
    // kMaxDataFileSize.
    static std::shared_ptr<const CDictionaryImage> Acquire(const CKey& key,
                                                           std::shared_ptr<const CHeader> header,
                                                           std::unique_ptr<CFile> indexFile,
                                                           CExtra extra,
                                                           std::unique_ptr<CFile> dataFile);

    CDictionaryImage(std::shared_ptr<const CHeader> header, std::unique_ptr<CFile> indexFile,
                     CExtra extra, std::unique_ptr<CFile> dataFile);
    CDictionaryImage(const CDictionaryImage&) = delete;
    CDictionaryImage& operator=(const CDictionaryImage&) = delete;

    const CHeader& Header() const { return *m_pHeader; }
    const std::shared_ptr<const CHeader>& SharedHeader() const { return m_pHeader; }
    // The number of bytes after the index proper, and up to `length` of them from `offset`
    // (fewer where they end). Raises CFileException when the index file cannot be read.
    std::uint64_t IndexExtraSize() const { return m_extra.qwSize; }
    std::string ReadIndexExtra(std::uint64_t offset, std::size_t length) const;
    // The data file's length as opened, and up to `length` of its bytes from `offset` (fewer where
    // they end). Raises CFileException when the data file cannot be read.
    std::uint64_t DataLength() const { return m_qwDataLength; }
    std::string ReadData(std::uint64_t offset, std::size_t length) const;

    // The town records of municipality entry j in file order (at most 2000; none for an entry
    // out of range). Raises CFileException when they cannot be read or run past the end of the
    // file; nothing is kept then, so every later call raises again.
    std::span<const CDetail> Run(int j) const;

    // A table that a layer above derives from this image (the lookup's prefix table and code
    // index), made by `make` the first time it is asked for and kept for the image's life. When
    // `make` raises, nothing is kept. Callers keep the reference: asking takes a lock.
    template <class T, class Make>
    const T& Derived(Make&& make) const {
        std::lock_guard<std::recursive_mutex> lock(m_derivedMutex);
        for (const auto& [type, table] : m_derived) {
            if (type == std::type_index(typeid(T))) return *static_cast<const T*>(table.get());
        }
        std::shared_ptr<const T> made = make();
        m_derived.emplace_back(std::type_index(typeid(T)), made);
        return *made;
    }

private:
    std::vector<CDetail> DecodeRun(int j) const;
    std::size_t RunWindow(std::uint32_t offset) const;

    std::shared_ptr<const CHeader> m_pHeader;
    std::unique_ptr<CFile> m_pIndexFile;
    CExtra m_extra;
    std::unique_ptr<CFile> m_pDataFile;
    std::uint64_t m_qwDataLength = 0;        // as opened
    std::vector<std::uint32_t> m_runStarts;  // the runs' offsets, ascending, for read sizes

    CPublishedSlots<std::vector<CDetail>> m_runs{kMunicipalityCapacity};  // decoded when asked for

    mutable std::recursive_mutex m_derivedMutex;
    mutable std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> m_derived;
};
