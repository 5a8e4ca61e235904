#include "support/BigBlocks.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace qx {

// The Windows heap gives large blocks pages of their own and hands them back
// when they are freed; elsewhere the pages are mapped here. Under the address
// sanitizer the heap is kept, so that its checks cover the blocks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_BIG_BLOCKS_FROM_HEAP 1
#endif
#endif
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
#define QX_BIG_BLOCKS_FROM_HEAP 1
#endif

namespace {
// From this size on a block is mapped on its own; smaller ones come from the
// heap, whose pages are mostly in memory already.
constexpr size_t kMappedBytes = 4 * 1024 * 1024;
}  // namespace

void* AllocateBigBlock(size_t bytes) {
#ifdef QX_BIG_BLOCKS_FROM_HEAP
  return ::operator new(bytes);
#else
  if (bytes < kMappedBytes) return ::operator new(bytes);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // Large pages where the system has them: a block is filled once from end
  // to end, and a fault for every small page costs more than the filling.
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
#endif
}

void FreeBigBlock(void* block, size_t bytes) {
#ifdef QX_BIG_BLOCKS_FROM_HEAP
  ::operator delete(block);
#else
  if (bytes < kMappedBytes) return ::operator delete(block);
  munmap(block, bytes);
#endif
}

}  // namespace qx
