#include "support/win/JvBMPListBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/Form.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

class Host : public TForm {
 public:
  Host() { CreateHandle(L"TBmpListBoxTestHost", u"host", WS_OVERLAPPEDWINDOW, 0, nullptr, 0, 0, 400, 300); }
};

// A 32-bit top-down DIB to render into and probe.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w, h;
  Canvas(int width, int height, COLORREF fill) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bmp);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    const uint32_t v = bits[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// A 20x10 picture whose left half is red and right half blue.
HBITMAP TwoColumnBitmap() {
  Canvas c(20, 10, RGB(255, 0, 0));
  RECT right{10, 0, 20, 10};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(c.dc, &right, b);
  DeleteObject(b);
  SelectObject(c.dc, c.old);
  HBITMAP copy = static_cast<HBITMAP>(CopyImage(c.bmp, IMAGE_BITMAP, 0, 0, 0));
  c.old = SelectObject(c.dc, c.bmp);
  return copy;
}

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0),
                   kMagenta = RGB(255, 0, 255), kYellow = RGB(255, 255, 0);

// A list as the program makes them: its rows live with its owner (here every
// row reads "row"), and a fill sets their count.
bool CreateRows(TBmpListBox& list, HWND parent, int id, int x, int y, int width, int height, int itemHeight) {
  return list.CreateOwnerRows(parent, id, x, y, width, height, itemHeight, [](int) { return String(u"row"); });
}

struct ScrollModeGuard {
  explicit ScrollModeGuard(bool on) { TBmpListBox::SetHideScrollBars(on); }
  ~ScrollModeGuard() { TBmpListBox::SetHideScrollBars(false); }
};

