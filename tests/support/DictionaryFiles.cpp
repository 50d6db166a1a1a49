/*
 * Loads a whole dictionary into memory: the index file fills one header, then each municipality
 * entry in use gives the offset and record count of its run in the data file. Runs are appended in
 * entry order, so a position in m_aIndex2 is also the position in runs, and Run depends on that
 * match.
 */
#include "support/DictionaryFiles.h"

#include <stdexcept>

#include "platform/Archive.h"
#include "platform/File.h"

const std::vector<CDetail>& LoadedDictionary::Run(const std::string& prefecture,
                                                  const std::string& name) const {
    for (const CIndex1& p : header->m_aIndex1) {
        if (p.m_strName != prefecture) continue;
        // A prefecture owns a contiguous stretch of entries: first 3 with count 2 searches
        // positions 3 and 4, so a namesake in another prefecture is not matched.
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
        std::vector<CDetail>& run = dic.runs.emplace_back(m.m_wDetailCount);
        for (CDetail& d : run) d.Serialize(ar);
    }
    return dic;
}
