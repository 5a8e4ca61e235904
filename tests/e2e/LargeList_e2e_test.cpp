// A launcher with a large keyword list and the look and indexing a first-start
// wizard sets up, started several times and left alone: it stays up while its
// threads build the keywords, warm the icons and scan the index and end, ends
// when asked, and writes every keyword back. Once with a very large list, and
// once with Wine's heap checking on, which fills freed memory and checks each
// block that is freed, so that a use of freed memory by any thread crashes at
// once instead of now and then (it makes every free slow: a smaller list).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {


std::string Number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", i);
  return buf;
}

std::string LargeListSettings(int keywords) {
  SettingsText s;
  for (int i = 0; i < keywords; ++i)
    s.Keyword("kw" + Number(i) + ",alias" + Number(i),
              "C:\\Program Files\\Tools " + Number(i) + "\\tool.exe --option \"$P$\"")
        .Set("comment", "keyword number " + Number(i))
        .Set("group", "large");
  // What the wizard writes for the default skin: list icons and titles, the
  // word's icon, the list while typing, and the index refreshed whenever the
  // launcher is activated.
  s.Section("Setup")
      .Set("version", 20404)
      .StaysShown()
      .Set("autoindex", 3)
      .Set("listicons", 1)
      .Set("listtitles", 1)
      .Set("showwordicon", 1)
      .Set("autodropdown", 1)
      .Set("autoshowhint", 1)
      .Set("comboheaders", 1)
      .Set("skinname", "skins\\scale_dark.skn");
  return s;
}

// Every keyword once, in order.
std::string MissingKeyword(const std::string& text, int keywords) {
  size_t at = 0;
  for (int i = 0; i < keywords; ++i) {
    at = text.find("keywords=kw" + Number(i) + ",alias" + Number(i) + "\r\n", at);
    if (at == std::string::npos) return "kw" + Number(i);
  }
  return {};
}

// Sets an environment variable of this process, and so of the programs it
// starts, while it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[512];
    const DWORD n = ::GetEnvironmentVariableW(name, old, 512);
    had_ = n > 0 && n < 512;
    if (had_) old_ = old;
    ::SetEnvironmentVariableW(name, value);
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// Starts the launcher starts times, leaves it alone, ends it with "-exit" and
// checks the file it wrote.
void StartLeaveAloneAndEnd(int keywords, int starts, const wchar_t* wineDebug, const char* screenshot) {
  LauncherProcess p(LargeListSettings(keywords), LaunchOptions{L"quorelix64.exe", true});
  const auto ini = p.Folder() / L"quorelix.ini";
  ScopedEnvironment debug(L"WINEDEBUG", wineDebug);
  for (int start = 0; start < starts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    HWND main = StartAndWait(p, L"", 60000);
    ASSERT_NE(main, nullptr) << "no launcher window " << p.StartError();
    for (int i = 0; i < 60 && p.Running(); ++i) ::Sleep(100);
    ASSERT_TRUE(p.Running()) << "the launcher ended by itself with code " << p.ExitCode();
    EXPECT_EQ(FindProcessWindow(p.ProcessId(), nullptr, L"Program Error"), nullptr) << "the launcher crashed";
    if (start == 0) SaveScreenshot(screenshot);
    EXPECT_EQ(p.RunSecond(L"-exit", 60000), 0);
    ASSERT_TRUE(p.WaitForExit(60000)) << "the launcher did not end on -exit";
    EXPECT_EQ(p.ExitCode(), 0u);
    ASSERT_EQ(MissingKeyword(ReadAll(ini), keywords), "") << "a keyword was lost on the way out";
  }
}

}  // namespace

TEST(LargeListE2e, StaysUpWithAHundredThousandKeywordsAndEndsWithAllOfThem) {
  StartLeaveAloneAndEnd(100000, 3, L"-all", "large_keyword_list");
}

TEST(LargeListE2e, NoThreadUsesFreedMemoryUnderHeapChecks) {
  StartLeaveAloneAndEnd(1000, 2, L"-all,warn+heap", "keyword_list_heap_checks");
}
