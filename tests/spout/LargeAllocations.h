#pragma once
// Counts the allocations of the program that are large enough to hold a frame, so that a test
// can tell whether a stream of frames allocates. LargeAllocations.cpp replaces the global
// operator new of the program it is linked into.

#include <cstddef>
#include <cstdint>

namespace test {

// Allocations of at least this many bytes are counted.
constexpr size_t kLargeAllocationBytes = 32 * 1024;

// Large allocations since the program started.
uint64_t largeAllocations();

} // namespace test
