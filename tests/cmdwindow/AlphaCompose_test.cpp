#include "cmdwindow/AlphaCompose.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

constexpr uint32_t kFuchsia = 0xFF00FF;  // colour value: red low byte, blue third

TEST(AlphaCompose, ColorToRGBBytes) {
  const TRgbBytes b = ColorToRGBBytes(0x00332211);
  EXPECT_EQ(b.r, 0x11);
  EXPECT_EQ(b.g, 0x22);
  EXPECT_EQ(b.b, 0x33);
}

TEST(AlphaCompose, KeyKeepsSkinOthersBecomeControlOrHole) {
  const TPixels32 skin{3, 1, {0x80402010u, 0x80402010u, 0x00000000u}};
  // Key colour (alpha byte ignored), a control colour, and a near-key pixel
  // one step off in one channel.
  const TPixels32 snap{3, 1, {0x00FF00FFu, 0xFF123456u, 0xFFFE00FFu}};
  const TRgbBytes key = ColorToRGBBytes(kFuchsia);

  const TPixels32 normal = ComposeAlphaPixels(skin, snap, key, false);
  EXPECT_EQ(normal.At(0, 0), 0x80402010u);
  EXPECT_EQ(normal.At(1, 0), 0xFF123456u);
  EXPECT_EQ(normal.At(2, 0), 0xFFFE00FFu);

  const TPixels32 mask = ComposeAlphaPixels(skin, snap, key, true);
  EXPECT_EQ(mask.At(0, 0), 0x80402010u);
  EXPECT_EQ(mask.At(1, 0), 0u);
  EXPECT_EQ(mask.At(2, 0), 0u);
}

TEST(AlphaCompose, SizeMismatchStaysInBounds) {
  const TPixels32 skin{2, 2, {1u, 2u, 3u, 4u}};
  const TPixels32 wide{3, 1, {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu}};
  const TPixels32 out = ComposeAlphaPixels(skin, wide, ColorToRGBBytes(kFuchsia), false);
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(out.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(out.At(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(out.At(0, 1), 3u);  // not covered by the snapshot: skin kept
  EXPECT_EQ(out.At(1, 1), 4u);
}

}  // namespace
}  // namespace qx
