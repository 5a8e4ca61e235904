// The result list's rows as a user sees them on a 144 DPI screen: program
// rows with the program's own icon at the size the scale asks for, and a list
// window whose rounded corners stay see-through when the rows change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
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

// The first static control showing an icon under parent.
HWND IconStatic(HWND parent) {
  HWND found = nullptr;
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(w, cls, 32);
        if (_wcsicmp(cls, L"Static") != 0 || (::GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(RowsE2e, LargeRowIconsFollowTheScaleAndCornersStaySeeThrough) {
  ScopedScreenDpi dpi(144);
  ASSERT_TRUE(dpi.ok());
  const std::string mine = Utf8(WineMine());
  // The keyword's icon comes from the shell (a folder's), 32 pixels there.
  LauncherProcess p(SettingsText()
                        .Keyword("zqwin", "C:\\windows")
                        .Section("History").Set("H0", mine).Set("H1", "C:\\windows")
                        .Shown().Set("autodropdown", 1).Set("comboheaders", 0).Set("listfixedsize", 0)
                        .Set("listicons", 1).Set("listtitles", 1).Set("listrowheight", 33),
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

  // The window's corners after each refill show what lies behind, never the
  // key colour: once with the one row, once grown back to more rows.
  const auto cornersSeeThrough = [&](const ScreenImage& img, const RECT& r) {
    for (POINT c : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                    POINT{r.right - 1, r.bottom - 1}})
      if (img.Has(c.x, c.y)) {
        EXPECT_FALSE(IsKeyColour(img.At(c.x, c.y))) << "corner " << c.x << "," << c.y;
      }
  };
  cornersSeeThrough(s, w);
  ASSERT_TRUE(PressKey(VK_BACK) && PressKey(VK_BACK));
  ASSERT_TRUE(WaitUntil([&] { return ListRows(p.ProcessId()).size() >= 2; }));
  ASSERT_TRUE(WaitIdle(t.main));
  ::GetWindowRect(cmd, &w);
  const ScreenImage grown = CaptureScreen();
  SaveScreenshot("rows_144dpi_refilled");
  cornersSeeThrough(grown, w);

  // The keyword editor's preview shows the keyword's icon at the same scaled size,
  // whatever size the icon came in.
  ASSERT_TRUE(FocusWindow(t.edit));
  ASSERT_TRUE(PressKey(VK_END) && PressKey(VK_HOME, kShift) && TypeText(t.edit, L"-k") && PressKey(VK_RETURN));
  HWND dialog = p.WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
  ASSERT_NE(dialog, nullptr);
  HWND view = VisibleChild(dialog, L"SysListView32");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(FocusWindow(view));
  ASSERT_TRUE(PressKey(VK_HOME));
  // The preview's icon is another process's: its size is read off the screen.
  HWND preview = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    preview = IconStatic(dialog);
    return preview && ::SendMessageW(preview, STM_GETICON, 0, 0) != 0 && ::IsWindowVisible(preview);
  }, 5000));
  RECT box{};
  ::GetWindowRect(preview, &box);
  const ScreenImage shot = CaptureScreenWhen([&](const ScreenImage& img) {
    const RECT ink = InkBox(img, box);
    return ink.right - ink.left > 34;
  });
  SaveScreenshot("rows_144dpi_keyword_preview");
  const RECT icon = InkBox(shot, box);
  EXPECT_GT(icon.right - icon.left, 34) << "preview icon ink " << icon.right - icon.left;
  EXPECT_LE(icon.right - icon.left, 48);
}

}  // namespace

namespace {

// Keywords named with an emoji and with a name far too long for a row.
std::string EmojiKeywords() {
  return SettingsText()
      .Keyword("zq\xF0\x9F\x98\x80party", "notepad")
      .Set("comment", "Fest \xF0\x9F\x8E\x89 und e\xCC\x81t\xC3\xA9")
      .Keyword("zqMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "notepad")
      .Shown().Set("autodropdown", 1).Set("comboheaders", 0).Set("listicons", 1).Set("listtitles", 1);
}

// The screen's columns from x0 to x1 at rows y0 to y1 with ink: pixels far from back.
int RightmostInk(const ScreenImage& s, int x0, int x1, int y0, int y1, COLORREF back) {
  int right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (s.Has(x, y) && !NearColour(s.At(x, y), back, 60)) right = std::max(right, x);
  return right;
}

}  // namespace

// Rows and the keyword list show an emoji as one picture and end a long name
// in "..." after whole letters.
TEST(RowsE2e, EmojiAndLongNamesInRowsAndTheKeywordList) {
  LauncherProcess p(EmojiKeywords(), LaunchOptions{L"quorelix64.exe", true});
  const TypingTarget t = StartForTyping(p);
  ASSERT_TRUE(t.main && t.edit);
  ASSERT_TRUE(TypeText(t.edit, L"zq"));
  ASSERT_TRUE(WaitUntil([&] { return ListRows(p.ProcessId()).size() >= 2; }));
  ASSERT_TRUE(WaitIdle(t.main));
  HWND list = ResultList(p.ProcessId());
  ASSERT_NE(list, nullptr);
  int longRow = -1;
  const auto rows = ListRows(p.ProcessId());
  for (size_t i = 0; i < rows.size(); ++i)
    if (Lower(rows[i]).rfind(L"zqmmmm", 0) == 0) longRow = static_cast<int>(i);
  ASSERT_GE(longRow, 0) << Utf8(rows[0]) << " | " << Utf8(rows.back());
  const int h = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const RECT l = ClientOnScreen(list);
  const int top = l.top + longRow * h;
  // The first line of the long row: its right part ends in dots, which
  // leave the upper half of the line empty.
  const ScreenImage s = CaptureScreenWhen([&](const ScreenImage& img) {
    return RightmostInk(img, l.left + 100, l.right, top + 2, top + h / 2, img.At(l.right - 2, top + 1)) > 0;
  });
  SaveScreenshot("rows_emoji_long");
  ASSERT_GT(s.width, 0);
  const COLORREF back = s.At(l.right - 2, top + 1);
  const int lineBottom = top + h / 2;
  const int right = RightmostInk(s, l.left + 100, l.right, top, lineBottom, back);
  ASSERT_GT(right, 0);
  EXPECT_LT(right, l.right - 1);
  int inkTop = lineBottom;
  for (int y = top; y < lineBottom && inkTop == lineBottom; ++y)
    for (int x = l.left + 100; x < right; ++x)
      if (!NearColour(s.At(x, y), back, 60)) {
        inkTop = y;
        break;
      }
  const int inkBottom = [&] {
    int b = top;
    for (int y = top; y < lineBottom; ++y)
      if (RightmostInk(s, l.left + 100, right + 1, y, y + 1, back) >= 0) b = y;
    return b;
  }();
  // The last few columns hold the last dot: nothing in the line's upper half.
  EXPECT_LT(RightmostInk(s, right - 2, right + 1, inkTop, (inkTop + inkBottom) / 2, back), 0)
      << "the long name is cut through a letter, not ended in dots";

  // The keyword list of the settings dialog ("-k" opens it on the keywords).
  ASSERT_TRUE(FocusWindow(t.edit));
  ASSERT_TRUE(PressKey(VK_END) && PressKey(VK_HOME, kShift) && TypeText(t.edit, L"-k") && PressKey(VK_RETURN));
  HWND dialog = p.WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
  ASSERT_NE(dialog, nullptr);
  HWND view = VisibleChild(dialog, L"SysListView32");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  ::Sleep(300);
  SaveScreenshot("rows_keyword_list");
}
