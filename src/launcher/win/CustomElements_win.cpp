/*
 * Lets the shared routines for text output, editor and browser work on the real Windows controls.
 * The first group of methods hands this object to the free function of the same name, which can
 * then query and change the screen through the remaining methods. Those pass on to the command
 * window, the browser host, the view and the input line. Apart from the existence and visibility
 * queries, the methods that use CmdForm expect the command window to exist already, so
 * CmdWindowExists has to be settled first.
 */
#include "launcher/win/CustomElements_win.h"

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherView_win.h"
#include "store/Setup.h"
#include "ui/Dpi.h"

namespace qx {

// Up to this command window width the editor's label is the short one.
int TWinCustomElements::NarrowWidth() const { return ScaleDpi(440); }

bool TWinCustomElements::ShowTextInMemo(const String& text, bool focus) {
  // Without the qx:: prefix the name would find this class's own method instead of the shared
  // routine; the same holds for the wrappers below.
  return qx::ShowTextInMemo(*this, text, focus);
}

bool TWinCustomElements::ShowEditWindow(const String& text, bool focus, int caretPos, bool keepText) {
  return qx::ShowEditWindow(*this, Settings, text, focus, caretPos, keepText, NarrowWidth());
}

void TWinCustomElements::OpenEditWindowWithInput() { qx::OpenEditWindowWithInput(*this, Settings, NarrowWidth()); }

void TWinCustomElements::CloseEditWindow(bool keepList) { qx::CloseEditWindow(*this, Settings, keepList); }

bool TWinCustomElements::DismissListCustomElements(bool dismissAll, bool dismissEdit) {
  return qx::DismissListCustomElements(*this, Settings, dismissAll, dismissEdit);
}

void TWinCustomElements::DismissACustomElement() { qx::DismissACustomElement(*this, Settings); }

// --- The command window ---------------------------------------------------------------------------

bool TWinCustomElements::CmdWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }
// The existence test comes first and stops the expression, so asking before the command window is
// created gives false instead of using a null pointer.
bool TWinCustomElements::MemoVisible() { return CmdWindowExists() && CmdForm->TextMemoVisible(); }
void TWinCustomElements::HideMemo() { CmdForm->HideTextMemo(); }
bool TWinCustomElements::EditVisible() { return CmdWindowExists() && CmdForm->EditorPanelVisible(); }
void TWinCustomElements::HideEdit() { CmdForm->HideEditPanel(); }

// The host is fetched anew at each call and may be null, which counts as no browser.
bool TWinCustomElements::BrowserExists() {
  TBrowserHost* b = parts_.browser();
  return b && b->BrowserExist();
}

bool TWinCustomElements::BrowserVisible() {
  TBrowserHost* b = parts_.browser();
  return b && b->BrowserVisible(false, false);
}

void TWinCustomElements::DismissBrowser() {
  if (TBrowserHost* b = parts_.browser()) b->DismissBrowser(false);
}

void TWinCustomElements::HideCmdWindow() { CmdForm->Hide(); }
void TWinCustomElements::ClearListSelection() { CmdForm->ClearListSelection(); }
void TWinCustomElements::UpdateBadges() { parts_.view().UpdateBadges(); }

// Measures the client area, without the border. The rectangle starts zeroed, so a failed query
// gives a width of 0.
int TWinCustomElements::CmdWindowWidth() {
  RECT rc{};
  ::GetClientRect(CmdForm->Handle(), &rc);
  return rc.right - rc.left;
}

void TWinCustomElements::SetMemoText(const String& text) { CmdForm->SetMemoText(text); }
void TWinCustomElements::ShowMemo() { CmdForm->ShowMemo(); }
bool TWinCustomElements::FocusMemo() { return CmdForm->FocusMemo(); }
void TWinCustomElements::ApplyEditStyle(const TEditWindowStyle& style) { CmdForm->ApplyEditStyle(style); }
void TWinCustomElements::SetMultiText(const String& text, int caretPos) { CmdForm->SetMultiText(text, caretPos); }
void TWinCustomElements::ShowEdit() { CmdForm->ShowEditPanel(); }
void TWinCustomElements::FocusEdit() { CmdForm->FocusEditor(); }
int TWinCustomElements::EditCaret() { return CmdForm->EditorCaret(); }
void TWinCustomElements::LayoutForCustomElement() { CmdForm->LayoutForCustomElement(); }

// --- The input line ----------------------------------------------------------------------------

String TWinCustomElements::InputText() { return input_.Edit().Text(); }
int TWinCustomElements::InputCaret() { return input_.Edit().SelStart(); }
void TWinCustomElements::SetInputCaret(int pos) { input_.Edit().SetSel(pos, 0); }

void TWinCustomElements::ClearInput() {
  // The information goes with its timer; the line is left empty.
  parts_.view().DisplayIdleInfo(false);
  // InputShowsInfoText looks at both the view's idle information and this flag. If either stayed
  // set, the emptied line would still count as showing information.
  input_.Line().State().InfoTextInInput = false;
  input_.SetNewWord(String(), false, true);
}

void TWinCustomElements::FocusInput() { input_.Edit().FocusLine(); }

bool TWinCustomElements::InputShowsInfoText() {
  return parts_.view().IsIdleInfoShown() || input_.Line().State().InfoTextInInput;
}

TInputColors TWinCustomElements::InputColors() {
  // While the line is in its fail colour that colour is reported in place of the view's normal
  // one, and SetInputColors must recognise it when it comes back.
  const uint32_t text =
      parts_.inputLine().InputInFailColour() ? static_cast<uint32_t>(Settings.failcolor) : parts_.view().InputTextColour();
  return {text, parts_.view().TitleColour()};
}

void TWinCustomElements::SetInputColors(const TInputColors& colors) {
  // True only if the line is still in its fail colour and the caller hands that same colour back.
  // With failcolor 255 and text 255 only the title colour changes, so the fail colour is not
  // stored as the view's normal one. With text 0 the fail state is ended first and 0 becomes the
  // text colour.
  const bool fail = parts_.inputLine().InputInFailColour() && colors.text == static_cast<uint32_t>(Settings.failcolor);
  if (!fail) {
    if (parts_.inputLine().InputInFailColour()) parts_.inputLine().ResetInputColour();
    parts_.view().SetTextColours(colors.text, colors.title);
  } else {
    parts_.view().SetTextColours(parts_.view().InputTextColour(), colors.title);
  }
}

void TWinCustomElements::RefreshList() { input_.ProcessInput(TInputAction::Refresh); }

void TWinCustomElements::ClearPendingRefresh() { input_.Line().State().ListRefreshWanted = false; }

}  // namespace qx
