/*
 * Backs CByteBuffer with mmap; FreePages needs the size given to AllocatePages, since munmap works
 * on an address range.
 */
#include "platform/ByteBuffer.h"

#include <sys/mman.h>

#include <new>

char* CByteBuffer::AllocatePages(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(p);
}

void CByteBuffer::FreePages(char* data, std::size_t size) { munmap(data, size); }
