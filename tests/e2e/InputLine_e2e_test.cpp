// The input line as the user fills it: a pasted text lists, completes and
// labels exactly as the same text typed, and a line far longer than the edit
// is kept in view and fails visibly when it cannot run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

std::string RowsText(const std::vector<std::wstring>& rows) {
  std::string out;
  for (const auto& r : rows) out += Utf8(r) + " | ";
  return out;
}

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
  Make(Keywords() + "[Setup]\r\nhide=0\r\n", LaunchOptions{L"quorelix64.exe", true});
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

  struct Chord {
    const char* name;
    WORD vk;
    unsigned modifiers;
  };
  for (const Chord& chord : {Chord{"ctrl-v", 'V', kCtrl}, Chord{"shift-ins", VK_INSERT, kShift}}) {
    SCOPED_TRACE(chord.name);
    // Esc clears the typed line; the list and the look go back to the empty line's.
    ASSERT_TRUE(PressKey(VK_ESCAPE));
    ASSERT_TRUE(WaitUntil([&] { return Line().empty() && Rows() == emptyRows; }, 5000)) << RowsText(Rows());
    EXPECT_LE(Differing(SettledLauncher(main_, edit_), emptyLook), 20u);

    ASSERT_TRUE(PutOnClipboard(text));
    ASSERT_TRUE(PressKey(chord.vk, chord.modifiers));
    ASSERT_TRUE(WaitUntil([&] { return Line() == text; }, 3000)) << Utf8(Line());
    EXPECT_TRUE(WaitUntil([&] { return Rows() == want; }, 5000)) << RowsText(Rows());
    const std::vector<COLORREF> pastedLook = SettledLauncher(main_, edit_);
    SaveScreenshot(std::string("inputline-pasted-") + chord.name);
    EXPECT_LE(Differing(pastedLook, typedLook), 20u) << "icon or title differ from the typed text's";
  }
}

}  // namespace
