// Pinning in the real launcher: rows pinned with the keyboard from the list
// and from the input line, moved, unpinned, and kept across a restart in the
// settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// The lines of one section of an ini text, without the header.
std::string Section(const std::string& ini, const std::string& name) {
  const size_t start = ini.find("[" + name + "]");
  if (start == std::string::npos) return {};
  const size_t body = ini.find('\n', start);
  if (body == std::string::npos) return {};
  const size_t end = ini.find("\n[", body);
  return ini.substr(body + 1, end == std::string::npos ? std::string::npos : end - body);
}

class PinnedE2e : public LauncherTest {
 protected:
  void SetUp() override {
    SettingsText ini;
    for (const char* name : {"paint", "player", "notes"}) ini.Keyword(name, "c:\\" + std::string(name) + ".exe");
    ini.Section("History").Set("H0", "weather today").Set("H1", "notes shopping").Shown();
    Make(ini);
    Launch();
  }

  void Launch() {
    StartTyping();
    ASSERT_GT(Rows().size(), 3u);
  }

  std::vector<std::wstring> Rows() { return ListRows(p_->ProcessId()); }
  int Selected() { return SelectedRow(p_->ProcessId()); }
  // Down from the line enters the list at its first row; each further Down moves one row.
  void SelectListRow(int row) {
    ASSERT_TRUE(PressKey(VK_DOWN));
    ASSERT_TRUE(WaitUntil([&] { return Selected() >= 0; }, 3000));
    while (Selected() < row) {
      const int was = Selected();
      ASSERT_TRUE(PressKey(VK_DOWN));
      ASSERT_TRUE(WaitUntil([&] { return Selected() > was; }, 3000)) << "row " << was;
    }
    ASSERT_EQ(Selected(), row);
  }
  int RowOf(const std::wstring& text) {
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) return static_cast<int>(i);
    return -1;
  }

  // Under Wine without a window manager, the list's window is unmapped and
  // mapped again when it grows for a new pinned row, and the X server takes
  // the keyboard focus with it; the launcher, activated again, lists afresh,
  // so the row is entered again from the line.
  void ReselectFromLine(int row) {
    ASSERT_TRUE(FocusWindow(edit_));
    ASSERT_TRUE(WaitIdle(main_));
    SelectListRow(row);
  }
};

TEST_F(PinnedE2e, RowPinnedFromTheListIsSavedAndPinnedAgainAfterARestart) {
  const auto before = Rows();
  ASSERT_EQ(before[0], L"===== History =====") << RowsText(before);
  const int row = RowOf(L"notes shopping");
  ASSERT_GT(row, 0) << RowsText(before);

  SelectListRow(row);
  ASSERT_TRUE(PressKey('P', kCtrl));
  // The empty line lists the pinned section first, with the new row selected.
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() > 2 && rows[0] == L"===== Pinned =====" && rows[1] == L"notes shopping";
  }, 5000)) << RowsText(Rows());
  EXPECT_TRUE(WaitUntil([&] { return Selected() == 1; }, 3000)) << Selected();
  SaveScreenshot("pinned-row-from-list");

  ASSERT_EQ(p_->RunSecond(L"-exit"), 0);
  ASSERT_TRUE(p_->WaitForExit(10000));
  const std::string saved = Section(ReadAll(p_->Folder() / L"quorelix.ini"), "Pinned");
  EXPECT_NE(saved.find("P0=notes shopping"), std::string::npos) << saved;

  Launch();
  const auto after = Rows();
  ASSERT_GT(after.size(), 2u);
  EXPECT_EQ(after[0], L"===== Pinned =====") << RowsText(after);
  EXPECT_EQ(after[1], L"notes shopping") << RowsText(after);
  SaveScreenshot("pinned-row-after-restart");
}

TEST_F(PinnedE2e, InputLinePinsWithCtrlPThenTheListMovesAndUnpinsIt) {
  // Ctrl+P on the input line pins the completed keyword.
  ASSERT_TRUE(TypeText(edit_, L"pai"));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(edit_) == L"paint"; }, 3000)) << Utf8(WindowText(edit_));
  ASSERT_TRUE(PressKey('P', kCtrl));
  // The line itself is left as it was: Ctrl+P types nothing.
  EXPECT_EQ(WindowText(edit_), L"paint");
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return Rows().size() > 1 && Rows()[1] == L"paint"; }, 5000)) << RowsText(Rows());

  // A second pinned row, from the list, goes below the first.
  const int notes = RowOf(L"notes shopping");
  ASSERT_GT(notes, 2) << RowsText(Rows());
  SelectListRow(notes);
  ASSERT_TRUE(PressKey('P', kCtrl));
  ASSERT_TRUE(WaitUntil([&] { return RowOf(L"notes shopping") == 2 && Selected() == 2; }, 5000))
      << RowsText(Rows()) << " selected " << Selected();

  // Ctrl+Up moves it above "paint" and keeps it selected.
  ReselectFromLine(2);
  ASSERT_TRUE(PressKey(VK_UP, kCtrl));
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() > 2 && rows[1] == L"notes shopping" && rows[2] == L"paint" && Selected() == 1;
  }, 5000)) << RowsText(Rows()) << " selected " << Selected();
  SaveScreenshot("pinned-row-moved-up");

  // Ctrl+P on a pinned row unpins it; the row left in its place is selected.
  ReselectFromLine(1);
  ASSERT_TRUE(PressKey('P', kCtrl));
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() > 2 && rows[0] == L"===== Pinned =====" && rows[1] == L"paint" && rows[2] != L"notes shopping" &&
           Selected() == 1;
  }, 5000)) << RowsText(Rows()) << " selected " << Selected();
}

}  // namespace
