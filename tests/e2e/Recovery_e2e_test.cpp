// The real program's settings recovery question at start: "Open folder" ends
// the program before it takes anything from the system.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <fstream>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

struct ButtonSearch {
  const wchar_t* text;
  HWND found;
};

BOOL CALLBACK FindButton(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<ButtonSearch*>(param);
  wchar_t cls[32] = {};
  ::GetClassNameW(child, cls, 32);
  // The question's text names the buttons too: only the button itself.
  if (_wcsicmp(cls, L"Button") != 0 || WindowText(child) != s->text) return TRUE;
  s->found = child;
  return FALSE;
}

// The shared application-data folder of the test prefix: a launcher without a
// settings file beside it keeps its data there.
fs::path AppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return {};
  return fs::path(path) / L"Quorelix";
}

// Sets the data folder up for the question (a backup but no settings file)
// and puts back what it held afterwards.
class RecoveryFolder {
 public:
  explicit RecoveryFolder(const fs::path& folder) : folder_(folder) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (fs::exists(Ini())) fs::rename(Ini(), Saved(), ec);
    if (fs::exists(Bak())) fs::rename(Bak(), SavedBak(), ec);
    std::ofstream(Bak(), std::ios::binary) << "\xEF\xBB\xBF[Setup]\r\nautoindex=0\r\n";
  }
  ~RecoveryFolder() {
    std::error_code ec;
    fs::remove(Bak(), ec);
    fs::remove(Ini(), ec);
    if (fs::exists(Saved())) fs::rename(Saved(), Ini(), ec);
    if (fs::exists(SavedBak())) fs::rename(SavedBak(), Bak(), ec);
  }
  fs::path Ini() const { return folder_ / L"quorelix.ini"; }

 private:
  fs::path Bak() const { return folder_ / L"quorelix.ini.bak"; }
  fs::path Saved() const { return folder_ / L"quorelix.ini.e2e-saved"; }
  fs::path SavedBak() const { return folder_ / L"quorelix.ini.bak.e2e-saved"; }
  fs::path folder_;
};

// Ends the file manager the shell started for the data folder: it would
// outlive the test and hold the test run's output open.
BOOL CALLBACK EndFolderWindow(HWND w, LPARAM found) {
  if (WindowText(w).find(L"Quorelix") == std::wstring::npos) return TRUE;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return TRUE;
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (::QueryFullProcessImageNameW(process, 0, image, &size) &&
      Lower(image).find(L"\\explorer.exe") != std::wstring::npos) {
    ::TerminateProcess(process, 0);
    *reinterpret_cast<bool*>(found) = true;
  }
  ::CloseHandle(process);
  return TRUE;
}

}  // namespace

TEST(RecoveryE2e, OpenFolderEndsTheProgramBeforeTheHotkeyIsTaken) {
  const fs::path data = AppDataFolder();
  ASSERT_FALSE(data.empty());
  RecoveryFolder folder(data);

  LauncherProcess p;
  // Without a settings file beside it the launcher is no portable copy.
  fs::remove(p.Folder() / L"quorelix.ini");
  // The main hotkey of the default settings (Shift+Win+Z) is held here, so a
  // launcher that went on to register it would stop with a warning.
  ASSERT_TRUE(::RegisterHotKey(nullptr, 1, MOD_SHIFT | MOD_WIN, 'Z'));
  ASSERT_TRUE(p.Start());
  HWND question = p.WaitForWindow(L"#32770", L"Quorelix settings file problem");
  ASSERT_NE(question, nullptr);
  SaveScreenshot("recovery-question");
  ButtonSearch open{L"Open folder", nullptr};
  ::EnumChildWindows(question, FindButton, reinterpret_cast<LPARAM>(&open));
  ASSERT_NE(open.found, nullptr);
  ::PostMessageW(open.found, BM_CLICK, 0, 0);

  bool mainWindowSeen = false, warningSeen = false;
  const bool ended = WaitUntil(
      [&] {
        mainWindowSeen = mainWindowSeen || FindProcessWindow(p.ProcessId(), L"TMainform", nullptr);
        warningSeen = warningSeen || FindProcessWindow(p.ProcessId(), L"#32770", L"Warning");
        return !p.Running();
      },
      10000);
  if (!ended) SaveScreenshot("recovery-open-folder-stuck");
  ::UnregisterHotKey(nullptr, 1);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(warningSeen);
  EXPECT_FALSE(mainWindowSeen);
  // Nothing was written over the missing settings file.
  EXPECT_FALSE(fs::exists(folder.Ini()));
  WaitUntil(
      [] {
        bool found = false;
        ::EnumWindows(EndFolderWindow, reinterpret_cast<LPARAM>(&found));
        return found;
      },
      5000);
}
