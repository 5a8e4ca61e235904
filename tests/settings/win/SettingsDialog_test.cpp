/*
 * Opens the complete settings dialog against a host that does almost nothing, and examines it from
 * timer callbacks while it is open. The first OpenSettingsDialog call returns only once the dialog
 * is closed, so each test starts a timer beforehand. The dialog's message loop runs the callback,
 * which stores what it sees in globals and then closes the dialog. The test checks those globals
 * after the call has returned. Settings and KeywordList are global too, so the fixture puts back
 * the one and empties the other after each test.
 */
#include "settings/win/SettingsDialog_win.h"

#include <gtest/gtest.h>

#include "common/WinTest.h"
#include "settings/NotesFakes.h"
#include "settings/win/SetupForm.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/tools.h"

using namespace qx;

namespace {

// The program's side of the whole dialog, answering every request with nothing.
struct Host final : SettingsDialogHost, HotkeyPort, ImportSourcePort {
  // Uses the global Settings, not a copy, so the notes and the dialog work on the same values.
  Host() : notes(Settings, notesHost) {}

  // SetupFormHost and SetupPagesHost
  void OpenLink(TSetupLink) override {}
  bool RegisterMainHotkey(int, int) override { return true; }
  void StopKeyboardHooks() override {}
  void StartKeyboardHook(int, int) override {}
  void SetStartWithWindows(bool) override {}
  void SetSendToShortcut(bool) override {}
  void SetClipboardSniffer(bool) override {}
  void ClearClipboardHistory() override {}
  void RemoveCommandWindowBrowser() override {}
  bool DeleteBrowserData() override { return true; }
  void ResetSettingsToDefaults() override {}
  void ApplyDesign() override {}
  bool CommandWindowExists() override { return false; }
  std::optional<String> ChoosePinFile() override { return std::nullopt; }
  void ShowPinImage(const String&) override {}
  bool Confirm(const String&) override { return false; }
  std::optional<String> PickFile(const String&) override { return std::nullopt; }
  // SettingsBridgeHost
  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return std::nullopt; }
  void ResetStartPage(bool) override {}
  // IndexingPageHost
  void StartIndexRefresh(bool) override {}
  bool IndexWorkerRunning() override { return false; }
  TTestScanJob TestScanJob(const TScanRow&) override { return {}; }
  // VisualPageHost
  void PreviewDesign() override {}
  void SetBlend(bool) override {}
  void ApplyNewSkin(const String&) override {}
  uint32_t ListTextColor() override { return 0; }
  void ClearList() override {}
  bool DownloadFile(const String&, const String&) override { return false; }
  // NotesPageHost
  TNotes& Notes() override { return notes; }
  // AppWizardHost
  TWizardRun WizardRun(bool isSettings) override { return TWizardRun{isSettings, false, u"", u""}; }
  void ApplyWizardDesign(const String&) override {}
  // ImporterHost
  ImportSourcePort& ImportNet() override { return *this; }
  String RunConfiguredImport() override { return u""; }
  // KeywordEditorHost
  void RunKeywordTest(const TExeWord&, bool) override {}
  bool AddOrUpdateKeywordHotkey(int, int, TExeWord&) override { return true; }
  void RemoveKeywordHotkey(TExeWord&) override {}
  UniqueIcon KeywordIcon(const String&) override { return {}; }
  String IndexedItemPath(const String&) override { return u""; }
  std::optional<DropPort::TShortcut> ReadShortcut(const String&) override { return std::nullopt; }
  void WriteSettingsNow() override {}
  // SettingsDialogHost
  HWND OwnerWindow() override { return nullptr; }
  void LeaveTopmost() override {}
  String VersionText() override { return u"1.0.0.0"; }
  bool ScaledBuild() override { return true; }
  // The one answer that leaves a trace: it lets a test check that closing the dialog reports back
  // exactly once.
  void AfterSettingsDialog(bool) override { ++after; }
  HotkeyPort& KeywordHotkeys() override { return *this; }
  String LauncherInputText() override { return u""; }
  void Inform(const String&) override {}
  std::optional<String> AskText(const String&, const String&, const String&) override { return std::nullopt; }
  // HotkeyPort
  void AddHotkey(TExeWord&) override {}
  void RemoveHotkey(TExeWord&) override {}
  // ImportSourcePort
  bool IsInternetConnected() override { return false; }
  String EnrichLazyUrl(const String& url) override { return url; }
  bool DownloadToFile(const String&, const String&) override { return false; }