TEST(BmpListBox, ArrowsOverHiddenScrollBars) {
  Host host;
  ScrollModeGuard mode(true);
  TBmpListBox list;
  ASSERT_TRUE(CreateRows(list, host.Handle(), 1, 0, 0, 200, 100, 20));
  RECT rc;
  GetClientRect(list.Handle(), &rc);
  ASSERT_EQ(rc.right, 200);
  EXPECT_EQ(GetWindowLongPtrW(list.Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  list.arrowcolor = kRed;
  list.arrowshadowcolor = kBlue;
  list.arrowtoppadding = 20;
  list.arrowbottompadding = 20;
  list.arrowrightpadding = 26;  // s = 4: base from x 174 to 188, apex 7 pixels off
  std::vector<UINT> states;
  list.OnDrawItem = [&](TBmpListBox&, HDC dc, int, const RECT& r, UINT state) {
    states.push_back(state);
    HBRUSH b = CreateSolidBrush(kGreen);
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  list.SetCount(10);

  auto render = [&] {
    auto c = std::make_unique<Canvas>(200, 100, kMagenta);
    SendMessageW(list.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c->dc), PRF_CLIENT | PRF_ERASEBKGND);
    return c;
  };
  struct Case { int top; bool up, down; };
  for (Case k : {Case{0, false, true}, Case{3, true, true}, Case{5, true, false}}) {
    list.SetTopIndex(k.top);
    auto c = render();
    EXPECT_EQ(c->At(181, 18), k.up ? kRed : kGreen) << "top " << k.top;
    EXPECT_EQ(c->At(181, 82), k.down ? kRed : kGreen) << "top " << k.top;
    EXPECT_EQ(c->At(100, 50), kGreen);
    if (k.up) {
      EXPECT_EQ(c->At(174, 20), kBlue);  // outline at the base's left end
    }
  }

  // The focus state never reaches the item painter.
  SetFocus(list.Handle());
  list.SetItemIndex(6);
  states.clear();
  render();
  ASSERT_FALSE(states.empty());
  for (UINT s : states) EXPECT_EQ(s & ODS_FOCUS, 0u);
}

TEST(BmpListBox, PictureTiledOrStretched) {
  Host host;
  TBmpListBox list;
  ASSERT_TRUE(CreateRows(list, host.Handle(), 1, 0, 0, 200, 100, 20));
  RECT rc;
  GetClientRect(list.Handle(), &rc);
  HBITMAP pic = TwoColumnBitmap();
  list.SetBackground(pic);
  DeleteObject(pic);  // the list keeps its own copy
  EXPECT_FALSE(list.DoubleBuffered());
  list.SetCount(1);  // a row that paints nothing over the picture
  list.OnDrawItem = [](TBmpListBox&, HDC, int, const RECT&, UINT) {};

  auto render = [&] {
    auto c = std::make_unique<Canvas>(rc.right, rc.bottom, kMagenta);
    SendMessageW(list.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c->dc), PRF_CLIENT | PRF_ERASEBKGND);
    return c;
  };
  list.SetFillmode(TBackgroundFillmode::bfm_Tile);
  auto c = render();
  for (int y : {5, 60})  // inside the item row and below it
    for (int x : {0, 9, 10, 19, 20, 35, 100, 115})
      EXPECT_EQ(c->At(x, y), x % 20 < 10 ? kRed : kBlue) << x << "," << y;

  list.SetFillmode(TBackgroundFillmode::bfm_Stretch);
  c = render();
  for (int y : {5, 60}) {
    EXPECT_EQ(c->At(5, y), kRed);
    EXPECT_EQ(c->At(rc.right / 4, y), kRed);
    EXPECT_EQ(c->At(rc.right * 3 / 4, y), kBlue);
    EXPECT_EQ(c->At(rc.right - 5, y), kBlue);
  }

  list.SetBackground(nullptr);
  EXPECT_TRUE(list.DoubleBuffered());
  list.forcenodoublebuffer = true;
  list.SetBackground(nullptr);
  EXPECT_FALSE(list.DoubleBuffered());
}

TEST(BmpListBox, EraseWithoutPictureClearsBelowTheItems) {
  Host host;
  TBmpListBox list;
  ASSERT_TRUE(CreateRows(list, host.Handle(), 1, 0, 0, 200, 100, 20));
  list.SetColor(kYellow);
  list.SetCount(2);
  {
    // Let the one full erase of the program happen first, wherever it falls.
    Canvas warm(200, 100, kMagenta);
    SendMessageW(list.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(warm.dc), 0);
  }
  Canvas c(200, 100, kMagenta);
  SendMessageW(list.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(c.dc), 0);
  EXPECT_EQ(c.At(10, 10), kMagenta);  // rows are left to the items
  EXPECT_EQ(c.At(10, 39), kMagenta);
  EXPECT_EQ(c.At(10, 40), kYellow);   // nothing paints below the last row
  EXPECT_EQ(c.At(150, 90), kYellow);
}

TEST(BmpListBox, WheelWithoutScrollBarsMovesTopItem) {
  Host host;
  ScrollModeGuard mode(true);
  TBmpListBox list;
  ASSERT_TRUE(CreateRows(list, host.Handle(), 1, 0, 0, 200, 100, 20));
  list.SetCount(50);
  EXPECT_EQ(GetWindowLongPtrW(list.Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  UINT lines = 0;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 1;
  ASSERT_TRUE(lines > 0 && lines < 20);
  list.SetTopIndex(20);
  SendMessageW(list.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(list.TopIndex(), 20 + static_cast<int>(lines));
  SendMessageW(list.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(list.TopIndex(), 20);
  list.SetTopIndex(1);
  SendMessageW(list.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(list.TopIndex(), 0);
}

// A list whose rows live with its owner: their count is set in one go, their
// texts are read as from any list, and a letter selects as in a list of texts.
TEST(BmpListBox, OwnerRowsAnswerAsAListOfTexts) {
  Host host;
  std::vector<String> rows{u"alpha", u"Beta", u"bravo", u"", u"charlie"};
  TBmpListBox list;
  ASSERT_TRUE(list.CreateOwnerRows(host.Handle(), 1, 0, 0, 200, 100, 20, [&](int i) { return rows[i]; }));
  EXPECT_TRUE(GetWindowLongPtrW(list.Handle(), GWL_STYLE) & LBS_HASSTRINGS);
  list.SetCount(5);
  ASSERT_EQ(list.Count(), 5);
  auto text = [&](int i) {
    wchar_t buf[32] = {};
    const LRESULT len = SendMessageW(list.Handle(), LB_GETTEXTLEN, i, 0);
    const LRESULT got = SendMessageW(list.Handle(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(len, got) << i;
    return got == LB_ERR ? String(u"<error>") : FromW(buf);
  };
  EXPECT_EQ(text(1), u"Beta");
  EXPECT_EQ(text(3), u"");
  EXPECT_EQ(text(5), u"<error>");
  EXPECT_EQ(list.Item(4), u"charlie");
  // The owner changes a row: the list tells the new text.
  rows[1] = u"bee";
  EXPECT_EQ(text(1), u"bee");

  struct Case { wchar_t key; int from, to; };
  for (const Case c : {Case{L'b', -1, 1}, Case{L'B', 1, 2}, Case{L'b', 2, 1}, Case{L'c', 0, 4}, Case{L'z', 2, 2}}) {
    list.SetItemIndex(c.from);
    if (c.from < 0) SendMessageW(list.Handle(), LB_SETCARETINDEX, 0, 0);
    SendMessageW(list.Handle(), WM_CHAR, c.key, 1);
    EXPECT_EQ(list.ItemIndex(), c.to) << static_cast<char>(c.key) << " from " << c.from;
  }

  // A shorter count keeps the first rows; none clears the list.
  list.SetCount(2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(text(2), u"<error>");
  list.SetCount(0);
  EXPECT_EQ(list.Count(), 0);
}

// A list painted through its kept off-screen picture shows on screen what a
// list painting straight on the screen shows, through partial paints, its
// own scrolling and selection moves. The rows paint their whole width only
// once or when selected, so whatever the buffer holds beside them later shows too.
TEST(BmpListBox, BufferedScreenMatchesDirectPainting) {
  Host host;
  ShowWindow(host.Handle(), SW_SHOWNA);
  constexpr int kWidth = 160, kHeight = 100, kRow = 20;
  auto rowColor = [](int i, UINT state) {
    return (state & ODS_SELECTED) ? RGB(0, 0, 0) : RGB((i * 37) & 0xFF, 255 - ((i * 53) & 0xFF), 40 + i);
  };
  TBmpListBox direct, buffered;
  direct.forcenodoublebuffer = true;
  ASSERT_TRUE(CreateRows(direct, host.Handle(), 1, 0, 0, kWidth, kHeight, kRow));
  ASSERT_TRUE(CreateRows(buffered, host.Handle(), 2, kWidth + 10, 0, kWidth, kHeight, kRow));
  direct.SetBackground(nullptr);
  ASSERT_FALSE(direct.DoubleBuffered());
  ASSERT_TRUE(buffered.DoubleBuffered());
  std::vector<bool> seen[2] = {std::vector<bool>(30), std::vector<bool>(30)};
  for (TBmpListBox* list : {&direct, &buffered}) {
    list->SetColor(kYellow);
    list->OnDrawItem = [&, &seen = seen[list == &buffered]](TBmpListBox&, HDC dc, int i, const RECT& r,
                                                             UINT state) {
      // A row paints all its width the first time and while selected, else
      // its left part only.
      RECT part = r;
      if (seen[i] && !(state & ODS_SELECTED)) part.right = r.left + (r.right - r.left) * 3 / 5;
      seen[i] = true;
      HBRUSH b = CreateSolidBrush(rowColor(i, state));
      FillRect(dc, &part, b);
      DeleteObject(b);
    };
    list->SetCount(30);
  }
  {
    // The one full erase of the program would fall on one list only.
    Canvas warm(kWidth, kHeight, kMagenta);
    SendMessageW(direct.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(warm.dc), 0);
  }
  auto screen = [&](TBmpListBox& list) {
    UpdateWindow(list.Handle());
    auto c = std::make_unique<Canvas>(kWidth, kHeight, kMagenta);
    HDC dc = GetDC(list.Handle());
    BitBlt(c->dc, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    ReleaseDC(list.Handle(), dc);
    return c;
  };
  auto invalidateRow = [&](TBmpListBox& list, int i) {
    RECT r{};
    SendMessageW(list.Handle(), LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    InvalidateRect(list.Handle(), &r, FALSE);
  };
  struct Step {
    const char* what;
    std::function<void(TBmpListBox&)> run;
  };
  const std::vector<Step> steps{
      {"first paint", [](TBmpListBox&) {}},
      {"selection drawn outside a paint", [](TBmpListBox& l) { l.SetItemIndex(2); }},
      {"selection moved", [](TBmpListBox& l) { l.SetItemIndex(3); }},
      {"rows painted under the old selection", [&](TBmpListBox& l) { invalidateRow(l, 2); invalidateRow(l, 3); }},
      {"scrolled down", [](TBmpListBox& l) { l.SetTopIndex(4); }},
      {"selection moved, then scrolled up", [](TBmpListBox& l) { l.SetItemIndex(6); l.SetTopIndex(1); }},
      {"two rows painted", [&](TBmpListBox& l) { invalidateRow(l, 1); invalidateRow(l, 5); }},
      {"fewer rows", [](TBmpListBox& l) { l.SetCount(3); }},
      {"resized", [](TBmpListBox& l) {
         SetWindowPos(l.Handle(), nullptr, 0, 0, kWidth, kHeight - 10, SWP_NOMOVE | SWP_NOZORDER); }},
  };
  for (const Step& step : steps) {
    step.run(direct);
    step.run(buffered);
    auto want = screen(direct);
    auto got = screen(buffered);
    int differ = 0;
    for (int y = 0; y < kHeight; y += 3)
      for (int x = 0; x < kWidth; x += 7) differ += want->At(x, y) != got->At(x, y);
    EXPECT_EQ(differ, 0) << step.what;
  }
  // The rows did paint: the first row shows its own colour, not the list's.
  auto last = screen(buffered);
  EXPECT_EQ(last->At(10, 5), rowColor(0, 0));
}

}  // namespace
