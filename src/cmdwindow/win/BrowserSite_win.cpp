/*
 * Connects the internal browser to the running program. Calls about the command window go to the
 * global CmdForm once its window is known to exist, calls about the input line and notices go
 * mainly to the two hosts given at construction, and others go through the optional functions in
 * links_, where an unset one means no action or a negative result. The same object makes the page
 * controls for the command window's panel and for stand-alone windows. It owns those windows in
 * forms_ from a successful open until a scheduled task erases them after their close.
 */
#include "cmdwindow/win/BrowserSite_win.h"

#include "cmdwindow/win/CmdForm.h"
#include "cmdwindow/win/WebBrowserEngine_win.h"
#include "store/GlobalLists.h"
#include "store/Incognito.h"
#include "store/KeywordList.h"
#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "ui/MessageDlgCaptions.h"

namespace qx {

TCmdBrowserSite::~TCmdBrowserSite() = default;

std::unique_ptr<EmbeddedBrowserControl> TCmdBrowserSite::CreateEmbedded(const String&, BrowserEngineEvents& events) {
  if (!CommandWindowExists()) return nullptr;
  return CreateEmbedded(CmdForm->BrowserParent(), events);
}

std::unique_ptr<BrowserControl> TCmdBrowserSite::CreateFallback(const String&, BrowserEngineEvents& events) {
  if (!CommandWindowExists()) return nullptr;
  return CreateFallback(CmdForm->BrowserParent(), events);
}

// The embedded engine's SDK header and runtime loader are not part of this
// build: its control belongs here, created asynchronously and reporting
// OnCreateCompleted. Until then the host, and every stand-alone window, falls
// back at once.
std::unique_ptr<EmbeddedBrowserControl> TCmdBrowserSite::CreateEmbedded(HWND, BrowserEngineEvents&) {
  return nullptr;
}

// The system's web-browser control; none without the system's HTML engine.
std::unique_ptr<BrowserControl> TCmdBrowserSite::CreateFallback(HWND window, BrowserEngineEvents& events) {
  return CreateWebBrowserControl(window, events);
}

bool TCmdBrowserSite::OpenBrowserForm(const String& url, bool fullScreen, bool fallbackInUse,
                                      ExternalKeyPort& keys) {
  // The form gets this site as its owner, so its page controls come from the HWND overloads above
  // and its close is reported to FormClosed.
  auto form = std::make_unique<TBrowserForm>(*this, keys);
  // A form that could not open is destroyed on this return and never enters forms_.
  if (!form->Open(url, fullScreen, fallbackInUse)) return false;
  forms_.push_back(std::move(form));
  return true;
}

void TCmdBrowserSite::FormClosed(TBrowserForm& form) {
  // The form is still inside its own call here, so freeing it must wait for the task. The task
  // compares the kept address with the owned pointers and does not read through it; an address
  // that is no longer listed is simply not found.
  TBrowserForm* closed = &form;
  auto drop = [this, closed] {
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
      if (it->get() == closed) {
        // Erasing frees the form and invalidates the iterator, so the search has to end here.
        forms_.erase(it);
        return;
      }
  };
  // Without a scheduler the closed window stays until the site goes.
  if (links_.later) links_.later->RunAfter(0, drop);
}

void TCmdBrowserSite::ShowLauncherKeepingInput() {
  if (links_.showLauncherKeepingInput) links_.showLauncherKeepingInput();
}

// The object can exist before its window does, so both are tested.
bool TCmdBrowserSite::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

bool TCmdBrowserSite::CommandWindowVisible() { return CommandWindowExists() && CmdForm->Visible(); }

void TCmdBrowserSite::HideTextView() {
  if (CommandWindowExists() && CmdForm->TextMemoVisible()) CmdForm->HideTextMemo();
}

void TCmdBrowserSite::HideOtherElements() {
  if (!CommandWindowExists()) return;
  if (CmdForm->TextMemoVisible()) CmdForm->HideTextMemo();
  if (CmdForm->EditorPanelVisible()) CmdForm->HideEditPanel();
}

void TCmdBrowserSite::DisplayListForCustomDisplay() {
  if (CommandWindowExists()) CmdForm->DisplayList(false, false);
}

void TCmdBrowserSite::ShowCustomElement() {
  if (CommandWindowExists()) CmdForm->SetBrowserElement(true);
}

void TCmdBrowserSite::DismissCustomElement() {
  if (!CommandWindowExists()) return;
  // Cleared before the question below, so that the answer is about the elements that remain.
  CmdForm->SetBrowserElement(false);
  // The window stays only for another element.
  if (!CmdForm->AnyCustomElementVisible()) CmdForm->DisplayList(false, false);
}

bool TCmdBrowserSite::BrowserIsFocusedElement() {
  if (!CommandWindowExists() || !CmdForm->BrowserElementShown()) return false;
  // The page's control is the only element besides the list, text output and
  // editor that can hold the focus inside the command window.
  HWND focus = ::GetFocus();
  // IsChild also accepts deeper descendants, so a window nested inside the page's control counts.
  // GetFocus gives null when the focus belongs to another thread's queue, and the answer is then
  // false.
  return focus && ::IsChild(CmdForm->Handle(), focus) && !CmdForm->ListHasFocus() &&
         !CmdForm->EditorHasFocus();
}

void TCmdBrowserSite::UpdateBadges() {
  if (links_.updateBadges) links_.updateBadges();
}

void TCmdBrowserSite::FocusInput() { input_.FocusInput(); }

void TCmdBrowserSite::Notify(const String& text) { window_.Toast(text); }

String TCmdBrowserSite::BrowserDataFolder() {
  const String data = GetAppDataFolder();
  return IsIncognitoFor(incognito::kPrivateBrowserData) ? data + u"incognito" : data;
}

void TCmdBrowserSite::DeleteBrowserData() {
  const String data = GetAppDataFolder();
  // With an empty data folder the path would shrink to the bare relative name, so nothing is
  // deleted then.
  if (!data.empty()) DeleteFolderSilent(data + u"EBWebView");
}

bool TCmdBrowserSite::KeywordAlive(const TExeWord* keyword) {
  return keyword && KeywordList.IndexOf(keyword) >= 0;
}

void TCmdBrowserSite::SendText(const String& text, int type) {
  if (links_.sendText) links_.sendText(text, type);
}

// A visible window that shows just the list or the page gives false.
bool TCmdBrowserSite::CommandWindowShowsElement() {
  return CommandWindowExists() && CmdForm->Visible() &&
         (CmdForm->TextMemoVisible() || CmdForm->EditorPanelVisible());
}

bool TCmdBrowserSite::InputEmpty() { return input_.InputText().empty(); }

bool TCmdBrowserSite::InputWhollySelected() {
  HWND edit = links_.inputEdit ? links_.inputEdit() : nullptr;
  if (!edit) return false;
  DWORD from = 0, to = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const int n = ::GetWindowTextLengthW(edit);
  // For a text of 5 characters the selection must run from 0 to 5. An empty line also reports 0 to
  // 0 with length 0, which n > 0 keeps from counting as selected.
  return n > 0 && from == 0 && static_cast<int>(to) == n;
}

bool TCmdBrowserSite::InputShowsIdleInfo() {
  return links_.inputShowsIdleInfo && links_.inputShowsIdleInfo();
}

int TCmdBrowserSite::Launch(const LaunchRequest& request) {
  // Without a launch function the caller gets the same code as for a failed launch.
  return links_.launch ? links_.launch(request) : kLaunchBrowserFailed;
}

void TCmdBrowserSite::OpenHelp() {
  if (links_.openHelp) links_.openHelp();
}

void TCmdBrowserSite::OpenExpandedEditor() {
  if (links_.openExpandedEditor) links_.openExpandedEditor();
}

void TCmdBrowserSite::SetNewWord(const String& text) {
  if (links_.setNewWord) links_.setNewWord(text);
}

void TCmdBrowserSite::CenterLauncher() {
  if (links_.centerLauncher) links_.centerLauncher();
}

bool TCmdBrowserSite::OpenUrlInBrowser(const String& url) {
  return links_.openUrlInBrowser && links_.openUrlInBrowser(url);
}

}  // namespace qx
