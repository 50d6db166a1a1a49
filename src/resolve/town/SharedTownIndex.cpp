#include "resolve/town/SharedTownIndex.h"

#include <memory>

const CTownIndex& CImageTownIndexes::For(const CDictionaryStore& dic, int j,
                                         std::span<const CDetail> run) const {
    // Built outside any lock: threads meeting different runs do not wait for each other.
    return m_indexes.Race(static_cast<std::size_t>(j), [&] {
        auto built = std::make_unique<CTownIndex>();
        built->Build(dic, j, run);
        return built;
    });
}
