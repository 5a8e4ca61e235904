// The main window's early initialisation, which runs before its create
// handler so that the lists and settings are ready, and the saving of the
// settings file at shutdown.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "launcher/win/MainForm.h"

#include "engine/Substitute.h"
#include "skin/Skin.h"
#include "launcher/win/SystemFolders.h"
#include "store/GlobalLists.h"
#include "store/ItemLines.h"
#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

UINT WM_TaskbarCreated = 0;

namespace {

String CurrentFolder() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, buf);
  if (n == 0 || n >= MAX_PATH * 2) return {};
  String p = FromW(buf, n);
  if (!p.empty() && p.back() != u'\\') p += u'\\';
  return p;
}

// The settings file exists but cannot be used: ask whether to restore the
// backup, go on without it, or open the folder.
TRecoveryChoice AskRecovery(const String& caption, const String& text) {
  const TASKDIALOG_BUTTON buttons[] = {
      {100, L"Restore"},
      {101, L"Ignore"},
      {102, L"Open folder"},
  };
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = Application().Handle();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = W(caption);
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = W(text);
  config.pButtons = buttons;
  config.cButtons = 3;
  config.nDefaultButton = 100;
  // Task dialogs exist only in version 6 of the common controls, which the
  // manifest selects; look the function up so that nothing fails to load
  // without it.
  using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  auto taskDialog = reinterpret_cast<TaskDialogFn>(
      reinterpret_cast<void*>(::GetProcAddress(::LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect")));
  int pressed = 101;
  if (!taskDialog || FAILED(taskDialog(&config, &pressed, nullptr, nullptr))) return TRecoveryChoice::Ignore;
  if (pressed == 100) return TRecoveryChoice::Restore;
  if (pressed == 102) return TRecoveryChoice::OpenFolder;
  return TRecoveryChoice::Ignore;
}

void OpenFolder(const String& folder) {
  ::ShellExecuteW(nullptr, L"open", W(folder), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void TMainForm::MyInit() {
  WM_TaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
  InitGlobalLists(CurrentFolder(), ProgramFolder());
  // "$D$" and "$H$" in commands stand for this program's drive and folder.
  SetProgramFilePath(ProgramFile());

  // The keywords are built once the window shows (RunFormStarted): a long
  // list takes a while, and the window needs none of them to show.
  const TReadSettingsResult read = ReadSettings(false, TSettingsReadUi{&AskRecovery, &OpenFolder}, true);
  exitRequested_ = read.exitRequested;
  firstStart_ = read.firstStart;
  if (!read.damagedKeptAs.empty() && !exitRequested_)
    ::MessageBoxW(nullptr, W(DamagedSettingsMessage(GetAppDataFolder() + kSettingsFileName, read.damagedKeptAs)),
                  W(kRecoveryCaption), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);

  if (own_.safeMode) ApplySafeModeOverrides(Settings);
  RunFastImport(GetAppDataFolder(), own_.safeMode, importSource_);

  // The folders to index live in their list from now on; the settings writer
  // asks for them, and for the window's place, when it writes the file.
  if (!Settings.scandirs.empty()) {
    ScanItemList = std::make_unique<TScanItemList>(ParseScanDirs(Settings.scandirs));
    Settings.scandirs.clear();
  }
  SetSetupExtrasProvider([this] {
    TSetupWriteExtras extras;
    RECT r;
    if (Handle() && ::GetWindowRect(Handle(), &r)) {
      extras.posx = r.left;
      extras.posy = r.top;
    }
    extras.scandirs = ScanItemList ? FormatScanDirs(*ScanItemList) : String();
    return extras;
  });
  if (IsScaledBuild()) {
    ApplyScaledBuildOverrides(Settings);
    HighDpiBuild = true;
  }
  // The look before any skin is read: the list follows the settings' colours.
  SkinState = DefaultSkinState(Settings);
}

void TMainForm::SaveSettings() {
  SaveSettingsOrTell(Handle());
}

}  // namespace qx