  // Has to stay above notes, which receives it on construction: members are initialised in the
  // order they are declared.
  qxtest::FakeHost notesHost;
  TNotes notes;
  int after = 0;
};

// Seen from inside the open dialog: which buttons nothing handles, and
// whether the keyword list has the focus.
StringList g_unwired;
// Proves that the callback ran. Without it, an empty g_unwired could also mean that nobody looked.
bool g_seen = false;
bool g_listFocused = false;

void CALLBACK LookAtTheOpenDialog(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer may fire before the dialog exists. It is left running then, so the look is tried
  // again at the next tick.
  if (!SetupForm) return;
  ::KillTimer(nullptr, id);
  g_seen = true;
  g_unwired = SetupForm->UnwiredButtons();
  const TControl* list = SetupForm->Control(u"KeyWordListView");
  // GetFocus reports the focus of the calling thread, which is the right one here because the
  // dialog's own message loop runs this callback.
  g_listFocused = list && ::GetFocus() == list->Handle();
  // Comes last: it ends the dialog, and everything above needs the form and its controls alive.
  SetupForm->Close();
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Settings;
    g_unwired.clear();
    g_seen = g_listFocused = false;
  }
  void TearDown() override {
    Settings = saved;
    KeywordList.Clear();
  }
  // Opens the dialog, lets the callback look at it and close it, and returns with the findings in
  // the globals. It expects host.after to be 0 on entry.
  void OpenAndLook(TSettingsOpening opening) {
    ::SetTimer(nullptr, 0, 50, &LookAtTheOpenDialog);
    OpenSettingsDialog(std::move(opening), host);
    EXPECT_TRUE(g_seen);
    EXPECT_EQ(host.after, 1);
  }
  TSettings saved;
  Host host;
};

// Every button of every page does something: none is left without a handler.
TEST_F(SettingsDialogTest, EveryButtonOfTheDialogHasItsHandler) {
  OpenAndLook({});
  EXPECT_TRUE(g_unwired.empty()) << ToUtf8(Join(g_unwired, u", "));
}

// Opened on the keyword list by any request, not only by "Keywords...", the
// dialog starts with the focus in the list.
TEST_F(SettingsDialogTest, OpeningsOnTheKeywordListFocusIt) {
  for (const int tag : {1, 4, 9}) {
    SCOPED_TRACE(tag);
    // The host lives through all three passes, so without this the second one would find 2 instead
    // of 1.
    host.after = 0;
    // Built anew in each pass because OpenAndLook takes it by move.
    TSettingsOpening opening;
    opening.tag = tag;
    OpenAndLook(std::move(opening));
    EXPECT_TRUE(g_listFocused);
  }
}

// "Settings..." while the dialog is open and maximized brings it to the front
// as it is; a minimized one comes back.
bool g_stayedMaximized = false, g_restoredFromMinimized = false;
// A timer callback gets no pointer of the caller's, so the test passes its host through this
// global and sets it before starting the timer.
Host* g_host = nullptr;
// Runs inside the open dialog and asks for it twice more, once maximized and once minimized. Both
// inner calls return at once, as the dialog already exists; only the outer call in the test waits
// for Close.
void CALLBACK OpenAgainWhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND dialog = SetupForm->Handle();
  ::ShowWindow(dialog, SW_MAXIMIZE);
  OpenSettingsDialog({}, *g_host);
  // Read before the window is minimized, since a minimized window no longer counts as zoomed.
  g_stayedMaximized = ::IsZoomed(dialog) != FALSE;
  ::ShowWindow(dialog, SW_MINIMIZE);
  OpenSettingsDialog({}, *g_host);
  g_restoredFromMinimized = !::IsIconic(dialog);
  SetupForm->Close();
}

TEST_F(SettingsDialogTest, OpeningAgainLeavesAMaximizedDialogAsItIs) {
  g_host = &host;
  ::SetTimer(nullptr, 0, 50, &OpenAgainWhileOpen);
  // Blocks until the callback has closed the dialog, so both flags are final when they are
  // checked.
  OpenSettingsDialog({}, host);
  EXPECT_TRUE(g_stayedMaximized);
  EXPECT_TRUE(g_restoredFromMinimized);
}

}  // namespace
