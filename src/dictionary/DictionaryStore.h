// Opening a dictionary (Initialize) and reading one municipality's town records (LoadDetails).
//
// The index file is open only during Initialize; the data file stays open with its reader from a
// successful Initialize to the next one or to destruction. The dictionary is open exactly when
// m_pDatArchive is set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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
    // asking the host for either file while it cannot be opened. False when a dialog was cancelled
    // or the index could not be read or breaks the format's limits (the host was shown why).
    bool Initialize(const std::string& szDicPath);

    // Reads the town records of municipality entry j into m_details and answers how many it read:
    // the entry's count, or 0 when no dictionary is open or j is no entry. Raises CFileException
    // when the data file ends inside a record or cannot be read. m_details is written only here,
    // so the run read last is kept: asking for the same municipality again, as a batch of nearby
    // addresses does, costs no read.
    int LoadDetails(int j);

    bool IsDictionaryOpen() const { return m_pDatArchive != nullptr; }
    // The host that shows dialogs and messages; DefaultHostUi() unless set.
    void SetHostUi(IHostUi* ui) { m_pHostUi = ui ? ui : &DefaultHostUi(); }

    std::string m_strDicPath;
    CHeader m_header;
    std::array<CDetail, kDetailCapacity> m_details;
    std::string m_strIndexExtra;  // bytes that followed the index proper, kept by Initialize
    // Counts the indexes read into m_header, so that what is derived from one can tell it is stale.
    std::uint32_t m_dwIndexGeneration = 0;

protected:
    void CloseDictionary();
    void ReadRun(const CIndex2& municipality, int count);

    CFile m_fileDat;
    std::unique_ptr<CArchive> m_pDatArchive;

private:
    bool OpenWithDialog(CFile& file, const CFileDialogRequest& dialog);
    bool ReadIndex(CFile& indexFile, CHeader& header, std::string& extra);

    IHostUi* m_pHostUi;
    int m_nLoadedEntry = -1;  // the entry whose run m_details holds whole, or -1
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
