// Large blocks taken from the system and given back to it when freed: a
// large index, freed when a fresh one replaces it, leaves no memory behind in
// the heap that the process would go on holding.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace qx {

// Blocks from this size on go to AllocateBigBlock, which maps them on pages
// of their own (see BigBlocks.cpp).
inline constexpr size_t kBigBlockBytes = 16 * 1024;
// Blocks from this size on ask for large pages where the system has them.
inline constexpr size_t kHugePageBytes = 4 * 1024 * 1024;

void* AllocateBigBlock(size_t bytes);
void FreeBigBlock(void* block, size_t bytes);

template <class T>
struct TBigBlockAllocator {
  using value_type = T;
  TBigBlockAllocator() = default;
  template <class U>
  TBigBlockAllocator(const TBigBlockAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockBytes) return static_cast<T*>(AllocateBigBlock(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockBytes)
      FreeBigBlock(p, bytes);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const TBigBlockAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TBigVector = std::vector<T, TBigBlockAllocator<T>>;

}  // namespace qx
