// The configuration wizard at a first start of the unscaled program: its skin
// page and options page shown as a new user meets them, one skin and one list
// choice taken with the mouse and the keyboard, and the values they stand for
// in the settings file the program writes when it closes.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

bool Checked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A launcher without a settings file beside it keeps its data in the shared
// application-data folder of the test prefix: that folder is put aside for
// the test, so that the start is a first start, and put back afterwards.
class FirstStartFolder {
 public:
  FirstStartFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return;
    folder_ = fs::path(path) / L"Quorelix";
    saved_ = fs::path(path) / L"Quorelix.e2e-wizard-saved";
    std::error_code ec;
    if (fs::exists(folder_)) fs::rename(folder_, saved_, ec);
  }
  ~FirstStartFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    if (fs::exists(saved_)) fs::rename(saved_, folder_, ec);
  }
  bool Ready() const { return !folder_.empty() && !fs::exists(folder_ / L"quorelix.ini"); }
  fs::path Ini() const { return folder_ / L"quorelix.ini"; }

 private:
  fs::path folder_;
  fs::path saved_;
};

TEST(WizardE2e, FirstStartRunsTheWizardAndItsChoicesReachTheSettingsFile) {
  FirstStartFolder data;
  ASSERT_TRUE(data.Ready());
  LauncherProcess p("", LaunchOptions{L"quorelix64-unscaled.exe", true});
  fs::remove(p.Folder() / L"quorelix.ini");
  ASSERT_TRUE(p.Start());

  HWND wizard = p.WaitForWindow(L"TWizardForm", L"Quorelix - Configuration wizard");
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(WaitIdle(wizard));
  // The wizard comes before the launcher shows.
  HWND main = FindProcessWindow(p.ProcessId(), L"TMainform", nullptr);
  EXPECT_TRUE(!main || !::IsWindowVisible(main));

  // The skin page, without a way to cancel at a first start.
  HWND mini = VisibleChild(wizard, L"Button", L"Mini");
  ASSERT_NE(mini, nullptr);
  ASSERT_NE(VisibleChild(wizard, L"Button", L"Default and resizable"), nullptr);
  EXPECT_TRUE(Checked(VisibleChild(wizard, L"Button", L"Default and resizable")));
  EXPECT_EQ(VisibleChild(wizard, L"Button", L"Cancel"), nullptr);
  EXPECT_EQ(VisibleChild(wizard, L"Button", L"Usage type."), nullptr) << "the options page is not shown yet";
  SaveScreenshot("wizard-skin-page");

  ClickMark(mini);
  EXPECT_TRUE(WaitUntil([&] { return Checked(mini); }, 3000));
  EXPECT_FALSE(Checked(VisibleChild(wizard, L"Button", L"Default and resizable")));
  HWND ok = VisibleChild(wizard, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  ClickMark(ok);

  // The options page, preset for a small skin: compact rows, the list shown
  // when typing; the data folder on drive C: offers no portable install.
  HWND combo = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (combo = VisibleChild(wizard, L"ComboBox")) != nullptr; }, 5000));
  ASSERT_TRUE(WaitIdle(wizard));
  EXPECT_FALSE(::IsWindowVisible(mini));
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Checked(VisibleChild(wizard, L"Button", L"Compact rows (16x16 icons).")));
  EXPECT_EQ(VisibleChild(wizard, L"Button", L"This is a portable install."), nullptr);
  EXPECT_EQ(VisibleChild(wizard, L"Button", L"Cancel"), nullptr);
  HWND hotkey = nullptr;
  for (HWND w = ::FindWindowExW(wizard, nullptr, L"Static", nullptr); w; w = ::FindWindowExW(wizard, w, L"Static", nullptr))
    if (WindowText(w).rfind(L"The current hotkey", 0) == 0) hotkey = w;
  ASSERT_NE(hotkey, nullptr);
  EXPECT_EQ(WindowText(hotkey),
            L"The current hotkey for opening Quorelix is \"WIN+SHIFT+Z\". This can be changed in settings.");

  // The list only when opened, with the keyboard.
  ASSERT_TRUE(FocusWindow(combo));
  ASSERT_TRUE(PressKey(VK_DOWN));
  EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(combo, CB_GETCURSEL, 0, 0) == 2; }, 3000));
  SaveScreenshot("wizard-options-page");
  HWND optionsOk = VisibleChild(wizard, L"Button", L"OK");
  ASSERT_NE(optionsOk, nullptr);
  ClickMark(optionsOk);

  // The launcher starts with the wizard's settings and writes them when it closes.
  ASSERT_TRUE(WaitUntil([&] {
    main = FindProcessWindow(p.ProcessId(), L"TMainform", nullptr);
    return main && ::IsWindowVisible(main);
  }));
  EXPECT_FALSE(::IsWindow(wizard) && ::IsWindowVisible(wizard));
  SaveScreenshot("wizard-after-first-start");
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.WaitForExit(15000));

  const std::string ini = ReadAll(data.Ini());
  for (const char* line : {"skinname=skins\\retro\\mini_cyan.skn", "width=90", "listicons=0", "comboheaders=0",
                           "listrowheight=17", "listbehaveslikedropdown=1", "listfixedsize=1", "autodropdown=0",
                           "autoshowhint=1", "searchtype=1", "autoshort=2", "dropprograms=1", "cacheindex=1",
                           "scanwindowsitems=1"})
    EXPECT_NE(ini.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << ini;
}

}  // namespace
