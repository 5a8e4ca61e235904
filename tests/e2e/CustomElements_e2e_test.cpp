// The command window's text output and expanded input in the running
// launcher: they show on the user's request, Esc dismisses them, the editor
// takes the line's caret and gives it back, and never takes the information
// text of the line as typed text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

class CustomElementsE2e : public LauncherTest {
 protected:
  void Start(const std::string& setup) {
    StartTyping(SettingsText().Keyword("winfo", "$WINFO$", "self").Keyword("zqxedit", "$EDIT$").Shown().Text(setup));
  }

  HWND Cmd() { return CommandWindow(p_->ProcessId()); }
  // The read-only edit of the command window: the text output.
  HWND Memo() {
    for (HWND c = ::FindWindowExW(Cmd(), nullptr, nullptr, nullptr); c; c = ::FindWindowExW(Cmd(), c, nullptr, nullptr))
      for (HWND m = ::FindWindowExW(c, nullptr, L"Edit", nullptr); m; m = ::FindWindowExW(c, m, L"Edit", nullptr))
        if (::GetWindowLongPtrW(m, GWL_STYLE) & ES_READONLY) return m;
    return nullptr;
  }
  // Its own visibility, whether or not the command window shows.
  bool MemoShown() {
    HWND m = Memo();
    return m && (::GetWindowLongPtrW(m, GWL_STYLE) & WS_VISIBLE);
  }
  // The window with the keyboard focus in the launcher's thread.
  HWND Focus() {
    GUITHREADINFO gui{sizeof gui};
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(main_, nullptr), &gui)) return nullptr;
    return gui.hwndFocus;
  }
  // The editor once it has the focus in the command window.
  HWND WaitForEditor() {
    HWND editor = nullptr;
    WaitUntil([&] {
      editor = Focus();
      return editor && editor != edit_ && ::GetAncestor(editor, GA_ROOT) == Cmd() &&
             (::GetWindowLongPtrW(editor, GWL_STYLE) & ES_MULTILINE);
    }, 5000);
    return editor && ::GetAncestor(editor, GA_ROOT) == Cmd() ? editor : nullptr;
  }
  static int Caret(HWND edit) { return LOWORD(::SendMessageW(edit, EM_GETSEL, 0, 0)); }

};

TEST_F(CustomElementsE2e, EscDismissesTheTextOutputFromItselfAndFromTheLine) {
  Start("");
  ASSERT_TRUE(TypeText(edit_, L"winfo"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return MemoShown(); }, 8000));
  EXPECT_FALSE(WindowText(Memo()).empty());
  ASSERT_TRUE(WaitIdle(main_));
  SaveScreenshot("custom-elements-text-output");
  // The text output took the focus: Esc there hides it and gives the line the keys.
  ASSERT_EQ(Focus(), Memo());
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !MemoShown(); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Focus() == edit_; }, 5000));

  // Shown again, Esc in the input line dismisses it too.
  ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_TRUE(TypeText(edit_, L"winfo"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return MemoShown(); }, 8000));
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !MemoShown(); }, 5000));
  SaveScreenshot("custom-elements-text-output-dismissed");
}

TEST_F(CustomElementsE2e, TheEditorTakesTheCaretAndEscGivesItBack) {
  Start("");
  ASSERT_TRUE(TypeText(edit_, L"zzqq xy"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PressKey(VK_LEFT));
  ASSERT_EQ(Caret(edit_), 4);
  ASSERT_TRUE(PressKey(VK_F10));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(WindowText(editor), L"zzqq xy");
  EXPECT_EQ(Caret(editor), 4);  // where the line's caret was
  ASSERT_TRUE(WaitIdle(main_));
  SaveScreenshot("custom-elements-editor");
  ASSERT_TRUE(PressKey(VK_LEFT));
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(editor); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Focus() == edit_; }, 5000));
  EXPECT_EQ(WindowText(edit_), L"zzqq xy");
  EXPECT_EQ(Caret(edit_), 3);  // the editor's caret came back
  SaveScreenshot("custom-elements-editor-closed");
}

// A keyword running "$EDIT$" opens the editor.
TEST_F(CustomElementsE2e, TheEditCommandOpensTheEditor) {
  Start("");
  ASSERT_TRUE(TypeText(edit_, L"zqxedit"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(WaitIdle(main_));
  SaveScreenshot("custom-elements-editor-from-command");
}

TEST_F(CustomElementsE2e, TheEditorNeverTakesTheInformationText) {
  Start("infoonfocus=1\r\ninfosyntax=Info line\r\n");
  ASSERT_TRUE(WaitUntil([&] { return WindowText(edit_) == L"Info line"; }, 5000)) << Utf8(WindowText(edit_));
  ASSERT_TRUE(PressKey(VK_F10));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(WindowText(editor), L"");
  EXPECT_EQ(WindowText(edit_), L"");
  SaveScreenshot("custom-elements-editor-info-text");
}

}  // namespace
