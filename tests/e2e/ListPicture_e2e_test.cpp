// The result list's picture placed by the skin's list tile position, read
// back from the screen: a picture of four coloured quarters, and points of
// the launcher and the list where each quarter (or no picture) must show.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

constexpr int kPictureSize = 100;
constexpr COLORREF kTopLeft = RGB(230, 30, 30);
constexpr COLORREF kTopRight = RGB(30, 200, 30);
constexpr COLORREF kBottomLeft = RGB(30, 30, 230);
constexpr COLORREF kBottomRight = RGB(240, 220, 40);
constexpr COLORREF kListBack = 1907479;  // the default "textbackcolor"

// A 24-bit bitmap file of kPictureSize square, one colour per quarter.
void WriteQuarters(const fs::path& file) {
  const int n = kPictureSize, rowBytes = n * 3;  // a multiple of 4
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * n);
  std::vector<unsigned char> out(54 + pixelBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, n);
  put32(22, n);  // bottom-up rows
  out[26] = 1;
  out[28] = 24;
  put32(34, pixelBytes);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool top = y < n / 2, left = x < n / 2;
      const COLORREF c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
      const size_t at = 54 + static_cast<size_t>(n - 1 - y) * rowBytes + static_cast<size_t>(x) * 3;
      out[at] = GetBValue(c);
      out[at + 1] = GetGValue(c);
      out[at + 2] = GetRValue(c);
    }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

struct Probe {
  const char* where;
  bool inList;  // else in the launcher's picture area
  int x, y;     // from the area's top left
  COLORREF want;
};

struct PositionCase {
  const char* position;
  const char* extraSkin;
  std::vector<Probe> probes;
};

POINT ClientOrigin(HWND w) {
  POINT p{0, 0};
  ::ClientToScreen(w, &p);
  return p;
}

}  // namespace

// The scale layout at 96 DPI: the launcher's picture area is 477 x 62 inside
// a border of 2; the list (477 wide, 397 high) starts 68 pixels below the
// picture area's top.
TEST(ListPictureE2e, PositionsPlaceThePictureOverLauncherAndList) {
  const std::vector<PositionCase> cases = {
      // Launcher and list are 465 high together: the picture becomes 477
      // square, 6 above the launcher's top; its halves meet 232 below that
      // top (164 into the list) and 238 from the left.
      {"cover",
       "",
       {{"launcher, top left", false, 3, 3, kTopLeft},
        {"launcher, top right", false, 470, 3, kTopRight},
        {"list, upper right quarter", true, 400, 120, kTopRight},
        {"list, lower left quarter", true, 100, 200, kBottomLeft},
        {"list, lower right quarter", true, 400, 300, kBottomRight}}},
      // The list's tile is the picture moved up by 68: its lower half in its
      // first 32 rows, the list's own colour below, repeated every 100.
      {"merge",
       "skintilepicture=quarters.bmp\r\n",
       {{"launcher, tiled from its corner", false, 70, 3, kTopRight},
        {"list, a tile's first rows", true, 10, 210, kBottomLeft},
        {"list, a tile's first rows, right half", true, 60, 310, kBottomRight},
        {"list, below the picture in a tile", true, 10, 250, kListBack},
        {"list, below the picture in a tile, right half", true, 60, 380, kListBack}}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.position);
    LauncherProcess p(
        SettingsText().Section("History").Set("H0", "hello").Shown().Set("skinname", "$H$\\quarters.skn"));
    WriteQuarters(p.Folder() / "quarters.bmp");
    std::ofstream(p.Folder() / "quarters.skn", std::ios::binary)
        << "[skinvalues]\r\nlisttilepicture=quarters.bmp\r\nlisttilepictureposition=" << c.position << "\r\n"
        << c.extraSkin;
    const TypingTarget t = StartForTyping(p);
    ASSERT_TRUE(t.main && t.edit);
    HWND list = ResultList(p.ProcessId());
    ASSERT_TRUE(list);
    const POINT launcher = ClientOrigin(t.main);
    const POINT picture{launcher.x + 2, launcher.y + 2};
    const POINT listTop = ClientOrigin(list);
    RECT lr{};
    ::GetClientRect(list, &lr);
    ASSERT_EQ(lr.right, 477);
    ASSERT_EQ(lr.bottom, 397);
    ASSERT_EQ(listTop.y - picture.y, 68);

    auto at = [&](const ScreenImage& s, const Probe& pr) {
      const POINT o = pr.inList ? listTop : picture;
      return s.At(o.x + pr.x, o.y + pr.y);
    };
    // The list paints its picture after it shows: the first probe is waited for.
    ScreenImage screen;
    WaitUntil([&] {
      screen = CaptureScreen();
      return screen.width > 0 && NearColour(at(screen, c.probes.front()), c.probes.front().want, 24);
    });
    SaveScreenshot(std::string("list_picture_") + c.position);
    ASSERT_GT(screen.width, 0) << "the screen cannot be read back";
    for (const Probe& pr : c.probes)
      EXPECT_TRUE(NearColour(at(screen, pr), pr.want, 24))
          << pr.where << ": " << std::hex << at(screen, pr) << ", want " << pr.want;
  }
}
