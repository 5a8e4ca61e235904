#include "launcher/win/SettingsHost_win.h"

#include "engine/Report.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/MainForm.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "store/GlobalLists.h"
#include "support/Messages.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

void TSettingsHost::Open(const TSettingsOpening& opening) { OpenSettingsDialog(opening, *this); }

HWND TSettingsHost::OwnerWindow() { return form_.Handle(); }

void TSettingsHost::LeaveTopmost() { form_.View().ApplyTopmost(false); }

String TSettingsHost::VersionText() { return GetVersionText(); }

bool TSettingsHost::ScaledBuild() { return IsScaledBuild(); }

void TSettingsHost::Unavailable(const String& what) {
  ::MessageBoxW(form_.Handle(), W(what + u" is not available yet."), W(String(kApplicationTitle)),
                MB_OK | MB_ICONINFORMATION);
}

void TSettingsHost::AfterSettingsDialog(bool centerChanged) {
  // Keywords added and never named go again.
  for (int i = KeywordList.Count() - 1; i >= 0; --i)
    if (KeywordList[i]->IsDefault()) KeywordList.Delete(i);
  form_.View().SetDesign(u"", false, true, u"");
  form_.Input().SetIconForCurrentWord();
  if (Settings.priority != 2) form_.lifecycle_->SetMainPriority(Settings.priority);
  if (Settings.hotkey != 0) {
    form_.lifecycle_->UnregisterMainHotkey();
    form_.lifecycle_->RegisterMainHotkey(Settings.hotkeyadd, Settings.hotkey);
  }
  form_.SaveSettings();
  if (centerChanged && Settings.center != 0) form_.CenterLauncher();
  for (int i = 0; i < KeywordList.Count(); ++i) {
    if (!KeywordList[i]->keywords.empty()) continue;
    ::MessageBoxW(form_.Handle(),
                  L"A keyword with no name was detected, this can cause problems with auto-completion. Please give "
                  L"the keyword a name.",
                  L"Warning", MB_OK);
    break;
  }
}

void TSettingsHost::OpenLink(TSetupLink link) {
  TLaunchOpener opener(form_.Engine().Launcher());
  TMakerPages pages(opener, Settings);
  switch (link) {
    case TSetupLink::CheckVersion: pages.CheckVersion(); break;
    case TSetupLink::WebSite: pages.WebSite(); break;
    case TSetupLink::Documentation: pages.OpenHelp(u""); break;
    case TSetupLink::SettingsHelp: pages.OpenSettingsHelp(u""); break;
  }
}

int TSettingsHost::MonitorCount() { return std::max(1, ::GetSystemMetrics(SM_CMONITORS)); }

// The notes window is not part of the program yet.
std::optional<TNotesGeometry> TSettingsHost::NotesWindowGeometry() { return std::nullopt; }

// No start page is shown or loaded without the internal browser.
void TSettingsHost::ResetStartPage(bool) {}

// The menus take their shortcut texts and check marks from the settings as they open.
void TSettingsHost::SetHelpShortcut(bool) {}
void TSettingsHost::SetMenuChecks(bool, bool, bool) {}

void TSettingsHost::StartIndexRefresh(bool force) {
  if (form_.workers_) form_.workers_->StartIndexRefresh(force);
}

bool TSettingsHost::IndexWorkerRunning() {
  return form_.workers_ && form_.workers_->Running(TWorkerKind::IndexCacher);
}

TTestScanResult TSettingsHost::TestScan(const TScanRow& row, const std::atomic<bool>& stop) {
  TScanSettings settings;
  settings.indexmode = Settings.indexmode;
  settings.includehidden = Settings.includehidden;
  settings.nolistprogramsiconcache = Settings.nolistprogramsiconcache;
  return RunTestScan(row, settings, TIndexPorts{form_.scanPort_, form_.indexSystem_, &PassesScanExcludeList}, stop);
}

}  // namespace qx
