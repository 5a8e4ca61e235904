// Pages behind tabs: one page shows, hidden tabs keep their pages, controls on
// a page reach their objects, nested page controls work alike.
#include "ControlHost.h"
#include "ui/Button.h"
#include "ui/PageControl.h"

using namespace qx;
using namespace qx::test;

namespace {

class PageControlTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(pages.Create(Parent(), 50, 0, 0, 500, 300));
    for (const char16_t* c : {u"Keywords", u"Settings", u"About", u"Import/Export words"})
      ASSERT_NE(pages.AddPage(c), nullptr);
  }
  // Lists the pages that are shown. IsWindowVisible is false as long as a parent window is hidden,
  // so the page's own WS_VISIBLE style also counts; without it a hidden host would make each page
  // look hidden.
  std::vector<int> Shown() const {
    std::vector<int> v;
    for (int i = 0; i < pages.PageCount(); ++i)
      if (::IsWindowVisible(pages.Page(i).Handle()) || (::GetWindowLongW(pages.Page(i).Handle(), GWL_STYLE) & WS_VISIBLE))
        v.push_back(i);
    return v;
  }
  // Takes the position of a tab in the strip, not a page index. The two differ once an earlier tab
  // is hidden. The click goes to the middle of the tab's rectangle as the control reports it.
  void ClickTab(int tab) {
    RECT r{};
    ASSERT_TRUE(::SendMessageW(pages.Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r)));
    Click(pages.Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  TPageControl pages;
};

}  // namespace

