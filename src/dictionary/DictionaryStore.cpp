/*
 * Opens an index file and its data file as one dictionary and points callers at the town records
 * of a municipality. Initialize reads and checks the index into a fresh header, derives the data
 * path from the path the index was really opened under, and joins both files into an image whose
 * build identity must match. m_strDicPath carries the path from step to step and is rewritten by
 * the file dialogs. A failure in reading the index leaves the loaded dictionary in place; once the
 * data file's turn comes, the former image has been released.
 */
#include "dictionary/DictionaryStore.h"

#include <atomic>

#include "dictionary/BuildIdentity.h"
#include "platform/Errors.h"
#include "platform/MbString.h"

const CFileDialogRequest kIndexFileDialog = {
    ".idx",
    // 郵便番号簿ﾌｧｲﾙ(*.idx)|*.idx|すべてのﾌｧｲﾙ(*.*)|*.*||
    "\x97X\x95\xD6\x94\xD4\x8D\x86\x95\xEB\xCC\xA7\xB2\xD9(*.idx)|*.idx|"
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\xCC\xA7\xB2\xD9(*.*)|*.*||",
    kDicDialogFlags};

const CFileDialogRequest kDataFileDialog = {
    ".dat",
    // ﾃﾞｰﾀﾌｧｲﾙ(*.dat)|*.dat|すべてのﾌｧｲﾙ(*.*)|*.*||
    "\xC3\xDE\xB0\xC0\xCC\xA7\xB2\xD9(*.dat)|*.dat|"
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\xCC\xA7\xB2\xD9(*.*)|*.*||",
    kDicDialogFlags};

std::string IndexPathFor(const std::string& szDicPath) {
    const std::size_t n = szDicPath.size();
    // A path shorter than four bytes is compared whole, because n - 4 would wrap round in unsigned
    // arithmetic.
    const std::string tail = n < 4 ? szDicPath : szDicPath.substr(n - 4);
    if (CompareNoCase(tail, ".idx") == 0) return szDicPath;
    const std::size_t dot = MbReverseFind(szDicPath, '.');
    // "town.dat" gives "town.idx", and "a.b/town" gives "a.idx".
    return (dot == std::string::npos ? szDicPath : szDicPath.substr(0, dot)) + ".idx";
}

std::string DataPathFor(const std::string& indexPath) {
    const std::size_t dot = MbReverseFind(indexPath, '.');
    // A path without a dot can still arrive here, since a dialog's choice replaces m_strDicPath as
    // it stands; the result is then a bare ".dat".
    return (dot == std::string::npos ? std::string() : indexPath.substr(0, dot)) + ".dat";
}

std::string CheckIndexLimits(const CHeader& header) {
    if (header.m_wIndex2Used > kMunicipalityCapacity) {
        return "it claims " + std::to_string(header.m_wIndex2Used) +
               " municipalities in use, more than 3400";
    }
    for (int i = 0; i < kPrefectureCount; ++i) {
        const CIndex1& prefecture = header.m_aIndex1[i];
        // An entry with first 10 and count 5 needs at least 15 municipalities in use.
        if (prefecture.m_wIndex2First + prefecture.m_wIndex2Count > header.m_wIndex2Used) {
            return "prefecture entry " + std::to_string(i + 1) +
                   " names municipalities outside the entries in use";
        }
    }
    // This covers the whole table, so a bad value in an entry beyond those in use refuses the
    // index too.
    for (int j = 0; j < kMunicipalityCapacity; ++j) {
        const CIndex2& municipality = header.m_aIndex2[j];
        if (municipality.m_wDetailCount > kDetailCapacity) {
            return "municipality entry " + std::to_string(j + 1) + " claims " +
                   std::to_string(municipality.m_wDetailCount) + " records, more than 2000";
        }
        if (municipality.m_dwOffset > kMaxDetailOffset) {
            return "municipality entry " + std::to_string(j + 1) +
                   " has an offset beyond 2147483647";
        }
    }
    return {};
}

CDictionaryStore::CDictionaryStore() : m_pHostUi(&DefaultHostUi()) {}

const CHeader& CDictionaryStore::EmptyHeader() {
    static const CHeader empty;
    return empty;
}

CDictionaryStore::~CDictionaryStore() = default;

void CDictionaryStore::CloseDictionary() {
    // m_details and m_derived point into the image, which may be destroyed by the reset, so they
    // must be emptied along with it. m_pHeader is kept, and Header() goes on answering.
    m_details = {};
    m_pImage.reset();
    m_derived.clear();
}

