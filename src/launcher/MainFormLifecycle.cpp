#include "launcher/MainFormLifecycle.h"

#include "launcher/ShowHideRules.h"
#include "store/Index.h"
#include "support/HookModes.h"

namespace qx {

bool TStartArguments::SafeMode() const { return LowerAZ(first) == u"-safemode"; }
bool TStartArguments::Wizard() const { return LowerAZ(first) == u"-wizard"; }

void StartConfiguredHooks(bool keep, const TSettings& settings, HookStartPort& hooks) {
  if (!keep) hooks.StopAllHooks();
  for (int mode : HookModesFor(settings.hookwin, settings.gamingmode)) hooks.StartHook(mode, settings.presstwicetime);
}

void RunFormCreate(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags, const TStartArguments& args) {
  const bool safe = args.SafeMode();
  port.SeedRandom();
  if (safe) port.SetInputText(kSafeModeNotice);
  else port.RememberForegroundWindow();
  port.SetHintHidePause(kHintHidePauseMs);

  // The wizard's skin is applied with the design below, not before. The
  // wizard waits for the user, who may meanwhile reach the window (tray icon,
  // hooks): the keywords are there first.
  String wizardSkin;
  if (flags.FirstStart || args.Wizard()) {
    port.ReadKeywords();
    wizardSkin = port.OpenAppWizard();
  }

  port.SetDoubleBuffering(settings.drawmode);
  if (settings.priority != 2) port.SetMainPriority(settings.priority);
  port.ParseSourceOrders();
  if (settings.popatcursor) port.SetPopUpPosition();
  else port.SetWindowPosition(settings.posx, settings.posy);
  if (settings.alwaystrayicon) port.AddTrayIcon();

  port.PrepareInputLine();
  port.SetDesign(wizardSkin);

  // Hotkeys after the design: registering may show a message over the window.
  if (settings.hotkey != 0 && !port.RegisterMainHotkey(settings.hotkeyadd, settings.hotkey)) {
    port.ReadKeywords();  // the message waits for the user, as the wizard does
    port.ShowWarning(kHotkeyFailedText, kHotkeyFailedCaption);
  }
  // Before the show: a keyword's hotkey pressed from now on waits in the
  // queue, also while the keywords are still to be built.
  port.RegisterAllHotkeys();
  port.SetArrowCursor();

  if (args.Hidden() && flags.HiddenStartPending && settings.hide) {
    port.SuppressFirstShow();
    port.ManageShowHide(false, false, 230);
  }
  const String& a = args.first;
  flags.SendToPending = args.HasFirst() && a != u"-s" && a != u"-r" && a != u"-i" && a != u"-I";

  if (!safe) StartConfiguredHooks(true, settings, port);
  port.LoadDefaultIcon();
  if (flags.FirstStart || settings.center != 0 || safe) port.CenterLauncher();

  int left = 0, top = 0, width = 0, height = 0;
  port.GetWindowPosition(left, top);
  port.GetDesktopSize(width, height);
  const int oldLeft = left, oldTop = top;
  ClampStartPosition(left, top, width, height);
  if (left != oldLeft || top != oldTop) port.SetWindowPosition(left, top);

  flags.StartupDone = true;
}

void RunFormStarted(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags, const TStartArguments& args) {
  const bool safe = args.SafeMode();
  // Before any message is handled (the show may have built them already):
  // keys typed since the show wait in the queue and meet the whole keyword
  // list. The tags follow the keywords.
  port.ReadKeywords();
  port.ParseScanDirsAndTags();
  // The workers start next; each checks safe mode itself.
  if (!settings.nolisticoncache && (settings.listicons || settings.listtitles)) port.StartIconCacher();
  if (port.IndexHasSources()) {
    if (settings.cacheindex) port.LoadScanCache();
    if (IndexAtStart(settings, true)) port.StartIndexRefresh(false);
  }
  if (!settings.importurl.empty() && !settings.importurlfast) port.StartInternetImport();

  if (settings.clipboardsniffer) port.JoinClipboardChain();
  // Whatever the viewer caught before the file is read is dropped.
  port.ClearClipHistory();
  if (!safe) port.ReadClipBoard();
  flags.ClipHistoryLoaded = !safe;
  if (port.AlarmPending()) port.EnableAlarmTimer();
}

void RunFirstPaint(LifecyclePort& port, TLauncherFlags& flags) {
  if (!flags.SendToPending) return;
  flags.SendToPending = false;
  port.OfferSendToWord();
}

bool RunFormClose(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags) {
  // A close while the settings dialog is open is dropped, not queued.
  if (flags.MainWindowClosing || port.SettingsDialogExists()) return false;
  flags.MainWindowClosing = true;
  port.CancelUwpRefresh();
  port.StopTimers();
  port.StopAllHooks();
  const bool workersEnded = port.WaitForWorkers();

  if (port.CommandWindowExists()) {
    port.ClearList();
    port.CloseCommandWindow();
  }
  settings.shutdowns += 1;
  port.WriteSettings();
  port.BackupDataFiles();
  port.SaveNotes();

  // A worker that outlived the wait may still reach the lists: leave them to
  // the end of the process rather than free them under it.
  if (workersEnded) port.FreeStoredLists();
  if (settings.cacheindex) port.SaveScanCache();
  port.CleanUpHotkeys();
  if (workersEnded) port.FreeRemainingLists();

  port.RemoveTrayIcon();
  if (settings.hotkey != 0) port.UnregisterMainHotkey();
  port.FreeTitleHint();
  // After the file was written, so that the user edits what is on disk.
  if (port.EditIniRequested()) port.OpenIniFile();
  port.FreeAlphaWindow();
  if (flags.ClipHistoryLoaded) port.WriteClipBoard();
  port.FreeClipHistory();
  port.Terminate();
  return true;
}

bool SaveOnQueryEndSession(const TLauncherFlags& flags, bool sessionMayEnd) {
  return flags.StartupDone && sessionMayEnd;
}

}  // namespace qx