TEST_F(PageControlTest, FirstPageShowsAndFillsTheDisplayArea) {
  EXPECT_EQ(pages.ActivePageIndex(), 0);
  EXPECT_EQ(Shown(), std::vector<int>{0});
  EXPECT_EQ(::SendMessageW(pages.Handle(), TCM_GETITEMCOUNT, 0, 0), 4);
  RECT display;
  ::GetClientRect(pages.Handle(), &display);
  ::SendMessageW(pages.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  // Page 2 is not the active one, so this also shows that hidden pages are laid out. GetWindowRect
  // gives screen coordinates, which are mapped to the control's client area before the comparison.
  RECT page;
  ::GetWindowRect(pages.Page(2).Handle(), &page);
  ::MapWindowPoints(nullptr, pages.Handle(), reinterpret_cast<POINT*>(&page), 2);
  EXPECT_TRUE(::EqualRect(&page, &display));
  pages.SetBounds(0, 0, 300, 200);  // pages follow the control's size
  ::GetClientRect(pages.Handle(), &display);
  ::SendMessageW(pages.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  ::GetWindowRect(pages.Page(2).Handle(), &page);
  EXPECT_EQ(page.right - page.left, display.right - display.left);
}

TEST_F(PageControlTest, PageAreaGrowsByTheGivenPixelsOnEachSide) {
  auto pageRect = [&] {
    RECT page;
    ::GetWindowRect(pages.Page(0).Handle(), &page);
    ::MapWindowPoints(nullptr, pages.Handle(), reinterpret_cast<POINT*>(&page), 2);
    return page;
  };
  // Taken before any growth is set, as the measure for both the grown and the restored area.
  const RECT system = pageRect();
  // With TRUE, TCM_ADJUSTRECT works the other way round: from a display area it gives the window
  // rectangle that surrounds it.
  RECT systemWindow = system;
  ::SendMessageW(pages.Handle(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&systemWindow));

  pages.SetPageAreaGrowth(3);
  // Growth counts per side: with 3 the left and top move out by 3 and the right and bottom too, so
  // the area becomes 6 pixels wider and 6 higher.
  RECT grown = system;
  ::InflateRect(&grown, 3, 3);
  const RECT page = pageRect();
  EXPECT_TRUE(::EqualRect(&page, &grown));
  // The window rectangle that holds the grown area is the system's for its own.
  RECT window = grown;
  ::SendMessageW(pages.Handle(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&window));
  EXPECT_TRUE(::EqualRect(&window, &systemWindow));

  pages.SetPageAreaGrowth(0);
  const RECT back = pageRect();
  EXPECT_TRUE(::EqualRect(&back, &system));
}

TEST_F(PageControlTest, ClickingATabShowsItsPageAndReportsTheChange) {
  int changes = 0, shows = 0;
  pages.OnChange = [&] { ++changes; };
  // The two handlers differ: OnChange reports the user's change of tab, OnShow reports that this
  // page appears, whoever caused it.
  pages.Page(2).OnShow = [&] { ++shows; };
  ClickTab(2);
  EXPECT_EQ(pages.ActivePageIndex(), 2);
  EXPECT_EQ(Shown(), std::vector<int>{2});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(shows, 1);
  pages.SetActivePageIndex(0);  // in code: no change call
  // Page 2 was hidden by the line before, so showing it again raises shows from 1 to 2, while
  // changes stays at 1.
  pages.SetActivePageIndex(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(shows, 2);
  // An index of -1 means no page: ActivePage is then null, no page shows and no tab is selected.
  pages.SetActivePageIndex(-1);
  EXPECT_EQ(pages.ActivePage(), nullptr);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(::SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0), -1);
}

TEST_F(PageControlTest, HiddenTabsMapTabsToTheRightPages) {
  // The tab goes but the page stays. The strip now holds pages 0, 2 and 3 at tab positions 0, 1
  // and 2, so page 3 is found at tab 2 and page 1 at none.
  pages.SetTabVisible(1, false);
  EXPECT_EQ(::SendMessageW(pages.Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(pages.TabIndexOfPage(1), -1);
  EXPECT_EQ(pages.TabIndexOfPage(3), 2);
  ClickTab(1);  // the second tab now is "About"
  EXPECT_EQ(pages.ActivePageIndex(), 2);
  // A page without a tab can still be shown; no tab is then selected.
  pages.SetActivePageIndex(1);
  EXPECT_EQ(Shown(), std::vector<int>{1});
  EXPECT_EQ(::SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0), -1);
  // Page 1 is still the active page, so its returning tab has to be selected at once, at position
  // 1 between pages 0 and 2.
  pages.SetTabVisible(1, true);
  EXPECT_EQ(::SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(PageControlTest, ControlsOnPagesAndNestedPagesReachTheirObjects) {
  // A button sends its click to its parent window, here the page and not the host, so the page has
  // to pass it on to the TButton object.
  TButton onPage;
  ASSERT_TRUE(onPage.Create(pages.Page(1).Handle(), 1, 5, 5, 80, 25));
  int clicks = 0;
  onPage.OnClick = [&] { ++clicks; };
  Click(onPage.Handle(), 3, 3);
  EXPECT_EQ(clicks, 1);

  TPageControl inner;
  // The inner control is a child of a page of the outer one, so its tab notifications pass through
  // that page. They must end at inner and leave the outer index at 0.
  ASSERT_TRUE(inner.Create(pages.Page(1).Handle(), 2, 0, 30, 400, 200));
  inner.AddPage(u"General");
  inner.AddPage(u"Indexing && cache");
  int innerChanges = 0;
  inner.OnChange = [&] { ++innerChanges; };
  RECT r{};
  ::SendMessageW(inner.Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  Click(inner.Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(inner.ActivePageIndex(), 1);
  EXPECT_EQ(innerChanges, 1);
  EXPECT_EQ(pages.ActivePageIndex(), 0);  // the outer control is not told
}

TEST_F(PageControlTest, PagesGiveTheirControlsTheFont) {
  HFONT f = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The font is set before the button exists, so the button has to take it from its page when it
  // is created.
  pages.SetFont(f);
  TButton b;
  ASSERT_TRUE(b.Create(pages.Page(0).Handle(), 1, 0, 0, 50, 20));
  EXPECT_EQ(b.Font(), f);
}

TEST_F(PageControlTest, OwnerDrawnTabsAreDrawnByTheHandler) {
  std::vector<std::pair<int, bool>> drawn;
  pages.OnDrawTab = [&](HDC, const RECT&, int page, bool active) { drawn.push_back({page, active}); };
  pages.SetTabVisible(3, false);
  pages.SetOwnerDraw(true);
  ::ShowWindow(Parent(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(Parent());
  ::UpdateWindow(pages.Handle());
  // Windows may paint a tab more than once and in any order. Sorting and dropping duplicates
  // leaves which pages were drawn and with which active flag. The handler gets page indexes; page
  // 3 is missing because its tab is hidden.
  std::sort(drawn.begin(), drawn.end());
  drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, false}}));
}
