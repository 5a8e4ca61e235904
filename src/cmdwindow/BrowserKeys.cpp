/*
 * Turns function keys that arrive while a web page has the focus into launcher actions, with one
 * key table for the command window's own browser and one for stand-alone windows. Each Invoke asks
 * a Decide function for an action and then carries it out through a port, so the tables themselves
 * touch no window. The result tells the caller whether the key was taken or goes on to the page.
 * Internal actions marked deferred pass through the scheduler first, while a stand-alone window
 * queues its own close.
 */
#include "cmdwindow/BrowserKeys.h"

#include "store/Setup.h"

namespace qx {

// Combinations without an entry return a default decision, whose None action leaves the key to the
// page. The second value marks actions that must wait until the key event is over.
InternalKeyDecision DecideInternalBrowserKey(BrowserKeyKind kind, int vk, bool shift,
                                             bool expandf4) {
  using A = InternalKeyAction;
  if (kind == BrowserKeyKind::KeyDown) {
    switch (vk) {
      case kVkF1: return {A::StartPageOrHelp, false};
      case kVkF2: return shift ? InternalKeyDecision{A::FocusInputAndRemoveBrowser, true}
                               : InternalKeyDecision{A::ToggleBrowser, false};
      case kVkF4: return expandf4 ? InternalKeyDecision{A::ExpandedEditor, false}
                                  : InternalKeyDecision{};
      case kVkF8: return {shift ? A::LaunchUrl : A::UrlToInput, false};
      case kVkF9: return shift ? InternalKeyDecision{A::OpenInNewWindow, true}
                               : InternalKeyDecision{};
      case kVkF11: return shift ? InternalKeyDecision{A::StandaloneFullScreen, true}
                                : InternalKeyDecision{A::CenterLauncher, false};
      default: return {};
    }
  }
  // Windows reports F10 as a system key, so it is matched here and not in the switch above. Alt+F4
  // is a system key too and falls through to None, even with expandf4 on.
  if (kind == BrowserKeyKind::SystemKeyDown && vk == kVkF10) {
    // Removing the browser inside its own key event would free the control
    // under the engine's feet, so this one waits like the other removals.
    return shift ? InternalKeyDecision{A::StandaloneWindow, true}
                 : InternalKeyDecision{A::ExpandedEditor, false};
  }
  return {};
}

bool TAcceleratorKeyHandler::Invoke(BrowserKeyKind kind, int virtualKey) {
  if (kind != BrowserKeyKind::KeyDown && kind != BrowserKeyKind::SystemKeyDown) return false;
  const InternalKeyDecision d =
      DecideInternalBrowserKey(kind, virtualKey, port_.ShiftDown(), settings_.expandf4);
  if (d.action == InternalKeyAction::None) return false;
  // The key counts as taken at once, although a deferred action runs later. The action is captured
  // by value because d is gone by then.
  if (d.deferred)
    // The handler goes with the control it is registered on; the port and the
    // settings live as long as the command window.
    later_.RunAfter(kBrowserKeyDeferMs, [&port = port_, &settings = settings_, a = d.action] {
      RunInternalKeyAction(port, settings, a);
    });
  else
    RunInternalKeyAction(port_, settings_, d.action);
  return true;
}

// Both the immediate and the delayed path end here, so startf1 and the page's URL are read when
// the action runs, not when the key was decided.
void RunInternalKeyAction(BrowserKeyPort& port, const TSettings& settings,
                          InternalKeyAction action) {
  using A = InternalKeyAction;
  switch (action) {
    case A::None: break;
    case A::StartPageOrHelp:
      if (settings.startf1)
        port.ToggleBrowserStartPage();
      else
        port.OpenHelp();
      break;
    case A::FocusInputAndRemoveBrowser:
      port.FocusInput();
      port.RemoveBrowser();
      break;
    case A::ToggleBrowser: port.ToggleBrowser(); break;
    case A::ExpandedEditor: port.OpenExpandedEditor(); break;
    case A::LaunchUrl: port.LaunchUrl(port.BrowserUrl()); break;
    case A::UrlToInput: port.SetNewWord(port.BrowserUrl()); break;
    case A::OpenInNewWindow: port.BrowserWin(0, 0, String()); break;
    case A::StandaloneWindow: port.BrowserWin(1, 0, String()); break;
    case A::StandaloneFullScreen: port.BrowserWin(1, 1, String()); break;
    case A::CenterLauncher: port.CenterLauncher(); break;
  }
}

ExternalKeyDecision DecideExternalBrowserKey(BrowserKeyKind kind, int vk, bool shift,
                                             bool maximized) {
  using A = ExternalKeyAction;
  if (kind != BrowserKeyKind::KeyDown) return {};
  switch (vk) {
    case kVkF2: return shift ? ExternalKeyDecision{A::Close} : ExternalKeyDecision{};
    // F6 alone closes the window after handing over its page; Shift+F6 leaves it open.
    case kVkF6: return {A::BackToInternal, !shift, false};
    case kVkF8: return {shift ? A::LaunchUrlAndClose : A::UrlToInput, false, false};
    case kVkEscape:
      // Esc on a maximized window only leaves full screen, and a further Esc closes it. Shift+Esc
      // closes in one step.
      if (!shift && maximized) return {A::LeaveFullScreen, false, true};
      return {A::Close, false, true};
    case kVkF11: return {maximized ? A::LeaveFullScreen : A::EnterFullScreen, false, true};
    default: return {};
  }
}

bool TAcceleratorKeyHandlerExternal::Invoke(BrowserKeyKind kind, int virtualKey,
                                            BrowserFormPort* form) {
  if (kind != BrowserKeyKind::KeyDown) return false;
  const bool shift = port_.ShiftDown();
  const ExternalKeyDecision d =
      DecideExternalBrowserKey(kind, virtualKey, shift, form && form->Maximized());
  if (d.action == ExternalKeyAction::None) return false;
  // Without a window Esc and F11 go on to the page, while Shift+F2, F6 and F8 are still swallowed.
  if (!form) return !d.needsWindow;  // nothing to act on without the window
  using A = ExternalKeyAction;
  switch (d.action) {
    case A::None: break;
    case A::Close: form->CloseAsync(); break;
    case A::BackToInternal:
      // The URL is read before the close is queued, since closing frees the window.
      port_.OpenInInternalBrowser(form->Url());
      port_.ShowLauncherKeepingInput();
      if (d.closeAfter) form->CloseAsync();
      break;
    case A::LaunchUrlAndClose:
      port_.LaunchUrl(form->Url());
      form->CloseAsync();
      break;
    case A::UrlToInput:
      port_.SetNewWord(form->Url());
      port_.ShowLauncherKeepingInput();
      break;
    case A::LeaveFullScreen: form->SetFullScreen(false); break;
    case A::EnterFullScreen: form->SetFullScreen(true); break;
  }
  return true;
}

}  // namespace qx