std::size_t CDictionaryStore::NextDerivedSlot() {
    // The numbers are shared by the whole process and atomic, as two threads may meet new table
    // types at once. A store that first asks for slot 3 therefore holds nulls in slots 0 to 2.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

// A pair that cannot be read together: nothing of it, the index included, answers anything.
void CDictionaryStore::RefusePair(const std::string& why) {
    CloseDictionary();
    m_pHeader.reset();
    // Header() now answers with the empty index, so anything derived from the refused one has to
    // see a new generation.
    ++m_dwIndexGeneration;
    m_pHostUi->ShowErrorMessage(why);
}

bool CDictionaryStore::OpenWithDialog(CFile& file, const CFileDialogRequest& dialog) {
    // The path chosen stays in m_strDicPath after success, and Initialize builds the data path
    // from it.
    while (!file.OpenForRead(m_strDicPath)) {
        std::string chosen;
        if (!m_pHostUi->ShowFileOpenDialog(dialog, chosen)) return false;
        m_strDicPath = chosen;
    }
    return true;
}

// Reads the index proper into `header` and notes where the bytes that follow it lie in the file;
// on failure the host is shown why and the caller's dictionary stays as it was.
bool CDictionaryStore::ReadIndex(CFile& indexFile, CHeader& header,
                                 CDictionaryImage::CExtra& extra) {
    try {
        CArchive ar(indexFile, CArchive::load);
        header.Serialize(ar);
        const std::string problem = CheckIndexLimits(header);
        if (!problem.empty()) {
            m_pHostUi->ShowErrorMessage(m_strDicPath +
                                        " is not a usable dictionary index: " + problem + ".");
            return false;
        }
        // As in MFC, flushing a loading archive moves the file back over bytes buffered but not
        // yet consumed. Without it GetPosition could lie past the end of the index proper.
        ar.Flush();
        const std::uint64_t length = indexFile.GetLength();
        const std::uint64_t position = indexFile.GetPosition();
        const std::uint64_t left = length > position ? length - position : 0;
        // A tail over the capacity is dropped whole, not shortened: 1048577 bytes are noted as 0.
        extra = {position, left <= kIndexExtraCapacity ? left : 0};
        ar.Close();
        return true;
    } catch (const CFileException& e) {
        m_pHostUi->ShowErrorMessage(e.what());
        return false;
    }
}

bool CDictionaryStore::Initialize(const std::string& szDicPath) {
    m_strDicPath = IndexPathFor(szDicPath);
    auto indexFile = std::make_unique<CFile>();
    if (!OpenWithDialog(*indexFile, kIndexFileDialog)) return false;

    // Read into a separate header so that a failed read leaves the loaded dictionary usable.
    auto header = std::make_shared<CHeader>();
    CDictionaryImage::CExtra extra;
    if (!ReadIndex(*indexFile, *header, extra)) return false;
    CDictionaryImage::CKey key;
    try {
        key.index = indexFile->GetIdentity();
    } catch (const CFileException& e) {
        m_pHostUi->ShowErrorMessage(e.what());
        return false;
    }
    // The new index takes over before the data file is tried, so cancelling the second dialog
    // leaves Header() on the new index with no dictionary open.
    m_pHeader = std::move(header);
    ++m_dwIndexGeneration;

    m_strDicPath = DataPathFor(m_strDicPath);
    CloseDictionary();
    auto dataFile = std::make_unique<CFile>();
    if (!OpenWithDialog(*dataFile, kDataFileDialog)) return false;
    try {
        key.data = dataFile->GetIdentity();
        // Both paths are taken before the files are moved into Acquire, after which these pointers
        // are null.
        const std::string indexPath = indexFile->GetFilePath();
        const std::string dataPath = dataFile->GetFilePath();
        m_pImage = CDictionaryImage::Acquire(key, m_pHeader, std::move(indexFile), extra,
                                             std::move(dataFile));
        m_pHeader = m_pImage->SharedHeader();  // an image made before holds the same index
        const std::string mismatch = CheckBuildIdentity(*m_pImage, indexPath, dataPath);
        if (!mismatch.empty()) {
            RefusePair(mismatch);
            return false;
        }
    } catch (const CFileException& e) {
        RefusePair(e.what());
        return false;
    }
    return true;
}

int CDictionaryStore::LoadDetails(int j) {
    if (!m_pImage) return 0;
    const std::span<const CDetail> run = m_pImage->Run(j);
    // The previous run stays in m_details here, so callers must go by the returned count.
    if (run.empty()) return 0;
    m_details = run;
    return static_cast<int>(run.size());
}
