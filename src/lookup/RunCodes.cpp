#include "lookup/RunCodes.h"

#include <algorithm>

#include "dictionary/PrefixTable.h"
#include "dictionary/Records.h"

static_assert(kDetailCapacity <= 1 << 11);

CRunCodes::CRunCodes(const CDictionaryImage* image) : m_pImage(image) {
    if (!image) return;
    m_nRuns = std::min<int>(image->Header().m_wIndex2Used, kMunicipalityCapacity);
    m_runs.resize(m_nRuns);
    m_published = std::make_unique<std::atomic<const std::vector<std::uint64_t>*>[]>(m_nRuns);
}

const std::vector<std::uint64_t>& CRunCodes::Keys(int j) const {
    if (const auto* keys = m_published[j].load(std::memory_order_acquire)) return *keys;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_runs[j]) return *m_runs[j];
    const std::span<const CDetail> records = m_pImage->Run(j);
    auto keys = std::make_unique<std::vector<std::uint64_t>>();
    keys->reserve(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::int32_t number = AllDigitCode(records[k].m_strCode);
        if (number >= 0) keys->push_back(static_cast<std::uint64_t>(number) << kRecordBits | k);
    }
    std::sort(keys->begin(), keys->end());
    m_runs[j] = std::move(keys);
    m_published[j].store(m_runs[j].get(), std::memory_order_release);
    return *m_runs[j];
}

std::span<const std::uint64_t> CRunCodes::Find(int j, std::int32_t number) const {
    if (j < 0 || j >= m_nRuns || number < 0) return {};
    const std::vector<std::uint64_t>& keys = Keys(j);
    const std::uint64_t first = static_cast<std::uint64_t>(number) << kRecordBits;
    const auto begin = std::lower_bound(keys.begin(), keys.end(), first);
    const auto end = std::lower_bound(begin, keys.end(), first + (1u << kRecordBits));
    return {begin, end};
}
