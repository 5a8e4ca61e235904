// The settings dialog as a user sees it, at 96 and at 144 pixels per inch:
// every control of every settings page inside the page (clear of its scroll
// bar), every label, check box and button as large as its text, no two
// controls on top of each other, the dialog inside the work area and the same
// size when it opens again; and a skin task that never shows the dialog does
// not show it when it was closed maximized.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

// The screen's pixels per inch of the programs started while it lives, set as
// a user sets them ("LogPixels" of the user's desktop settings) and put back
// as they were when it ends: other tests share the Wine prefix.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                          &key_, nullptr) != ERROR_SUCCESS)
      return;
    DWORD size = sizeof previous_;
    had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_), &size) ==
           ERROR_SUCCESS;
    set_ = ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
           ERROR_SUCCESS;
  }
  ~ScreenDpi() {
    if (!key_) return;
    if (had_) ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_), sizeof previous_);
    else ::RegDeleteValueW(key_, L"LogPixels");
    ::RegCloseKey(key_);
  }
  bool Set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  DWORD previous_ = 0;
  bool had_ = false;
  bool set_ = false;
};

std::wstring ClassOf(HWND w) {
  wchar_t cls[64] = {};
  ::GetClassNameW(w, cls, 64);
  return cls;
}

RECT WindowRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND w) {
  RECT r = WindowRect(w);
  ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(HWND w) { return Utf8(ClassOf(w)) + " \"" + Utf8(WindowText(w)) + "\""; }

// Whether any settings dialog of process pid is on the screen.
bool DialogVisible(DWORD pid) {
  struct Find {
    DWORD pid;
    bool visible;
  } f{pid, false};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner == f->pid && ClassOf(h) == L"TSetupForm" && ::IsWindowVisible(h)) f->visible = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.visible;
}

// A visible top-level window of class cls of process pid, or null.
HWND VisibleWindowOf(DWORD pid, const wchar_t* cls) {
  struct Find {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
  } f{pid, cls, nullptr};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner != f->pid || ClassOf(h) != f->cls || !::IsWindowVisible(h)) return TRUE;
        f->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// The dialog's font as the program makes it for dpi, with what it measures.
class DialogFont {
 public:
  explicit DialogFont(int dpi)
      : font_(::CreateFontW(-::MulDiv(12, dpi, 96), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI")),
        dc_(::CreateCompatibleDC(nullptr)) {
    old_ = ::SelectObject(dc_, font_);
  }
  ~DialogFont() {
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
    ::DeleteObject(font_);
  }
  // The size text takes wrapped at width as a static control wraps it (one
  // line when width is 0).
  SIZE Text(const std::wstring& text, int width) const {
    RECT r{0, 0, std::max(width, 1), 0};
    ::DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    return {r.right - r.left, r.bottom - r.top};
  }

 private:
  HFONT font_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// What is wrong with the controls of one settings page: one line each.
std::vector<std::string> PageFaults(HWND page, int dpi) {
  std::vector<std::string> faults;
  const DialogFont font(dpi);
  RECT client{};
  ::GetClientRect(page, &client);  // without the scroll bar, when it shows
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c)) controls.push_back(c);
  for (HWND c : controls) {
    const RECT r = RectInParent(c);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (r.left < 0 || r.right > client.right)
      faults.push_back(Describe(c) + " spans " + std::to_string(r.left) + ".." + std::to_string(r.right) +
                       ", the page " + std::to_string(client.right));
    const std::wstring text = WindowText(c);
    if (text.empty()) continue;
    const std::wstring cls = ClassOf(c);
    const LONG style = ::GetWindowLongW(c, GWL_STYLE);
    const LONG kind = style & BS_TYPEMASK;
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
      const int inner = w - ((style & WS_BORDER) ? 2 : 0);
      const SIZE need = font.Text(text, inner);
      if (need.cy > h - ((style & WS_BORDER) ? 2 : 0))
        faults.push_back(Describe(c) + " needs " + std::to_string(need.cy) + " px, has " + std::to_string(h));
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && kind == BS_AUTOCHECKBOX) {
      const int mark = ::MulDiv(16, dpi, 96);
      const SIZE need = (style & BS_MULTILINE) ? font.Text(text, w - mark) : font.Text(text, 0);
      if (need.cy > h || (!(style & BS_MULTILINE) && need.cx + mark > w))
        faults.push_back(Describe(c) + " needs " + std::to_string(need.cx + mark) + "x" + std::to_string(need.cy) +
                         ", has " + std::to_string(w) + "x" + std::to_string(h));
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) {
      const SIZE need = font.Text(text, 0);
      if (need.cx + ::MulDiv(8, dpi, 96) > w || need.cy > h)
        faults.push_back(Describe(c) + " is narrower than its text");
    }
  }
  // Nothing lies on top of another control; a group box frames the controls
  // laid over it.
  const auto frame = [](HWND c) {
    return _wcsicmp(ClassOf(c).c_str(), L"Button") == 0 && (::GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
  };
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      if (frame(controls[i]) || frame(controls[j])) continue;
      RECT a = RectInParent(controls[i]), b = RectInParent(controls[j]), both{};
      if (a.right - a.left <= 1 || b.right - b.left <= 1) continue;  // an empty panel's anchor
      if (::IntersectRect(&both, &a, &b))
        faults.push_back(Describe(controls[i]) + " and " + Describe(controls[j]) + " overlap");
    }
  }
  return faults;
}

