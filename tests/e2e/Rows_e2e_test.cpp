// The result list's rows as a user sees them on a 144 DPI screen: program
// rows with the program's own icon at the size the scale asks for, and a list
// window whose rounded corners stay see-through when the rows change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

// The screen's pixels per inch as programs started from now on read them
// (the Wine prefix's "LogPixels"), put back as they were when the test ends.
class ScopedScreenDpi {
 public:
  explicit ScopedScreenDpi(DWORD dpi) {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                          nullptr, &key_, nullptr) != ERROR_SUCCESS)
      return;
    DWORD size = sizeof old_;
    had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
           ERROR_SUCCESS;
    ok_ = ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
          ERROR_SUCCESS;
  }
  ~ScopedScreenDpi() {
    if (!key_) return;
    if (had_)
      ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    else
      ::RegDeleteValueW(key_, L"LogPixels");
    ::RegCloseKey(key_);
  }
  bool ok() const { return ok_; }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
  bool ok_ = false;
};

std::wstring WineMine() {
  wchar_t buf[MAX_PATH] = {};
  ::GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf) + L"\\winemine.exe";
}

// Screen rectangle of a window's client area.
RECT ClientOnScreen(HWND w) {
  RECT r{};
  ::GetClientRect(w, &r);
  ::MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Bounding box of the pixels in area that differ from its top-left pixel.
RECT InkBox(const ScreenImage& s, const RECT& area) {
  RECT box{area.right, area.bottom, area.left, area.top};
  const COLORREF back = s.At(area.left, area.top);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (s.Has(x, y) && !NearColour(s.At(x, y), back, 24)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

bool IsKeyColour(COLORREF c) { return NearColour(c, RGB(255, 0, 255), 16); }

TEST(RowsE2e, LargeRowIconsFollowTheScaleAndCornersStaySeeThrough) {
  ScopedScreenDpi dpi(144);
  ASSERT_TRUE(dpi.ok());
  const std::string mine = Utf8(WineMine());
  LauncherProcess p("[History]\r\nH0=" + mine + "\r\nH1=C:\\windows\r\n\r\n[Setup]\r\nhide=0\r\nautodropdown=1\r\ncomboheaders=0\r\nlistfixedsize=0\r\n"
                    "listicons=1\r\nlisttitles=1\r\nlistrowheight=33\r\n",
                    LaunchOptions{L"quorelix64.exe", true});
  const TypingTarget t = StartForTyping(p);
  ASSERT_TRUE(t.main && t.edit);
  HWND list = ResultList(p.ProcessId());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ListRows(p.ProcessId()).size() >= 2; }));
  const int rowHeight = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(rowHeight, 50);  // 33 at 96 DPI

  // Typing refills the list; the winemine row is then the first.
  ASSERT_TRUE(TypeText(t.edit, L"winem"));
  ASSERT_TRUE(WaitUntil([&] {
    const auto rows = ListRows(p.ProcessId());
    return !rows.empty() && Lower(rows[0]) == Lower(WineMine());
  })) << (ListRows(p.ProcessId()).empty() ? std::string("no rows") : Utf8(ListRows(p.ProcessId())[0]));
  ASSERT_TRUE(WaitIdle(t.main));
  const RECT l = ClientOnScreen(list);
  // The icon column of the first row: left of the text, which starts at 39 x 1.5.
  const RECT iconArea{l.left, l.top, l.left + 57, l.top + rowHeight};
  HWND cmd = CommandWindow(p.ProcessId());
  RECT w{};
  ::GetWindowRect(cmd, &w);
  const ScreenImage s = CaptureScreenWhen([&](const ScreenImage& img) {
    const RECT ink = InkBox(img, iconArea);
    return ink.right - ink.left > 34;
  });
  SaveScreenshot("rows_144dpi");
  ASSERT_GT(s.width, 0);
  const RECT ink = InkBox(s, iconArea);
  // A large icon at 144 DPI is 48 pixels; one left at 32 never inks more than 32.
  EXPECT_GT(ink.right - ink.left, 34) << "icon ink " << ink.right - ink.left << " x " << ink.bottom - ink.top;
  EXPECT_GT(ink.bottom - ink.top, 34);
  EXPECT_LE(ink.right - ink.left, 48);

  // The window's corners after the refill show what lies behind, never the key colour.
  for (POINT c : {POINT{w.left, w.top}, POINT{w.right - 1, w.top}, POINT{w.left, w.bottom - 1},
                  POINT{w.right - 1, w.bottom - 1}})
    if (s.Has(c.x, c.y)) {
      EXPECT_FALSE(IsKeyColour(s.At(c.x, c.y))) << "corner " << c.x << "," << c.y;
    }
}

}  // namespace
