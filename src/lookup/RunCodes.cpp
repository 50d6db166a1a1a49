/*
 * Finds a run's records by code through sorted 64-bit keys that hold the code above the record's
 * place. Find asks Keys for the run's vector, which MakeKeys builds on first use, and returns a
 * span into that vector rather than a copy.
 */
#include "lookup/RunCodes.h"

#include <algorithm>

#include "dictionary/PrefixTable.h"
#include "dictionary/Records.h"

// A record's place must fit in the key's low 11 bits (0 to 2047), or it would spill into the code.
static_assert(kDetailCapacity <= 1 << 11);

CRunCodes::CRunCodes(const CDictionaryImage* image) : m_pImage(image) {
    if (!image) return;
    m_nRuns = image->Header().MunicipalitiesInUse();
    m_runs.Reset(static_cast<std::size_t>(m_nRuns));
}

const std::vector<std::uint64_t>& CRunCodes::Keys(int j) const {
    return m_runs.Get(static_cast<std::size_t>(j), [this, j] { return MakeKeys(j); });
}

std::unique_ptr<const std::vector<std::uint64_t>> CRunCodes::MakeKeys(int j) const {
    const std::span<const CDetail> records = m_pImage->Run(j);
    auto keys = std::make_unique<std::vector<std::uint64_t>>();
    keys->reserve(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::int32_t number = AllDigitCode(records[k].m_strCode);
        // Code 1000005 at place 3 gives 1000005 * 2048 + 3 = 2048010243. The cast comes before the
        // shift because larger codes overflow 32 bits. Codes that are not all digits get no key.
        if (number >= 0) keys->push_back(static_cast<std::uint64_t>(number) << kRecordBits | k);
    }
    std::sort(keys->begin(), keys->end());
    return keys;
}

std::span<const std::uint64_t> CRunCodes::Find(int j, std::int32_t number) const {
    // With a null image m_nRuns stays 0, so this test also keeps MakeKeys from using the null
    // pointer.
    if (j < 0 || j >= m_nRuns || number < 0) return {};
    const std::vector<std::uint64_t>& keys = Keys(j);
    const std::uint64_t first = static_cast<std::uint64_t>(number) << kRecordBits;
    const auto begin = std::lower_bound(keys.begin(), keys.end(), first);
    // The end is the lowest key the next code could have, so the span covers every place of this
    // code.
    const auto end = std::lower_bound(begin, keys.end(), first + (1u << kRecordBits));
    return {begin, end};
}
