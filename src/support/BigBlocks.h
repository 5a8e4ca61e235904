// Large blocks taken from the system and given back to it when freed: a
// large index, freed when a fresh one replaces it, leaves no memory behind in
// the heap that the process would go on holding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace qx {

// Blocks from this size on go to AllocateBigBlock, which maps them on pages
// of their own (see BigBlocks.cpp).
inline constexpr size_t kBigBlockBytes = 16 * 1024;
// Blocks from this size on ask for large pages where the system has them,
// of this size.
inline constexpr size_t kHugePageBytes = 2 * 1024 * 1024;

void* AllocateBigBlock(size_t bytes);
void FreeBigBlock(void* block, size_t bytes);
// Gives the pages of a big block after its first used bytes back to the
// system, where reserving it may have made them held (large pages); the
// block stays whole, and a page given back reads as zeros when touched again.
void TrimBigBlock(void* block, size_t used, size_t bytes);

// A vector of plain elements in such blocks: copied, grown and appended
// as bytes, and grown as the standard vector grows (at least doubling), so
// that the room a block holds is what that vector would hold. An element
// made without a value is default-initialized: a block grown by resize is
// mostly filled by a copy right after, which zeroing first would cost twice;
// elements with default member initializers get them as ever.
template <class T>
class TBigVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TBigVector() = default;
  explicit TBigVector(size_t n) { resize(n); }
  TBigVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  TBigVector(const TBigVector& other) { assign(other.begin(), other.end()); }
  TBigVector(TBigVector&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ~TBigVector() { Free(data_, capacity_); }
  TBigVector& operator=(const TBigVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  TBigVector& operator=(TBigVector&& other) noexcept {
    TBigVector(std::move(other)).swap(*this);
    return *this;
  }
  void swap(TBigVector& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > capacity_) Reallocate(n);
  }
  void resize(size_t n) {
    if (n > capacity_) Reallocate(Grown(n));
    if constexpr (!std::is_trivially_default_constructible_v<T>)
      for (size_t i = size_; i < n; ++i) ::new (static_cast<void*>(data_ + i)) T;
    size_ = n;
  }
  void resize(size_t n, const T& value) {
    if (n > capacity_) {
      const T copy = value;  // value may be one of the elements
      Reallocate(Grown(n));
      std::fill(data_ + size_, data_ + n, copy);
    } else if (n > size_) {
      std::fill(data_ + size_, data_ + n, value);
    }
    size_ = n;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) [[unlikely]]
      return GrowAndPush(value);
    data_[size_++] = value;
  }
  // Appends n elements from p in one copy; p may not point into this block.
  void append(const T* p, size_t n) {
    if (size_ + n > capacity_) [[unlikely]]
      Reallocate(Grown(size_ + n));
    if (n) std::memcpy(static_cast<void*>(data_ + size_), p, n * sizeof(T));
    size_ += n;
  }
  void assign(const T* first, const T* last) {
    const size_t n = static_cast<size_t>(last - first);
    if (n > capacity_) {
      TBigVector fresh;
      fresh.Reallocate(n);
      fresh.append(first, n);
      swap(fresh);
      return;
    }
    if (n) std::memmove(static_cast<void*>(data_), first, n * sizeof(T));
    size_ = n;
  }
  void assign(size_t n, const T& value) {
    const T copy = value;
    clear();
    resize(n, copy);
  }

 private:
  size_t Grown(size_t needed) const { return std::max(needed, 2 * size_); }
  // Out of line, so that what a push does mostly stays small enough to be
  // placed where it is called.
  [[gnu::noinline]] void GrowAndPush(const T& value) {
    const T copy = value;  // value may be one of the elements
    Reallocate(Grown(size_ + 1));
    data_[size_++] = copy;
  }
  [[gnu::noinline]] void Reallocate(size_t n) {
    T* fresh = Allocate(n);  // n is more than size_ and capacity_ for every caller
    if (size_) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
    Free(data_, capacity_);
    data_ = fresh;
    capacity_ = n;
  }
  static T* Allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockBytes) return static_cast<T*>(AllocateBigBlock(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  static void Free(T* p, size_t n) {
    if (!p) return;
    const size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockBytes)
      FreeBigBlock(p, bytes);
    else
      ::operator delete(p);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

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
