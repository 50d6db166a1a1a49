// Addresses written with a former municipality name (「愛知県幡豆郡一色町赤羽１２－３」, now
// 西尾市一色町赤羽). The head was read as a former name (resolve/head/HeadReading.h); the rest is
// matched in the successor three ways: as written, with the old municipality's name in front as
// the address writes it (「一色町赤羽」, 「常呂町常呂」), and with that name's stem in front
// (「静内」 + 「御幸町」: 新ひだか町's 「静内御幸町」). Of the town answers the one that covers the
// most of the address wins, then the longer town name; answers that tie with different codes, and
// a former name with several successors, are ambiguous: no code, never a guess. A successor that
// is a designated city has its wards searched as for an address written without its ward.
#pragma once

#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "resolve/AddressResolution.h"
#include "resolve/AddressText.h"
#include "resolve/head/FormerNames.h"
#include "resolve/head/HeadReading.h"
#include "resolve/town/TownChooser.h"

// Resolves `address` in the successor of the former name that `readings` read, with the
// chooser's trace.
void ResolveFormer(const CDictionaryStore& dic, const CImageFormerNames& formers,
                   CTownChooser& chooser, const CAddressText& address,
                   const std::vector<CHeadReading>& readings, CAddressResolution& out);