// The shown settings page: the visible page window on the inner tab control.
HWND ShownPage(HWND inner) {
  for (HWND c = ::GetWindow(inner, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && ClassOf(c) == L"TTabSheet") return c;
  return nullptr;
}

HWND InnerTabs(HWND dialog) {
  std::vector<HWND> tabs;
  ::EnumChildWindows(
      dialog,
      [](HWND w, LPARAM lp) -> BOOL {
        if (_wcsicmp(ClassOf(w).c_str(), L"SysTabControl32") == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tabs));
  for (HWND t : tabs)
    if (::GetParent(t) != dialog) return t;
  return nullptr;
}

RECT WorkArea() {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

class SettingsLayoutE2e : public LauncherTest, public testing::WithParamInterface<int> {
 protected:
  void Start() {
    LaunchOptions options;
    options.artwork = true;  // the pages' banner
    StartTyping(SettingsText().Keyword("zqxkeyword", "notepad").Shown().Set("stayontop", 0), options);
  }
  HWND OpenDialog(const std::wstring& command = L"-s") {
    if (!TypeText(edit_, command) || !PressKey(VK_RETURN)) return nullptr;
    HWND dialog = p_->WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
    if (dialog && (!WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }, 10000) || !WaitIdle(dialog)))
      return nullptr;
    return dialog;
  }
  // Closed as its close box closes it.
  bool CloseDialog(HWND dialog) {
    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000) &&
           WaitIdle(main_);
  }
};

// Every settings page at this DPI: nothing cut by the page's width or its
// scroll bar, no text cut, nothing on top of another control; the clipboard
// hours on one line; the dialog inside the work area and, closed and opened
// again, as large as it closed (also after the user made it larger than the
// work area: then it fits the work area again).
TEST_P(SettingsLayoutE2e, EveryPageShowsItsControlsWholeAndTheDialogKeepsItsSize) {
  const int dpi = GetParam();
  ScreenDpi screen(static_cast<DWORD>(dpi));
  ASSERT_TRUE(screen.Set());
  Start();
  HWND dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  const RECT work = WorkArea();
  RECT shown = WindowRect(dialog);
  EXPECT_TRUE(shown.left >= work.left && shown.top >= work.top && shown.right <= work.right &&
              shown.bottom <= work.bottom)
      << shown.left << "," << shown.top << " " << shown.right << "," << shown.bottom;

  HWND inner = InnerTabs(dialog);
  ASSERT_NE(inner, nullptr);
  const int pages = static_cast<int>(::SendMessageW(inner, TCM_GETITEMCOUNT, 0, 0));
  ASSERT_EQ(pages, 9);
  ASSERT_TRUE(FocusWindow(inner));
  for (int i = 0; i < pages; ++i) {
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(inner, TCM_GETCURSEL, 0, 0) == i; }, 5000));
    HWND page = ShownPage(inner);
    ASSERT_NE(page, nullptr) << "page " << i;
    ASSERT_TRUE(WaitIdle(dialog));
    SaveScreenshot("settings-layout-" + std::to_string(dpi) + "-page-" + std::to_string(i + 1));
    for (const std::string& fault : PageFaults(page, dpi)) ADD_FAILURE() << "page " << i + 1 << ": " << fault;
    ASSERT_TRUE(PressKey(VK_RIGHT));
  }

  // "Keep clipboard entries on disk for [hours] hours (0 = not kept). [Clear]" is one line.
  {
    HWND hours = VisibleChild(dialog, L"Static", L"hours (0 = not kept).");
    HWND keep = VisibleChild(dialog, L"Static", L"Keep clipboard entries on disk for");
    HWND clear = VisibleChild(dialog, L"Button", L"Clear");
    ASSERT_TRUE(hours && keep && clear);
    const RECT k = WindowRect(keep), h = WindowRect(hours), c = WindowRect(clear);
    const int line = (c.top + c.bottom) / 2;
    for (const RECT& r : {k, h}) EXPECT_TRUE(r.top <= line && line <= r.bottom) << r.top << ".." << r.bottom << " " << line;
    EXPECT_LT(k.right, h.left);
    EXPECT_LT(h.right, c.left);
  }

  // Made wider by the user, closed and opened again: the same place and size.
  ::SetWindowPos(dialog, nullptr, shown.left, shown.top, shown.right - shown.left + 37, shown.bottom - shown.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).right == shown.right + 37; }, 5000));
  shown = WindowRect(dialog);
  ASSERT_TRUE(CloseDialog(dialog));
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  const RECT again = WindowRect(dialog);
  EXPECT_TRUE(EqualRect(&again, &shown)) << "closed " << shown.left << "," << shown.top << " " << shown.right << ","
                                         << shown.bottom << ", opened " << again.left << "," << again.top << " "
                                         << again.right << "," << again.bottom;

  // Closed taller than the work area: it opens within it, as wide as it closed.
  ::SetWindowPos(dialog, nullptr, again.left, work.top, again.right - again.left, work.bottom - work.top + 150,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).bottom > work.bottom; }, 5000));
  ASSERT_TRUE(CloseDialog(dialog));
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  const RECT fitted = WindowRect(dialog);
  SaveScreenshot("settings-layout-" + std::to_string(dpi) + "-fitted");
  EXPECT_EQ(fitted.right - fitted.left, again.right - again.left);
  EXPECT_TRUE(fitted.top >= work.top && fitted.bottom <= work.bottom) << fitted.top << ".." << fitted.bottom;
}

