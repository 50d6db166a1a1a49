/*
 * Owns a block of pages through a raw pointer: a move hands over the pointer and both sizes and
 * leaves the source empty, so that two buffers never free the same pages.
 */
#include "platform/ByteBuffer.h"

#include <utility>

CByteBuffer::CByteBuffer(std::size_t size)
    : m_pData(size ? AllocatePages(size) : nullptr), m_nSize(size), m_nCapacity(size) {}

CByteBuffer::~CByteBuffer() { Release(); }

void CByteBuffer::Release() {
    if (m_pData) FreePages(m_pData, m_nCapacity);
    m_pData = nullptr;
    m_nSize = m_nCapacity = 0;
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)),
      m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)) {}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    // Without this test a self-move would free the pages and leave the buffer empty.
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
    }
    return *this;
}
