/*
 * Backs CByteBuffer with VirtualAlloc; MEM_RELEASE takes size 0 and the base address, and gives
 * back the whole reservation.
 */
#include "platform/ByteBuffer.h"

#include <windows.h>

#include <new>

char* CByteBuffer::AllocatePages(std::size_t size) {
    void* p = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return static_cast<char*>(p);
}

void CByteBuffer::FreePages(char* data, std::size_t) { VirtualFree(data, 0, MEM_RELEASE); }
