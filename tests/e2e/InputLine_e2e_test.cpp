// The input line as the user fills it: a pasted text lists, completes and
// labels exactly as the same text typed, and a line far longer than the edit
// is kept in view and fails visibly when it cannot run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// The launcher's own pixels (icon, title, frame), without the input line,
// whose caret blinks.
std::vector<COLORREF> LauncherPixels(const ScreenImage& s, HWND main, HWND edit) {
  RECT r{}, e{};
  ::GetWindowRect(main, &r);
  ::GetWindowRect(edit, &e);
  std::vector<COLORREF> px;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) continue;
      px.push_back(s.Has(x, y) ? s.At(x, y) : 0);
    }
  return px;
}

// Reads the launcher until two looks 300 ms apart agree: the icon and title
// of a text are looked up after its key has been handled.
std::vector<COLORREF> SettledLauncher(HWND main, HWND edit) {
  std::vector<COLORREF> last;
  std::vector<COLORREF> now;
  WaitUntil([&] {
    now = LauncherPixels(CaptureScreen(), main, edit);
    const bool same = !now.empty() && now == last;
    last = now;
    ::Sleep(300);
    return same;
  }, 8000);
  return now;
}

size_t Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!NearColour(a[i], b[i], 12)) ++n;
  return n;
}

class InputLineE2e : public LauncherTest {
 protected:
  // Keywords that run the recorder, named so that "tbd" matches none from its
  // start and two of them by their letters.
  std::string Keywords() {
    const std::string rec = Utf8((BuildFolder() / L"recorder.exe").wstring());
    std::string ini;
    for (const char* name : {"thunderbird", "tabledit", "terminal", "notes", "firefox"})
      ini += "[W]\r\nkeywords=" + std::string(name) + "\r\ncommand=\"" + rec + "\" " + name + "\r\n\r\n";
    return ini;
  }
  std::wstring Line() { return WindowText(edit_); }
  std::vector<std::wstring> Rows() { return ListRows(p_->ProcessId()); }
};

TEST_F(InputLineE2e, PastedTextListsAndLabelsAsTheSameTextTyped) {
  Make(SettingsText().Text(Keywords()).Shown(), LaunchOptions{L"quorelix64.exe", true});
  StartTyping();
  ASSERT_TRUE(CaptureScreen().width > 0) << "the screen cannot be read back";
  ASSERT_TRUE(WaitUntil([&] { return Rows().size() > 1; }));
  const std::vector<std::wstring> emptyRows = Rows();
  const std::vector<COLORREF> emptyLook = SettledLauncher(main_, edit_);

  // Typed: no keyword starts with "tbd", so the ranked suggestions are listed
  // and the best one gives the line its icon and title.
  const std::wstring text = L"tbd";
  ASSERT_TRUE(TypeText(edit_, text));
  ASSERT_EQ(Line(), text);
  const std::vector<std::wstring> want{L"===== Suggestions =====", L"thunderbird", L"tabledit"};
  ASSERT_TRUE(WaitUntil([&] { return Rows() == want; }, 5000)) << RowsText(Rows());
  const std::vector<COLORREF> typedLook = SettledLauncher(main_, edit_);
  SaveScreenshot("inputline-typed");
  ASSERT_GT(Differing(typedLook, emptyLook), 20u) << "the typed text shows no icon or title of its own";

  // The two paste keys, and the line's menu ("Paste" is its tenth entry).
  const auto menuPaste = [&] {
    if (!PressKey(VK_APPS)) return false;
    if (!WaitUntil([&] {
          HWND menu = FindProcessWindow(p_->ProcessId(), L"#32768", nullptr);
          return menu && ::IsWindowVisible(menu);
        }, 5000))
      return false;
    for (int i = 0; i < 10; ++i)
      if (!PressKey(VK_DOWN)) return false;
    return PressKey(VK_RETURN);
  };
  struct Paste {
    const char* name;
    std::function<bool()> press;
  };
  const Paste pastes[] = {{"ctrl-v", [] { return PressKey('V', kCtrl); }},
                          {"shift-ins", [] { return PressKey(VK_INSERT, kShift); }},
                          {"menu", menuPaste}};
  for (const Paste& chord : pastes) {
    SCOPED_TRACE(chord.name);
    // Esc clears the typed line; the list and the look go back to the empty line's.
    ASSERT_TRUE(PressKey(VK_ESCAPE));
    ASSERT_TRUE(WaitUntil([&] { return Line().empty() && Rows() == emptyRows; }, 5000)) << RowsText(Rows());
    EXPECT_LE(Differing(SettledLauncher(main_, edit_), emptyLook), 20u);

    ASSERT_TRUE(PutOnClipboard(text));
    ASSERT_TRUE(chord.press());
    ASSERT_TRUE(WaitUntil([&] { return Line() == text; }, 3000)) << Utf8(Line());
    EXPECT_TRUE(WaitUntil([&] { return Rows() == want; }, 5000)) << RowsText(Rows());
    const std::vector<COLORREF> pastedLook = SettledLauncher(main_, edit_);
    SaveScreenshot(std::string("inputline-pasted-") + chord.name);
    EXPECT_LE(Differing(pastedLook, typedLook), 20u) << "icon or title differ from the typed text's";
  }
}

