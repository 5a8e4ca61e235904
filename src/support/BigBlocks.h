// Large blocks taken from the system and given back to it when freed: a
// large index, freed when a fresh one replaces it, leaves no memory behind in
// the heap that the process would go on holding.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qx {

// Blocks from this size on go to AllocateBigBlock, which maps them on pages
// of their own (see BigBlocks.cpp).
inline constexpr size_t kBigBlockBytes = 16 * 1024;
// Blocks from this size on ask for large pages where the system has them.
inline constexpr size_t kHugePageBytes = 4 * 1024 * 1024;

void* AllocateBigBlock(size_t bytes);
void FreeBigBlock(void* block, size_t bytes);
// Gives the pages of a big block after its first used bytes back to the
// system, where reserving it may have made them held (large pages); the
// block stays whole, and a page given back reads as zeros when touched again.
void TrimBigBlock(void* block, size_t used, size_t bytes);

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
  // An element made without a value is default-initialized: a block grown
  // by resize is mostly filled by a copy right after (AppendBytes), which
  // zeroing first would cost twice. Elements with default member
  // initializers get them as ever; plain numbers hold what the block held.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const TBigBlockAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TBigVector = std::vector<T, TBigBlockAllocator<T>>;

// Appends n elements from p to block in one copy: a vector with an allocator
// of its own would otherwise copy them one by one.
template <class T>
void AppendBytes(TBigVector<T>& block, const T* p, size_t n) {
  static_assert(std::is_trivially_copyable_v<T>);
  const size_t at = block.size();
  block.resize(at + n);
  if (n) std::memcpy(block.data() + at, p, n * sizeof(T));
}

// The room of block after its elements, given back where it is pages of its own.
template <class T>
void TrimBigVector(TBigVector<T>& block) {
  const size_t bytes = block.capacity() * sizeof(T);
  if (bytes >= kBigBlockBytes) TrimBigBlock(block.data(), block.size() * sizeof(T), bytes);
}
// The bytes block holds: a big block's pages up to its last element, a
// small one's room.
template <class T>
size_t HeldBigVectorBytes(const TBigVector<T>& block) {
  const size_t bytes = block.capacity() * sizeof(T);
  if (bytes < kBigBlockBytes) return bytes;
  const size_t pageBytes = 4096;
  return (block.size() * sizeof(T) + pageBytes - 1) / pageBytes * pageBytes;
}

}  // namespace qx
