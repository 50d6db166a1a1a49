/*
 * Hands the lookups their derived tables by giving CDictionaryStore::Derived a maker that builds
 * the table from the open image. The accessors differ in how they report that there is nothing:
 * two return a reference to a static empty table, so their callers need no null test, and the
 * others return a null pointer that callers must check.
 */
#include "lookup/LookupTables.h"

#include <memory>

#include "dictionary/OfficeSection.h"
#include "dictionary/ReadingSection.h"
#include "lookup/CodeIndex.h"
#include "lookup/ImagePrefixTable.h"
#include "lookup/RunCodes.h"

const CImagePrefixTable& PrefixTableOf(const CDictionaryStore& store) {
    static const CImagePrefixTable kNoPrefixTable(nullptr);
    const CImagePrefixTable* table =
        store.Derived<CImagePrefixTable>([](const CDictionaryImage& image) {
            return std::make_shared<const CImagePrefixTable>(&image);
        });
    return table ? *table : kNoPrefixTable;
}

const CRunCodes& RunCodesOf(const CDictionaryStore& store) {
    static const CRunCodes kNoRuns(nullptr);
    const CRunCodes* codes = store.Derived<CRunCodes>(
        [](const CDictionaryImage& image) { return std::make_shared<const CRunCodes>(&image); });
    return codes ? *codes : kNoRuns;
}

const CCodeIndex* CodeIndexOf(const CDictionaryStore& store) {
    // The maker captures the store because the index is built over the prefix table, so Derived is
    // entered a second time, for that table, while the index is being made.
    return store.Derived<CCodeIndex>([&store](const CDictionaryImage& image) {
        return std::make_shared<const CCodeIndex>(image, PrefixTableOf(store));
    });
}

const COfficeTable* OfficeTableOf(const CDictionaryStore& store) {
    const COfficeTable* table = store.Derived<COfficeTable>(
        [](const CDictionaryImage& image) { return std::make_shared<const COfficeTable>(&image); });
    // A table without offices still exists in the store; answering null for it lets callers test
    // one condition for both cases.
    return table && table->HasOffices() ? table : nullptr;
}

const CReadingTable* ReadingTableOf(const CDictionaryStore& store) {
    const CReadingTable* table = store.Derived<CReadingTable>([](const CDictionaryImage& image) {
        return std::make_shared<const CReadingTable>(&image);
    });
    return table && table->HasReadings() ? table : nullptr;
}
