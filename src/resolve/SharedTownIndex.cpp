/*
 * Builds a municipality's town index on first request, then shares it between threads.
 */
#include "resolve/SharedTownIndex.h"

const CTownIndex& CImageTownIndexes::For(const CDictionaryStore& dic, int j, int count) const {
    if (const CTownIndex* index = m_aPublished[j].load(std::memory_order_acquire)) return *index;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_aOwned[j]) {
        auto index = std::make_unique<CTownIndex>();
        index->Build(dic, j, count);
        m_aOwned[j] = std::move(index);
        // Stored only after Build, so a reader that skips the lock sees a finished index.
        m_aPublished[j].store(m_aOwned[j].get(), std::memory_order_release);
    }
    return *m_aOwned[j];
}
