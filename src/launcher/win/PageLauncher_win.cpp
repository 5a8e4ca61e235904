/*
 * Carries a page's requests to the launcher part that owns them: the input line, the view or the
 * command engine, with colours read from the global skin and settings. The engine is asked for at
 * each use, so requests made before it exists do nothing or, for a link, return false.
 */
#include "launcher/win/PageLauncher_win.h"

#include <algorithm>

#include "engine/Execute.h"
#include "skin/Skin.h"
#include "launcher/win/LauncherView_win.h"
#include "store/Setup.h"

namespace qx {

void TPageLauncher::SetInputFromPage(const String& text) { parts_.inputLine.SetNewWord(text, false); }

void TPageLauncher::FocusInput() { parts_.inputLine.FocusInput(); }

void TPageLauncher::SelectAllInput() { parts_.inputLine.SelectAllInput(); }

void TPageLauncher::CaretToEnd() { parts_.inputLine.DropSelection(); }

void TPageLauncher::SetCaret(int position) {
  HWND edit = parts_.line;
  if (!edit) return;
  const int n = ::GetWindowTextLengthW(edit);
  // In a line of 5 characters, 9 becomes 5 and -3 becomes 0. Equal start and end place the caret
  // without selecting text.
  const int p = std::clamp(position, 0, n);
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(p), p);
}

String TPageLauncher::TitleText() { return parts_.view.TitleText(); }

void TPageLauncher::SetTitleText(const String& text) { parts_.view.SetTitleText(text); }

void TPageLauncher::DisplayTitle(bool hasHint) { parts_.view.DisplayTitle(hasHint); }

void TPageLauncher::Aftercommand() {
  if (TExecuteEngine* engine = parts_.engine()) engine->Aftercommand(false);
}

bool TPageLauncher::OpenUrlInBrowser(const String& url) {
  TExecuteEngine* engine = parts_.engine();
  // As with ShellExecute, results up to 32 are errors.
  return engine && engine->Launcher().OpenUrlInBrowser(url) > 32;
}

void TPageLauncher::AddToHistory(const String& text) {
  if (TExecuteEngine* engine = parts_.engine()) engine->AddToHistory(text, false);
}

void TPageLauncher::DoExecute(const String& text, bool addHistory) {
  DoExecuteArgs args;
  args.mycmdline = text;
  args.forcenohist = !addHistory;
  args.forcenosound = true;
  parts_.execute(args);
}

uint32_t TPageLauncher::ListTextColor() { return SkinState.listTextColor; }

uint32_t TPageLauncher::TextBackColor() { return static_cast<uint32_t>(Settings.textbackcolor); }

}  // namespace qx
