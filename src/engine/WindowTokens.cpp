/*
 * Turns internal window, mouse and launcher commands into calls on the window control and the
 * ports, and each outcome into a result for the interpreter. Commands that act on the window
 * formerly in front fetch its handle first and go through a second switch; the rest are settled in
 * the first one. Answers to queries leave through the UI port, into the input line or the text
 * view. Beyond the port pointers no state is kept here between calls.
 */
#include "engine/WindowTokens.h"

#include "store/ItemLines.h"

namespace qx {

namespace {

using T = TInternalToken;

// This list and the cases of RunOnTarget have to match. A token listed only here would end as
// NotHandled there, and one with a case only there would never reach it, because Run's own switch
// would send it to the default.
bool NeedsTarget(T token) {
  switch (token) {
    case T::WClose:
    case T::WMaximize:
    case T::WMinimize:
    case T::WRestore:
    case T::WOpen:
    case T::WArrangeGroup:
    case T::WAdjust:
    case T::WMaxHeight:
    case T::WMaxWidth:
    case T::WLeft:
    case T::WRight:
    case T::WTop:
    case T::WBottom:
    case T::WCenter: return true;
    default: return false;
  }
}

// Window handles are typed as signed 32-bit numbers.
WindowHandle HandleOf(int32_t value) { return static_cast<WindowHandle>(static_cast<intptr_t>(value)); }

}  // namespace

TTokenResult TWindowTokens::Run(TTokenCall& call) {
  if (NeedsTarget(call.token)) {
    // Without a target nothing happens, and the command still counts as done.
    const WindowHandle target = p_.ui->GetPrevForegroundWindow();
    if (target == 0) return TTokenResult::Done();
    return RunOnTarget(call, target);
  }
  TWindowControl& control = *p_.control;
  switch (call.token) {
    case T::WInfo: {
      // This handle is the unchecked one, so the window may already be gone. The word self or a
      // number replaces it; other text leaves it in place.
      WindowHandle window = p_.ui->StoredPrevForegroundWindow();
      if (Trim(LowerCase(call.argument)) == u"self") window = p_.ui->MainWindowHandle();
      else if (const auto typed = TryStrToInt(Trim(call.argument))) window = HandleOf(*typed);
      p_.ui->ShowTextInMemo(control.GetWindowInfoText(window));
      return TTokenResult::Done(TNoAfter::SetTrue);
    }
    case T::WHandle:
      // Text that is not a number brings nothing forward, yet the command still counts as done.
      if (const auto typed = TryStrToInt(Trim(call.argument))) p_.system->ForceForeground(HandleOf(*typed));
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::WQuorelix:
      // When the call returns false the command acts as a query, and the launcher's current
      // geometry becomes the answer.
      if (!control.ApplyLauncherGeometry(call.argument, call.second)) p_.ui->SetNewWord(control.GetLauncherGeometry());
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::WFindActive: return FindWindow(call, 0);
    case T::WFindClose: return FindWindow(call, 1);
    case T::GetMousePos:
      p_.ui->SetNewWord(control.GetMousePosText());
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::GetMousePosColor: {
      const auto answer = control.GetPixelColorText(call.argument, call.second);
      // A bad item is reported before the input line is touched, so its content stays.
      if (answer.badNumber) return TTokenResult::ConversionError(*answer.badNumber);
      p_.ui->SetNewWord(answer.text);
      return TTokenResult::Done(TNoAfter::SetTrue);
    }
    case T::SetMousePos: control.SetMousePosText(call.argument, call.second); return TTokenResult::Done();
    case T::MouseLeftClick:
    case T::MouseClick: control.MouseClickAt(call.argument, call.second, true); return TTokenResult::Done();
    case T::MouseRightClick: control.MouseClickAt(call.argument, call.second, false); return TTokenResult::Done();
    case T::SetPos: return SetPos(call);
    case T::MinimizeAll: p_.desktop->MinimizeAllWindows(); return TTokenResult::Done();
    case T::RestoreAll: p_.desktop->UndoMinimizeAll(); return TTokenResult::Done();
    case T::GrabWindow: p_.desktop->RememberForegroundWindow(); return TTokenResult::Done();
    default: return TTokenResult::NotHandled();
  }
}

TTokenResult TWindowTokens::RunOnTarget(TTokenCall& call, WindowHandle target) {
  TWindowControl& control = *p_.control;
  WindowSystemPort& system = *p_.system;
  switch (call.token) {
    case T::WClose: system.PostClose(target); break;
    case T::WMaximize: system.ShowWindowState(target, TShowState::Maximized); break;
    case T::WMinimize: system.ShowWindowState(target, TShowState::Minimized); break;
    case T::WRestore: system.ShowWindowState(target, TShowState::Restore); break;
    case T::WOpen: system.ShowWindowState(target, TShowState::Normal); break;
    case T::WArrangeGroup:
      // Only the query path returns early, with SetTrue; an applied geometry breaks out to the
      // plain Done at the end.
      if (control.ApplyWindowGeometry(target, call.argument, call.second)) break;
      p_.ui->SetNewWord(control.GetWindowGeometry(target));
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::WAdjust: control.AdjustWindowGeometry(target, call.argument, call.second); break;
    case T::WMaxHeight: control.MaximizeWindowAxis(target, true); break;
    case T::WMaxWidth: control.MaximizeWindowAxis(target, false); break;
    case T::WLeft:
    case T::WRight:
    case T::WTop:
    case T::WBottom: {
      // DockWindow counts left, right, top, bottom from 0, so the four tokens must stand
      // consecutively in the enum in that order; WTop then gives 2. A token inserted between them
      // would shift the side.
      const int side = static_cast<int>(call.token) - static_cast<int>(T::WLeft);
      if (const auto bad = control.DockWindow(target, side, call.argument, call.second))
        return TTokenResult::ConversionError(*bad);
      break;
    }
    case T::WCenter:
      if (call.argument.empty()) {
        control.CenterWindowOnMonitor(target, -1);
      } else if (const auto monitor = TryStrToInt(call.argument)) {
        control.CenterWindowOnMonitor(target, *monitor);
      } else {
        // Not a number: nothing happens, and handled stays as the tests
        // before this one left it.
        return TTokenResult::HandledUnchanged();
      }
      break;
    default: return TTokenResult::NotHandled();
  }
  return TTokenResult::Done();
}

// The mode has to fit the token: the token text chosen here locates the block, while the mode
// alone decides between bringing forward and closing. The pattern is cut from the upper-case
// command text.
TTokenResult TWindowTokens::FindWindow(TTokenCall& call, int mode) {
  const StringView token = call.token == T::WFindActive ? StringView(u"$WFINDACTIVE$") : StringView(u"$WFINDCLOSE$");
  const bool found = p_.control->FindWindowByPattern(mode, GetDelimitedValue(token, call.upper));
  // No match: a command that holds more than the block (a program to start
  // instead) goes on to the launch routine, which drops the block.
  const bool handled = found || IsBlank(RemoveDelimitedValue(token, call.upper));
  return {handled, TNoAfter::SetFalse, {}};
}

TTokenResult TWindowTokens::SetPos(TTokenCall& call) {
  String text = LowerCase(call.argument);
  // With an empty argument the position comes from the keyword's parameters, so call.keyword must
  // be valid in that case.
  if (text.empty()) text = LowerCase(ParametersArgument(*call.keyword, call.substitute));
  const size_t comma = text.find(u',');
  int x = kNotGiven;
  int y = kNotGiven;
  if (comma != String::npos) {
    if (const auto vx = TryStrToInt(StringView(text).substr(0, comma))) {
      x = *vx;
      if (const auto vy = TryStrToInt(StringView(text).substr(comma + 1))) y = *vy;
    }
  }
  // Both halves must have parsed: 100,200 moves the launcher, while 100 alone or 100,abc leaves y
  // at kNotGiven and nothing moves. A typed -20000 equals the marker and counts as missing too.
  if (x != kNotGiven && y != kNotGiven) p_.launcher->SetLauncherPosition(x, y);
  return TTokenResult::Done(TNoAfter::SetTrue);
}

}  // namespace qx
