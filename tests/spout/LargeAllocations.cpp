/*
 * Counts allocations of at least kLargeAllocationBytes made through the replaced global operator
 * new, which takes memory from malloc so that the replaced deletes can free it.
 */
#include "LargeAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> counted{0};

} // namespace

namespace test {

uint64_t largeAllocations() {
    return counted.load();
}

} // namespace test

void* operator new(size_t bytes) {
    if (bytes >= test::kLargeAllocationBytes)
        ++counted;
    // A zero-byte request asks malloc for one byte, since operator new must return a unique
    // non-null pointer.
    if (void* memory = std::malloc(bytes ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
