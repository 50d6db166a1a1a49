/*
 * Loads an index and data file pair into memory and cuts the closing build sections off raw file
 * bytes. ReadDictionary takes the header first, because its municipality entries give the offset
 * and record count of each run in the data file. Run then finds a run through the same header, so
 * header and runs must stay together.
 */
#include "support/DictionaryFiles.h"

#include <stdexcept>

#include "dictionary/BuildIdentity.h"
#include "platform/Archive.h"
#include "platform/File.h"

const std::vector<CDetail>& LoadedDictionary::Run(const std::string& prefecture,
                                                  const std::string& name) const {
    for (const CIndex1& p : header->m_aIndex1) {
        if (p.m_strName != prefecture) continue;
        // The prefecture's municipalities are a contiguous slice of m_aIndex2; first 10 and count
        // 3 cover entries 10 to 12.
        for (int j = p.m_wIndex2First; j < p.m_wIndex2First + p.m_wIndex2Count; ++j) {
            if (header->m_aIndex2[j].m_strName == name) return runs.at(j);
        }
    }
    throw std::runtime_error("no such municipality in the dictionary");
}

LoadedDictionary ReadDictionary(const std::string& prefix) {
    LoadedDictionary dic;
    dic.header = std::make_unique<CHeader>();
    CFile idx;
    if (!idx.OpenForRead(prefix + ".idx"))
        throw std::runtime_error("cannot open " + prefix + ".idx");
    {
        CArchive ar(idx, CArchive::load);
        dic.header->Serialize(ar);
    }
    CFile dat;
    if (!dat.OpenForRead(prefix + ".dat"))
        throw std::runtime_error("cannot open " + prefix + ".dat");
    for (int j = 0; j < dic.header->m_wIndex2Used; ++j) {
        const CIndex2& m = dic.header->m_aIndex2[j];
        dat.Seek(m.m_dwOffset);
        CArchive ar(dat, CArchive::load);
        // One run is appended per entry, even with a count of zero, so runs[j] keeps matching
        // m_aIndex2[j].
        std::vector<CDetail>& run = dic.runs.emplace_back(m.m_wDetailCount);
        for (CDetail& d : run) d.Serialize(ar);
    }
    return dic;
}

std::string WithoutIdentitySection(const std::string& idx) {
    // The head (18 bytes), the 16-byte identity and the edition: empty or ten bytes.
    for (const std::size_t size : {45u, 35u}) {
        // 18 + 16 leaves 11 bytes of 45 for a ten-byte edition and 1 of 35 for an empty one. The
        // size test comes first because the unsigned subtraction would wrap on shorter input.
        if (idx.size() >= size && idx.compare(idx.size() - size, 4, "TVID") == 0) {
            return idx.substr(0, idx.size() - size);
        }
    }
    throw std::runtime_error("the index ends with no build identity");
}

std::string WithoutTrailer(const std::string& dat) {
    if (dat.size() < kBuildTrailerSize ||
        dat.compare(dat.size() - kBuildTrailerSize, 4, "TVID") != 0) {
        throw std::runtime_error("the data file ends with no build trailer");
    }
    return dat.substr(0, dat.size() - kBuildTrailerSize);
}
