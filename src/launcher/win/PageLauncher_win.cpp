#include "launcher/win/PageLauncher_win.h"

#include <algorithm>

#include "skin/Skin.h"
#include "launcher/win/MainForm.h"
#include "store/Setup.h"

namespace qx {

void TPageLauncher::SetInputFromPage(const String& text) { form_.EngineUi().SetNewWord(text, false); }

void TPageLauncher::FocusInput() { form_.EngineUi().FocusInput(); }

void TPageLauncher::SelectAllInput() { form_.EngineUi().SelectAllInput(); }

void TPageLauncher::CaretToEnd() { form_.EngineUi().DropSelection(); }

void TPageLauncher::SetCaret(int position) {
  HWND edit = form_.WordEdit();
  if (!edit) return;
  const int n = ::GetWindowTextLengthW(edit);
  const int p = std::clamp(position, 0, n);
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(p), p);
}

String TPageLauncher::TitleText() { return form_.View().TitleText(); }

void TPageLauncher::SetTitleText(const String& text) { form_.View().SetTitleText(text); }

void TPageLauncher::DisplayTitle(bool hasHint) { form_.View().DisplayTitle(hasHint); }

void TPageLauncher::Aftercommand() { form_.Engine().Aftercommand(false); }

bool TPageLauncher::OpenUrlInBrowser(const String& url) {
  return form_.Engine().Launcher().OpenUrlInBrowser(url) > 32;
}

void TPageLauncher::AddToHistory(const String& text) { form_.Engine().AddToHistory(text, false); }

void TPageLauncher::DoExecute(const String& text, bool addHistory) {
  DoExecuteArgs args;
  args.mycmdline = text;
  args.forcenohist = !addHistory;
  args.forcenosound = true;
  form_.DoExecute(args);
}

uint32_t TPageLauncher::ListTextColor() { return SkinState.listTextColor; }

uint32_t TPageLauncher::TextBackColor() { return static_cast<uint32_t>(Settings.textbackcolor); }

}  // namespace qx
