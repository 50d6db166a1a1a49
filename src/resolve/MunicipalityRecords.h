// One municipality's town records, as a span of the dictionary's image.
#pragma once

#include <span>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"

// The town records of municipality entry j in the store's image, in file order (none without an
// image or for no entry). Raises CFileException when the data read at opening ends inside a
// record.
inline std::span<const CDetail> RecordsOf(const CDictionaryStore& dic, int j) {
    const CDictionaryImage* image = dic.Image();
    return image ? image->Run(j) : std::span<const CDetail>();
}
