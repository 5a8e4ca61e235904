/*
 * Connects the input line to the list content and to the command window that shows it.
 * BuildListContent takes a snapshot of the line and fills the content through TListServices;
 * DisplayList then has the command window show it. The command window may not exist, so calls to
 * it are guarded by CommandWindowExists. A one-shot timer delays the refresh after typing.
 */
#include "launcher/win/LineList_win.h"

#include <algorithm>

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "engine/WindowControl.h"
#include "launcher/win/CustomElements_win.h"
#include "matching/Completion.h"
#include "store/Exclude.h"
#include "store/Index.h"
#include "support/Messages.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Form.h"
#include "ui/KeyTiming.h"

namespace qx {

void TLineList::StopListTimer() { window_.StopTimer(kListTimer); }

void TLineList::RestartListTimer(int ms) {
  // Stopping first makes each call start the wait afresh, so a burst of calls ends in one refresh.
  // A delay of 0 or less becomes 1 ms.
  window_.StopTimer(kListTimer);
  window_.StartTimer(kListTimer, static_cast<UINT>(std::max(ms, 1)), [this] { ListTimerFired(); });
}

void TLineList::ListTimerFired() {
  // The timer would fire again by itself; it is stopped before the refresh so that a restart made
  // during the refresh survives.
  window_.StopTimer(kListTimer);
  parts_.refresh();
}

void TLineList::BuildListContent(const TListRequest& request) {
  TListInput input;
  input.text = parts_.edit.Text();
  input.selStart = parts_.edit.SelStart();
  input.selLength = parts_.edit.SelLength();
  const keytiming::Scope timing(keytiming::kListContent);
  qx::BuildListContent(input, request, services_);
}

void TLineList::DisplayList(bool doFocus, bool callerIsList) {
  const keytiming::Scope timing(keytiming::kDisplay);
  if (CommandWindowExists()) CmdForm->DisplayList(doFocus, callerIsList);
}

void TLineList::ClearList() {
  if (CommandWindowExists()) CmdForm->ClearList();
}

int TLineList::ListRowCount() { return ListContent.Count(); }

void TLineList::TakeNumberedRow(int digit) {
  if (CommandWindowExists()) CmdForm->TakeNumberedRow(digit);
}

// Both tests are needed: the form object can exist without a window handle.
bool TLineList::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

bool TLineList::CommandWindowVisible() { return CommandWindowExists() && CmdForm->Visible(); }

void TLineList::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

// The browser host alone knows whether the start page is shown.
bool TLineList::StartPageShown() {
  TBrowserHost* b = parts_.browser();
  return b && b->State().StartPageShown;
}

bool TLineList::EditorPanelVisible() { return CommandWindowExists() && CmdForm->EditorPanelVisible(); }

bool TLineList::EditorPanelHasFocusFree() {
  return EditorPanelVisible() && CmdForm->Visible() && CmdForm->EditorHasFocus();
}

void TLineList::SetMultiText(const String& text, int caret) {
  if (CommandWindowExists()) CmdForm->SetMultiText(text, caret);
}

void TLineList::DismissListCustomElements(bool dismissAll, bool dismissEdit) {
  parts_.elements.DismissListCustomElements(dismissAll, dismissEdit);
}

bool TLineList::ListElementVisible() { return CommandWindowExists() && parts_.elements.AnyVisible(); }

// --- The builder's services -----------------------------------------------------------

const TItemList& TLineList::TListServices::ListFolderForCompletion(const String& path) {
  // The call leaves its result in the global FileSystemList, so the reference shows whatever a
  // later listing puts there.
  parts_.completion.ListFolderForCompletion(path);
  return FileSystemList;
}

const TShellItemList* TLineList::TListServices::RefreshFolderCache(const String& folder, const String& mask) {
  TScanContext context{parts_.scan, {}, &PassesScanExcludeList};
  // The scan sees copies of these settings, taken anew for each refresh.
  context.settings.indexmode = Settings.indexmode;
  context.settings.includehidden = Settings.includehidden;
  context.settings.nolistprogramsiconcache = Settings.nolistprogramsiconcache;
  qx::RefreshFolderCache(FolderCache, folder, mask, static_cast<int64_t>(::GetTickCount64()), context);
  // Null tells the builder that the folder was not listed. Otherwise the pointer belongs to
  // FolderCache and is good only until the cache changes its items.
  return FolderCache.listed ? FolderCache.items.get() : nullptr;
}

void TLineList::TListServices::EnumOpenWindows(TWindowList& windows) { parts_.windowControl().EnumOpenWindows(windows); }

}  // namespace qx
