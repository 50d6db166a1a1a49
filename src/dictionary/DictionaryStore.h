// Opening a dictionary (Initialize) and reading one municipality's town records (LoadDetails).
//
// Initialize reads the index and takes the process's image of the dictionary
// (dictionary/DictionaryImage.h), shared with every other store opened on the same files. The
// dictionary is open exactly when the store holds an image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "dictionary/Records.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/HostUi.h"

// OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT
constexpr std::uint32_t kDicDialogFlags = 6;
extern const CFileDialogRequest kIndexFileDialog;
extern const CFileDialogRequest kDataFileDialog;

// Bytes after the 3400th municipality record that Initialize keeps for readers of optional data
// stored there; a longer tail is ignored.
constexpr std::size_t kIndexExtraCapacity = 1 << 20;

class CDictionaryStore {
public:
    CDictionaryStore();
    ~CDictionaryStore();
    CDictionaryStore(const CDictionaryStore&) = delete;
    CDictionaryStore& operator=(const CDictionaryStore&) = delete;

    // Opens the index named by szDicPath (its extension made ".idx") and the data file beside it,
    // asking the host for either file while it cannot be opened. False when a dialog was cancelled,
    // the index could not be read or breaks the format's limits, or the two files are of different
    // builds (dictionary/BuildIdentity.h); the host was shown why.
    bool Initialize(const std::string& szDicPath);

    // Points m_details at the town records of municipality entry j in the image and answers how
    // many they are: the entry's count, or 0 (m_details left as it was) when no dictionary is open,
    // j is no entry or the entry has none. Raises CFileException when the data read at opening
    // ends inside a record. The records are the image's: no string is copied.
    int LoadDetails(int j);

    bool IsDictionaryOpen() const { return m_pImage != nullptr; }
    // The image of the open dictionary, or null.
    const CDictionaryImage* Image() const { return m_pImage.get(); }
    // The host that shows dialogs and messages; DefaultHostUi() unless set.
    void SetHostUi(IHostUi* ui) { m_pHostUi = ui ? ui : &DefaultHostUi(); }

    // The index read last (an empty one before any); the image of its files shares it.
    const CHeader& Header() const { return m_pHeader ? *m_pHeader : EmptyHeader(); }

    // The table T derived from the open dictionary's image (CDictionaryImage::Derived, made by
    // make(image) when no store has asked for it yet), kept by this store until it opens another
    // dictionary so that asking again takes no lock (a store, like the control that is one, is
    // used by one thread at a time); null when no dictionary is open. Raises what make raises,
    // keeping nothing.
    template <class T, class Make>
    const T* Derived(Make&& make) const {
        if (!m_pImage) return nullptr;
        const std::size_t slot = DerivedSlot<T>();
        if (slot < m_derived.size() && m_derived[slot]) {
            return static_cast<const T*>(m_derived[slot]);
        }
        const CDictionaryImage& image = *m_pImage;
        const T& table = image.Derived<T>([&] { return make(image); });
        if (slot >= m_derived.size()) m_derived.resize(slot + 1);
        m_derived[slot] = &table;
        return &table;
    }

    std::string m_strDicPath;
    std::span<const CDetail> m_details;  // the run LoadDetails found last, inside the image
    // Counts the indexes read, so that what is derived from one can tell it is stale.
    std::uint32_t m_dwIndexGeneration = 0;

private:
    void CloseDictionary();
    void RefusePair(const std::string& why);
    bool OpenWithDialog(CFile& file, const CFileDialogRequest& dialog);
    bool ReadIndex(CFile& indexFile, CHeader& header, CDictionaryImage::CExtra& extra);

    static const CHeader& EmptyHeader();
    // A number of its own for each type of derived table, counted from 0.
    static std::size_t NextDerivedSlot();
    template <class T>
    static std::size_t DerivedSlot() {
        static const std::size_t slot = NextDerivedSlot();
        return slot;
    }

    IHostUi* m_pHostUi;
    std::shared_ptr<const CHeader> m_pHeader;
    std::shared_ptr<const CDictionaryImage> m_pImage;
    mutable std::vector<const void*> m_derived;  // by DerivedSlot; the open image's tables
};

// The index path Initialize tries first for szDicPath: a path whose last four bytes are ".idx" in
// any letter case is kept; otherwise everything from its last "." on is cut (even when that "."
// lies in a directory name) and ".idx" appended.
std::string IndexPathFor(const std::string& szDicPath);
// The data path for an index path: everything before its last "." (all of it when it has none)
// followed by ".dat".
std::string DataPathFor(const std::string& indexPath);
// Empty for a sound index; otherwise why it cannot be used.
std::string CheckIndexLimits(const CHeader& header);
