// Memory for a file's bytes read whole. Its pages are put in place when it is allocated (POSIX:
// one anonymous mapping with MAP_POPULATE) rather than one page fault at a time as the read
// fills it, which is most of the cost of reading a dictionary at a program's start.
#pragma once

#include <cstddef>
#include <string_view>

class CByteBuffer {
public:
    CByteBuffer() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit CByteBuffer(std::size_t size);
    ~CByteBuffer();
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    char* Data() { return m_pData; }
    std::size_t Size() const { return m_nSize; }
    // Keeps the first `size` bytes (no more than allocated) as the contents.
    void SetSize(std::size_t size) { m_nSize = size < m_nCapacity ? size : m_nCapacity; }
    std::string_view View() const { return {m_pData, m_nSize}; }

private:
    // The platform's: pages for `size` bytes, put in place now; and giving them back.
    static char* AllocatePages(std::size_t size);
    static void FreePages(char* data, std::size_t size);
    void Release();

    char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};
