// Bit tricks shared by the index's fast paths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// The low bytes of four characters read as one little-endian word, in their
// order.
inline uint32_t LowBytesOfFour(uint64_t chars) {
  const uint64_t paired = chars | (chars >> 8);
  return static_cast<uint32_t>((paired & 0xFFFF) | ((paired >> 16) & 0xFFFF0000));
}

// The set bits of x, in a few steps: the build targets processors without a
// counting instruction, where std::popcount is a call into a library routine.
// The one bit count of the program.
inline size_t BitCount(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace qx
