// The town indexes of one dictionary image, one for each municipality's run, built the first time
// any control resolves an address there and then shared read-only by every control of the
// process: an address in a municipality met before costs no scan of its records, whatever the
// order of the addresses.
#pragma once

#include <span>

#include "dictionary/Records.h"
#include "platform/PublishedSlots.h"
#include "resolve/town/TownIndex.h"

class CDictionaryStore;

class CImageTownIndexes {
public:
    // The index of entry j, whose records are `run`.
    const CTownIndex& For(const CDictionaryStore& dic, int j, std::span<const CDetail> run) const;

private:
    CPublishedSlots<CTownIndex> m_indexes{kMunicipalityCapacity};
};
