#include "resolve/town/SharedTownIndex.h"

const CTownIndex& CImageTownIndexes::For(const CDictionaryStore& dic, int j,
                                         std::span<const CDetail> run) const {
    if (const CTownIndex* index = m_aPublished[j].load(std::memory_order_acquire)) return *index;
    // Built outside the lock: threads meeting different runs do not wait for each other; when two
    // build the same one, the first to publish wins.
    auto built = std::make_unique<CTownIndex>();
    built->Build(dic, j, run);
    const CTownIndex* expected = nullptr;
    if (m_aPublished[j].compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aOwned[j] = std::move(built);
        return *m_aOwned[j];
    }
    return *expected;
}
