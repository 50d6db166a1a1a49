// Each municipality's records ordered by postal code, so that the records of one code are found by
// a binary search of their run in place of a walk through it. A run's order is made the first
// time one of its codes is asked for and kept for the image's life; threads read it without locks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "platform/PublishedSlots.h"

class CRunCodes {
public:
    explicit CRunCodes(const CDictionaryImage* image);

    // The keys of the records of run j whose code is the seven-digit `number`, in run order:
    // RecordOf(key) is each record's place in the run. None for a j out of range. Raises
    // CFileException when the run cannot be read.
    std::span<const std::uint64_t> Find(int j, std::int32_t number) const;
    static int RecordOf(std::uint64_t key) { return static_cast<int>(key & kRecordMask); }

private:
    static constexpr int kRecordBits = 11;  // room for a run's 2000 records
    static constexpr std::uint64_t kRecordMask = (1u << kRecordBits) - 1;

    const std::vector<std::uint64_t>& Keys(int j) const;
    std::unique_ptr<const std::vector<std::uint64_t>> MakeKeys(int j) const;

    const CDictionaryImage* m_pImage;
    int m_nRuns = 0;
    CPublishedSlots<std::vector<std::uint64_t>> m_runs;
};
