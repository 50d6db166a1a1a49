// The tables the lookups derive from the store's open dictionary: each is made once for an image,
// shared by every store on it, and remembered by the store until it opens another dictionary
// (CDictionaryStore::Derived).
#pragma once

#include "dictionary/DictionaryStore.h"

class CCodeIndex;
class CImagePrefixTable;
class COfficeTable;
class CReadingTable;
class CRunCodes;

// The image's prefix table; with no dictionary open, an empty table (there are no records).
const CImagePrefixTable& PrefixTableOf(const CDictionaryStore& store);
// Each run's records by code; with no dictionary open, none.
const CRunCodes& RunCodesOf(const CDictionaryStore& store);
// The image's code index; null with no dictionary open.
const CCodeIndex* CodeIndexOf(const CDictionaryStore& store);
// The offices of the store's dictionary, or null when it holds none (or none is open). Raises
// CFileException when the dictionary names office records that are damaged.
const COfficeTable* OfficeTableOf(const CDictionaryStore& store);
// The readings of the store's dictionary, or null when it keeps none (or none is open). Raises
// like OfficeTableOf.
const CReadingTable* ReadingTableOf(const CDictionaryStore& store);
