// The internal browser in the real program on a system without a page engine
// (Wine runs without its HTML engine here): a keyword that opens a page and
// Alt+Enter on a typed line tell the user that the internal browser is not
// available, fail, leave the history alone, and the program keeps working.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

const wchar_t kUnavailable[] = L"The internal browser is not available.";

// The toast over the title line, once it shows text.
std::wstring WaitForToast(HWND main) {
  std::wstring text;
  WaitUntil(
      [&] {
        for (HWND c = ::FindWindowExW(main, nullptr, L"TQxInfoPanel", nullptr); c;
             c = ::FindWindowExW(main, c, L"TQxInfoPanel", nullptr))
          if (::IsWindowVisible(c) && !(text = WindowText(c)).empty()) return true;
        return false;
      },
      5000);
  return text;
}

// Waits until no toast shows, so that the next one is the next request's.
void WaitToastGone(HWND main) {
  WaitUntil(
      [&] {
        for (HWND c = ::FindWindowExW(main, nullptr, L"TQxInfoPanel", nullptr); c;
             c = ::FindWindowExW(main, c, L"TQxInfoPanel", nullptr))
          if (::IsWindowVisible(c)) return false;
        return true;
      },
      8000);
}

// Replaces the input line's text with text typed from the keyboard.
bool TypeLine(HWND edit, const std::wstring& text) {
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, WM_CLEAR, 0, 0);
  return TypeText(edit, text);
}

std::string HistorySection(const std::string& ini) {
  const size_t at = ini.find("[History]\r\n");
  if (at == std::string::npos) return {};
  return ini.substr(at, ini.find("\r\n[", at + 1) - at);
}

}  // namespace

TEST(BrowserE2e, BrowserRequestsWithoutEngineAreReportedAndLeaveNoHistory) {
  ASSERT_TRUE(fs::exists(RecorderExe()));
  LauncherProcess p(SettingsText()
                        .Keyword("page", "https://example.org/$B$")
                        .Keyword("pagewin", "https://example.org/$BNEWWIN$")
                        .Keyword("kw", RecorderCommand(), "$P$")
                        .Shown());
  const fs::path out = RecorderReport(p);
  HWND main = nullptr;
  {
    const RecorderOutput recording(p);
    main = StartAndWait(p);
  }
  ASSERT_NE(main, nullptr) << p.StartError();
  HWND edit = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));

  // A keyword whose command opens its page in the internal browser.
  ASSERT_TRUE(TypeLine(edit, L"page"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_EQ(Utf8(WaitForToast(main)), Utf8(kUnavailable));
  SaveScreenshot("browser_keyword_unavailable");
  WaitToastGone(main);

  // A stand-alone browser window needs an engine too: no window, and the user is told.
  ASSERT_TRUE(TypeLine(edit, L"pagewin"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_EQ(Utf8(WaitForToast(main)), Utf8(kUnavailable));
  EXPECT_EQ(::FindWindowW(L"TBrowserForm", nullptr), nullptr);
  SaveScreenshot("browser_window_unavailable");
  WaitToastGone(main);

  // Alt+Enter on a typed web address, and on a line that is none: both are
  // asked of the internal browser.
  for (const wchar_t* line : {L"www.example.com", L"notepad"}) {
    ASSERT_TRUE(TypeLine(edit, line));
    ASSERT_TRUE(PressKey(VK_RETURN, kAlt));
    EXPECT_EQ(Utf8(WaitForToast(main)), Utf8(kUnavailable)) << Utf8(line);
    WaitToastGone(main);
  }
  SaveScreenshot("browser_altenter_unavailable");

  // F2 shows the browser, which has no page to show.
  ASSERT_TRUE(TypeLine(edit, L""));
  ASSERT_TRUE(PressKey(VK_F2));
  EXPECT_EQ(Utf8(WaitForToast(main)), "Toggle browser: No page loaded");
  SaveScreenshot("browser_toggle_no_page");
  WaitToastGone(main);

  // The program keeps answering: the next keyword runs and is recorded.
  ASSERT_TRUE(TypeLine(edit, L"kw one"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  std::string report;
  EXPECT_TRUE(WaitUntil([&] { return (report = ReadAll(out)).find("end\n") != std::string::npos; }))
      << report;
  EXPECT_NE(report.find("arg=one\n"), std::string::npos) << report;
  std::string history;
  EXPECT_TRUE(WaitUntil([&] {
    history = HistorySection(ReadAll(p.Folder() / L"quorelix.ini"));
    return history.find("=kw one") != std::string::npos;
  })) << history;
  EXPECT_EQ(history.find("page"), std::string::npos) << history;  // nor "pagewin"
  EXPECT_EQ(history.find("example"), std::string::npos) << history;
  EXPECT_EQ(history.find("notepad"), std::string::npos) << history;
  EXPECT_TRUE(p.Running());
}

// A start page that cannot open is not recorded as shown: each F1 asks for it
// again and each time the user hears why nothing shows.
TEST(BrowserE2e, F1WithAStartPageThatCannotOpenTellsTheUserEachTime) {
  LauncherProcess p(SettingsText().Shown().Set("startf1", 1).Set("startpage", "https://example.org/"));
  const TypingTarget t = StartAndFindLine(p);
  ASSERT_NE(t.edit, nullptr);
  HWND main = t.main, edit = t.edit;
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
  ASSERT_TRUE(FocusWindow(edit));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(PressKey(VK_F1));
    EXPECT_EQ(Utf8(WaitForToast(main)), Utf8(kUnavailable));
    if (i == 1) SaveScreenshot("browser_startpage_unavailable_again");
    WaitToastGone(main);
  }
}
