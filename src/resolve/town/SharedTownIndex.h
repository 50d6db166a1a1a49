// The town indexes of one dictionary image, one for each municipality's run, built the first time
// any control resolves an address there and then shared read-only by every control of the
// process: an address in a municipality met before costs no scan of its records, whatever the
// order of the addresses.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "dictionary/Records.h"
#include "resolve/town/TownIndex.h"

class CDictionaryStore;

class CImageTownIndexes {
public:
    // The index of entry j, whose records are `run`.
    const CTownIndex& For(const CDictionaryStore& dic, int j, std::span<const CDetail> run) const;

private:
    mutable std::mutex m_mutex;
    mutable std::array<std::unique_ptr<const CTownIndex>, kMunicipalityCapacity>
        m_aOwned;  // under m_mutex
    mutable std::array<std::atomic<const CTownIndex*>, kMunicipalityCapacity> m_aPublished{};
};