INSTANTIATE_TEST_SUITE_P(Dpi, SettingsLayoutE2e, testing::Values(96, 144),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

// A skin task that is all there is to do ("-sk list" runs the list
// appearance wizard, "-sk load" the skin file dialog) never shows the
// dialog, also when it was closed maximized.
class SkinTaskE2e : public LauncherTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(SkinTaskE2e, TheDialogClosedMaximizedStaysUnshown) {
  LaunchOptions options;
  options.artwork = true;
  StartTyping(SettingsText().Keyword("zqxkeyword", "notepad").Shown().Set("stayontop", 0), options);
  ASSERT_TRUE(TypeText(edit_, L"-s") && PressKey(VK_RETURN));
  HWND dialog = p_->WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }) && WaitIdle(dialog));
  ::ShowWindow(dialog, SW_MAXIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return ::IsZoomed(dialog) != FALSE; }, 5000));
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 5000));
  ASSERT_TRUE(WaitIdle(main_));

  const DWORD pid = p_->ProcessId();
  ASSERT_TRUE(TypeText(edit_, GetParam()));
  ASSERT_TRUE(PressKey(VK_RETURN));
  // The task's own windows come and are closed one by one (the wizard asks
  // again after a question is closed); the dialog is watched all the while.
  bool shownDialog = false, task = false;
  const auto watch = [&] {
    shownDialog = shownDialog || DialogVisible(pid);
    return shownDialog;
  };
  for (int quiet = 0; quiet < 40 && !watch();) {
    HWND question = VisibleWindowOf(pid, L"TMessageForm");
    if (!question) question = VisibleWindowOf(pid, L"#32770");
    if (!question) {
      ++quiet;
      ::Sleep(50);
      continue;
    }
    if (!task) SaveScreenshot(std::wstring(GetParam()) == L"-sk list" ? "settings-skin-task-list" : "settings-skin-task-load");
    task = true;
    quiet = 0;
    // A moment in which a dialog shown behind the question would be seen.
    for (int i = 0; i < 10 && !watch(); ++i) ::Sleep(30);
    ::PostMessageW(question, WM_CLOSE, 0, 0);
    WaitUntil([&] { return watch() || !::IsWindowVisible(question); }, 5000);
  }
  EXPECT_TRUE(task) << "the task showed no window of its own";
  EXPECT_FALSE(shownDialog);
  EXPECT_TRUE(p_->Running());
}

INSTANTIATE_TEST_SUITE_P(Tasks, SkinTaskE2e, testing::Values(L"-sk list", L"-sk load"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           return std::wstring(info.param) == L"-sk list" ? std::string("List") : std::string("Load");
                         });

}  // namespace
