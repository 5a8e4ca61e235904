// Input assist in the running launcher: Ctrl+Space in the real input line
// opens the suggestion popup, and keys in the popup choose one into the line
// or close it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

class InputAssistE2e : public LauncherTest {
 protected:
  void SetUp() override {
    const std::string rec = RecorderCommand();
    SettingsText ini;
    auto keyword = [&](const std::string& name, const std::string& args, const std::string& group) {
      ini.Keyword(name, "\"" + rec + "\" " + args);
      if (!group.empty()) ini.Set("group", group);
    };
    keyword("wiki", "wiki $P$", "web");
    keyword("wikidata", "wikidata $P$", "reference");
    keyword("calc", "calc", "tools");
    keyword("paint", "paint", "tools");
    ini.Section("History").Set("H0", "calc").Set("H1", "wiki cats").Set("H2", "https://example.com").Shown();
    recording_.emplace(Make(ini));
    out_ = recording_->File();
    StartTyping();
  }
  void TearDown() override {
    LauncherTest::TearDown();
    recording_.reset();
  }

  HWND Popup() { return FindProcessWindow(p_->ProcessId(), L"TAutocompletePopup", nullptr); }
  bool PopupShown() {
    HWND h = Popup();
    return h && ::IsWindowVisible(h);
  }
  HWND PopupList() { return ::FindWindowExW(Popup(), nullptr, L"ListBox", nullptr); }
  std::wstring Item(int i) {
    HWND list = PopupList();
    const LRESULT n = ::SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (n == LB_ERR) return {};
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
  }
  int ItemCount() { return static_cast<int>(::SendMessageW(PopupList(), LB_GETCOUNT, 0, 0)); }
  std::wstring Line() { return WindowText(edit_); }

  std::optional<RecorderOutput> recording_;
  fs::path out_;
};

TEST_F(InputAssistE2e, CtrlSpaceSuggestsKeywordsAndEnterTakesOneIntoTheLine) {
  ASSERT_TRUE(TypeText(edit_, L"wik"));
  ASSERT_TRUE(PressKey(VK_SPACE, kCtrl));
  ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, 5000));
  ASSERT_TRUE(WaitIdle(Popup()));
  // Typing completed the line to "wiki " with the completion selected: the
  // keywords holding the typed "wik" are offered, the one used before first.
  ASSERT_EQ(ItemCount(), 2) << Utf8(Item(0)) << " line: " << Utf8(Line());
  EXPECT_EQ(Item(0), L"wiki");
  EXPECT_EQ(Item(1), L"wikidata");
  // The popup sits under the input line.
  RECT line, popup;
  ::GetWindowRect(edit_, &line);
  ::GetWindowRect(Popup(), &popup);
  EXPECT_EQ(popup.left, line.left);
  EXPECT_EQ(popup.top, line.bottom);
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_DOWN));
  SaveScreenshot("input-assist-popup");

  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return Line() == L"wikidata "; }, 5000)) << Utf8(Line());
  EXPECT_FALSE(PopupShown());
  // The keyword waits for its parameter: nothing ran (a fixed time in which a
  // start would have written its report).
  ::Sleep(300);
  EXPECT_FALSE(fs::exists(out_));
  // Typing goes on in the line.
  ASSERT_TRUE(TypeText(edit_, L"x"));
  EXPECT_EQ(Line(), L"wikidata x");
}

TEST_F(InputAssistE2e, EscClosesThePopupAndTypingGoesOnInTheLine) {
  ASSERT_TRUE(PressKey(VK_SPACE, kCtrl));
  ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, 5000));
  ASSERT_TRUE(WaitIdle(Popup()));
  // The empty line offers the keywords of the history, newest first.
  ASSERT_EQ(ItemCount(), 2);
  EXPECT_EQ(Item(0), L"calc");
  EXPECT_EQ(Item(1), L"wiki");
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !PopupShown(); }, 3000));
  EXPECT_TRUE(Line().empty()) << Utf8(Line());
  // The launcher has the keyboard again without a click.
  ASSERT_TRUE(WaitIdle(main_));
  EXPECT_EQ(::GetForegroundWindow(), main_);
}

TEST_F(InputAssistE2e, CtrlSpaceInTheEditorPutsTheChoiceIntoTheEditor) {
  // F10 opens the command window's editor with the line's text.
  ASSERT_TRUE(PressKey(VK_F10));
  GUITHREADINFO gui{sizeof gui};
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(main_, nullptr), &gui)) return false;
    editor = gui.hwndFocus;
    return editor && ::GetAncestor(editor, GA_ROOT) == CommandWindow(p_->ProcessId());
  }, 5000));
  ASSERT_TRUE(PressKey(VK_SPACE, kCtrl));
  ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, 5000));
  ASSERT_TRUE(WaitIdle(Popup()));
  EXPECT_EQ(Item(0), L"calc");
  // Under the editor's title band, not under the input line.
  RECT editorRect, popup;
  ::GetWindowRect(editor, &editorRect);
  ::GetWindowRect(Popup(), &popup);
  EXPECT_EQ(popup.left, editorRect.left);
  EXPECT_GT(popup.top, editorRect.top);
  EXPECT_LT(popup.top, editorRect.top + 60);
  SaveScreenshot("input-assist-editor");
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_RETURN));
  // The Ctrl+Space blank stayed out of the editor, the choice went in.
  EXPECT_TRUE(WaitUntil([&] { return WindowText(editor) == L"calc"; }, 5000)) << Utf8(WindowText(editor));
  EXPECT_FALSE(PopupShown());
}

}  // namespace