// The idle information shown on focus is no typed text: stepping to the
// next completion on it offers no suggestion, so Enter cannot run one, while
// the same text typed runs the suggested keyword.
TEST_F(InputLineE2e, IdleInformationIsNeverTakenForTypedText) {
  const fs::path out = Make(SettingsText().Text(Keywords()).Shown().Set("infoonfocus", 1).Set("infosyntax", "tbd"),
                            LaunchOptions{L"quorelix64.exe", true})
                           .Folder() /
                       L"recorder-out.txt";
  ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", out.c_str());
  StartTyping();
  ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Line() == L"tbd"; }, 5000)) << Utf8(Line());
  // Right leaves the selection (and the information state the key clears);
  // Ctrl+Tab steps the completion from the text before the caret.
  ASSERT_TRUE(PressKey(VK_RIGHT));
  ASSERT_TRUE(PressKey(VK_TAB, kCtrl));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitIdle(main_));
  SaveScreenshot("inputline-idle-enter");
  ::Sleep(qxtest::Patient(1500));
  EXPECT_EQ(ReadAll(out).find("thunderbird"), std::string::npos) << ReadAll(out);

  // The same text typed: its suggestion is what Enter runs.
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  ASSERT_TRUE(WaitUntil([&] { return Line().empty(); }, 3000)) << Utf8(Line());
  ASSERT_TRUE(TypeText(edit_, L"tbd"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  std::string recorded;
  EXPECT_TRUE(WaitUntil([&] { return (recorded = ReadAll(out)).find("thunderbird") != std::string::npos; }))
      << recorded;
}

// The character of the line at the edit's left edge, and whether the
// character at index is shown: at or after that one, and placed inside the
// client area (EM_POSFROMCHAR packs x into 16 bits, so a far-off character's
// x alone could wrap into the area).
int FirstVisible(HWND edit) { return static_cast<int>(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
bool CharInView(HWND edit, int index) {
  if (index < FirstVisible(edit)) return false;
  const LRESULT pos = ::SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
  if (pos == -1) return false;
  RECT c{};
  ::GetClientRect(edit, &c);
  const int x = static_cast<short>(LOWORD(pos));
  return x >= 0 && x < c.right;
}
std::pair<int, int> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}
// Pixels of the edit drawn in the fail colour (pure red by default).
int RedInk(const ScreenImage& s, HWND edit) {
  RECT e{};
  ::GetWindowRect(edit, &e);
  int n = 0;
  for (int y = e.top; y < e.bottom; ++y)
    for (int x = e.left; x < e.right; ++x)
      if (s.Has(x, y) && GetRValue(s.At(x, y)) > 150 && GetGValue(s.At(x, y)) < 90 && GetBValue(s.At(x, y)) < 90) ++n;
  return n;
}

// A skin whose line is drawn over the skin picture (an alpha skin, in the
// unscaled program) and the default one.
struct LineLook {
  const char* name;
  const wchar_t* exe;
  const wchar_t* skin;  // below the program's "skins" folder; empty: the default
};

class LongLineE2e : public InputLineE2e, public testing::WithParamInterface<LineLook> {};

TEST_P(LongLineE2e, StaysInViewAndFailsVisibly) {
  const LineLook& look = GetParam();
  SettingsText setup = SettingsText().Text(Keywords()).Shown();
  if (*look.skin) setup.Set("skintype", 3).Set("skinname", Utf8((BuildFolder() / L"skins" / look.skin).wstring()));
  Make(setup, LaunchOptions{look.exe, true});
  StartTyping();
  ASSERT_TRUE(CaptureScreen().width > 0) << "the screen cannot be read back";
  // Ten thousand characters that name nothing that can run.
  std::wstring text;
  while (text.size() < 10000) text += L"qzx";
  text.resize(10000);
  const int n = static_cast<int>(text.size());
  ASSERT_TRUE(PutOnClipboard(text));
  ASSERT_TRUE(PressKey('V', kCtrl));
  ASSERT_TRUE(WaitUntil([&] { return Line() == text; }, 5000)) << Line().size();

  // The caret sits after the pasted text, and the view shows it.
  EXPECT_EQ(Selection(edit_), std::make_pair(n, n));
  EXPECT_GT(FirstVisible(edit_), 0);
  EXPECT_TRUE(CharInView(edit_, n - 1));
  ASSERT_TRUE(PressKey(VK_HOME));
  EXPECT_EQ(FirstVisible(edit_), 0);
  EXPECT_FALSE(CharInView(edit_, n - 1));
  ASSERT_TRUE(PressKey(VK_END));
  EXPECT_TRUE(CharInView(edit_, n - 1)) << "End leaves the end out of view, first visible " << FirstVisible(edit_);
  ASSERT_TRUE(TypeText(edit_, L"q"));
  EXPECT_TRUE(CharInView(edit_, n)) << "typing leaves the caret out of view, first visible " << FirstVisible(edit_);
  SaveScreenshot(std::string("inputline-long-end-") + look.name);
  ASSERT_TRUE(PressKey(VK_BACK));
  ASSERT_EQ(Line(), text);
  const int redBefore = RedInk(CaptureScreen(), edit_);

  // Enter: the line cannot run, so it turns to the fail colour with nothing
  // selected, as any line that cannot run.
  EXPECT_TRUE(PressKey(VK_RETURN));
  const ScreenImage failed =
      CaptureScreenWhen([&](const ScreenImage& s) { return RedInk(s, edit_) > redBefore + 30; }, 60000);
  SaveScreenshot(std::string("inputline-long-failed-") + look.name);
  EXPECT_GT(RedInk(failed, edit_), redBefore + 30) << "no fail colour after Enter";
  const auto [start, end] = Selection(edit_);
  EXPECT_EQ(start, end) << "the failed line stays selected";
  EXPECT_EQ(Line(), text);
}

INSTANTIATE_TEST_SUITE_P(Looks, LongLineE2e,
                         testing::Values(LineLook{"scale", L"quorelix64.exe", L""},
                                         LineLook{"alpha", L"quorelix64-unscaled.exe", L"alpha_fancy.skn"}),
                         [](const testing::TestParamInfo<LineLook>& i) { return std::string(i.param.name); });

}  // namespace
