#include "skin/win/IconsDraw_win.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <vector>

#include "common/WinTest.h"

#include "skin/win/DesignDraw_win.h"
#include "ui/WinText.h"

namespace qx {
namespace {

SIZE IconSize(HICON icon) {
  ICONINFO ii{};
  if (!GetIconInfo(icon, &ii)) return {0, 0};
  BITMAP bm{};
  GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return {bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
}

String ThisProgram() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return FromW(buf);
}

String WindowsFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetWindowsDirectoryW(buf, MAX_PATH);
  return FromW(buf);
}

TEST(IconsDraw, PathIconsBySize) {
  String type;
  for (const String& path : {ThisProgram(), WindowsFolder()}) {
    SCOPED_TRACE(ToUtf8(path));
    UniqueIcon small = GetPathIcon(path, 0, type, kIconSizeSmall);
    ASSERT_TRUE(small);
    EXPECT_FALSE(type.empty());
    EXPECT_EQ(IconSize(small.get()).cx, GetSystemMetrics(SM_CXSMICON));
    UniqueIcon tiny = GetPathIcon(path, 0, type, kIconSizeTiny);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(IconSize(tiny.get()).cx, 13);
    UniqueIcon large = GetPathIcon(path, 0, type, kIconSizeLarge);
    ASSERT_TRUE(large);
    EXPECT_EQ(IconSize(large.get()).cx, GetSystemMetrics(SM_CXICON));
  }
  // A missing file and a file without icon resources give nothing.
  EXPECT_FALSE(GetPathIcon(u"C:\\no\\such\\file.exe", 0, type, kIconSizeSmall));
  EXPECT_FALSE(GetPathIcon(ThisProgram(), 5, type, kIconSizeSmall));
}

TEST(IconsDraw, RequestsForWindowsAndMarkers) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QxIconsDrawTest";
  wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"QxIconsDrawTest", L"t", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                         wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  TIconRequest r;
  r.kind = TIconKind::Window;
  r.window = reinterpret_cast<WindowHandle>(w);
  r.size = kIconSizeLarge;
  // No WM_SETICON: the class icon answers, as a copy the caller owns.
  UniqueIcon icon = LoadRequestedIcon(r);
  EXPECT_TRUE(icon);
  DestroyWindow(w);

  r = {};
  r.kind = TIconKind::Path;
  r.path = kWebTypeMarker;
  String type;
  UniqueIcon web = GetPathIcon(kWebTypeMarker, 0, type, kIconSizeSmall);
  EXPECT_TRUE(web);
  EXPECT_FALSE(LoadRequestedIcon(TIconRequest{}));
}

TEST(IconsDraw, VisibleWindowsAbove) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  // Children count as visible only under a visible parent.
  HWND parent =
      CreateWindowW(L"STATIC", L"p", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, inst, nullptr);
  ASSERT_NE(parent, nullptr);
  auto child = [&](bool visible) {
    return CreateWindowW(L"STATIC", L"", WS_CHILD | (visible ? WS_VISIBLE : 0), 0, 0, 50, 50, parent, nullptr,
                         inst, nullptr);
  };
  HWND element = child(true);
  HWND hidden = child(false);
  EXPECT_EQ(CountVisibleWindowsAbove(element), 0);
  EXPECT_TRUE(CustomElementHasFocus(element));
  // A hidden sibling in front does not count; a visible one does.
  SetWindowPos(hidden, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(CountVisibleWindowsAbove(element), 0);
  HWND front = child(true);
  SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(CountVisibleWindowsAbove(element), 1);
  EXPECT_FALSE(CustomElementHasFocus(element));
  EXPECT_EQ(CountVisibleWindowsAbove(hidden), -1);
  EXPECT_EQ(CountVisibleWindowsAbove(nullptr), -1);
  DestroyWindow(parent);
}

using Dib = qxtest::MemoryBitmap;

TEST(DesignDraw, ArrowFrameFillAndTriangle) {
  TSettings s;
  s.fillcolor = RGB(10, 20, 30);
  s.outlinecolor = RGB(200, 0, 0);
  s.arrowcolor = RGB(0, 200, 0);
  Dib d(11, 26);
  PaintArrow(d.dc, 11, 26, false, s);
  EXPECT_EQ(d.At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(d.At(10, 25), RGB(200, 0, 0));
  EXPECT_EQ(d.At(5, 15), RGB(10, 20, 30));
  EXPECT_EQ(d.At(3, 3), RGB(0, 200, 0));  // the triangle's first corner
}

TEST(DesignDraw, CentredTilesPutOneCopyInTheMiddle) {
  Dib tile(4, 4);
  for (int i = 0; i < 16; ++i) tile.bits[i] = 0x000000FF;
  tile.bits[0] = 0x00FF0000;  // a red top-left marker
  SelectObject(tile.dc, tile.old);
  Dib area(10, 10);
  PaintTiledPicture(area.dc, 10, 10, tile.bmp, true);
  // Origin (10-4)/2 = 3 reduced to -1: copies start at -1, 3 and 7.
  EXPECT_EQ(area.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(area.At(7, 7), RGB(255, 0, 0));
  EXPECT_EQ(area.At(0, 0), RGB(0, 0, 255));
  PaintTiledPicture(area.dc, 10, 10, tile.bmp, false);
  EXPECT_EQ(area.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(area.At(4, 8), RGB(255, 0, 0));
  tile.old = SelectObject(tile.dc, tile.bmp);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The icon's pixels drawn on white, to compare two icons by what a user sees.
std::vector<uint32_t> IconPixels(HICON icon, int size) {
  qxtest::MemoryBitmap d(size, size);
  RECT r{0, 0, size, size};
  FillRect(d.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(d.dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  GdiFlush();
  return std::vector<uint32_t>(d.bits, d.bits + size * size);
}

// A program's rows show the program's own icon, not the plain document icon
// of its file type: by full path and found on the search path alike.
TEST(IconsDraw, ProgramsShowTheirOwnIcon) {
  const String program = WindowsFolder() + u"\\system32\\winemine.exe";
  ASSERT_NE(GetFileAttributesW(W(program)), INVALID_FILE_ATTRIBUTES);
  for (int size : {kIconSizeSmall, kIconSizeLarge}) {
    SCOPED_TRACE(size);
    const int px = GetSystemMetrics(size == kIconSizeSmall ? SM_CXSMICON : SM_CXICON);
    String type;
    UniqueIcon own = GetPathIcon(program, 0, type, size);
    ASSERT_TRUE(own);
    // What the shell gives for the file type alone, the blank page.
    SHFILEINFOW info{};
    ASSERT_TRUE(SHGetFileInfoW(L"x.exe", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                               SHGFI_ICON | SHGFI_USEFILEATTRIBUTES |
                                   (size == kIconSizeSmall ? SHGFI_SMALLICON : SHGFI_LARGEICON)));
    UniqueIcon typeIcon(info.hIcon);
    const auto blank = IconPixels(typeIcon.get(), px);
    EXPECT_NE(IconPixels(own.get(), px), blank);
    EXPECT_FALSE(type.empty());
    // A shell item of the program (index, file, folder) shows the same icon.
    TIconRequest item;
    item.kind = TIconKind::SystemImage;
    item.index = 0;
    item.path = program;
    item.size = size;
    UniqueIcon fromItem = LoadRequestedIcon(item);
    ASSERT_TRUE(fromItem);
    EXPECT_EQ(IconPixels(fromItem.get(), px), IconPixels(own.get(), px));
  }
}

}  // namespace
}  // namespace qx
