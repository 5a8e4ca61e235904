#include "support/BigBlocks.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace qx {

// Every big block is pages of its own, taken from the system and given back
// to it when freed, on Windows as elsewhere: a heap would keep the pages of a
// freed index for its next blocks and go on holding them, and the memory the
// benchmarks read is then what the program holds too. Under the address
// sanitizer the heap is kept, so that its checks cover the blocks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_BIG_BLOCKS_FROM_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QX_BIG_BLOCKS_FROM_HEAP 1
#endif

void* AllocateBigBlock(size_t bytes) {
#if defined(QX_BIG_BLOCKS_FROM_HEAP)
  return ::operator new(bytes);
#elif defined(_WIN32)
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!block) throw std::bad_alloc();
  return block;
#else
  const size_t pageBytes = 4096;
  if (bytes < kHugePageBytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
  }
  // Large pages where the system has them: a block is filled once from end
  // to end, and a fault for every small page costs more than the filling.
  // The block starts on a large page's bound, so that its first bytes are
  // one too. Not at its end, where the room a block is reserved with mostly
  // stays unused: a large page there would be held whole for the few bytes
  // used.
  const size_t mapped = (bytes + pageBytes - 1) / pageBytes * pageBytes;
  char* raw = static_cast<char*>(
      mmap(nullptr, mapped + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  char* block = raw + ((kHugePageBytes - at % kHugePageBytes) % kHugePageBytes);
  if (block != raw) munmap(raw, static_cast<size_t>(block - raw));
  char* const tail = block + mapped;
  char* const rawEnd = raw + mapped + kHugePageBytes;
  if (tail != rawEnd) munmap(tail, static_cast<size_t>(rawEnd - tail));
  madvise(block, (bytes - bytes / 16) / pageBytes * pageBytes, MADV_HUGEPAGE);
  return block;
#endif
}

void FreeBigBlock(void* block, size_t bytes) {
#if defined(QX_BIG_BLOCKS_FROM_HEAP)
  ::operator delete(block);
#elif defined(_WIN32)
  ::VirtualFree(block, 0, MEM_RELEASE);
#else
  munmap(block, bytes);
#endif
}

void TrimBigBlock(void* block, size_t used, size_t bytes) {
#if defined(QX_BIG_BLOCKS_FROM_HEAP) || defined(_WIN32)
  // The heap's blocks are the heap's; on Windows a block's pages are small
  // ones, held only once touched.
  (void)block;
  (void)used;
  (void)bytes;
#else
  const size_t pageBytes = 4096;
  const size_t from = (used + pageBytes - 1) / pageBytes * pageBytes;
  if (from < bytes) madvise(static_cast<char*>(block) + from, bytes - from, MADV_DONTNEED);
#endif
}

}  // namespace qx
