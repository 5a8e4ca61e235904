/*
 * Connects the pinning rules and the reading of dropped files to the real windows. Pin commands go
 * into rows_, which calls back through the port methods here for the list's rows, the input text,
 * a refresh or a toast. A dropped path goes from either drop target to Receive, is turned into a
 * keyword, with shortcuts read through COM, and ends in the openEditor callback.
 */
#include "launcher/win/PinnedRows_win.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "cmdwindow/win/CmdForm.h"
#include "launcher/InputKeys.h"
#include "matching/ListContent.h"
#include "launcher/win/LauncherInput_win.h"
#include "store/GlobalLists.h"
#include "support/win/JvBMPListBox.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Com.h"
#include "ui/WinText.h"

namespace qx {

// --- Pinned rows -------------------------------------------------------------------------

TWinPinnedRows::TWinPinnedRows(TLauncherInput& input) : input_(input), rows_(PinnedRowsData{}, *this) {}

void TWinPinnedRows::TogglePin(bool fromMenu) { rows_.TogglePinCurrent(fromMenu); }

void TWinPinnedRows::PinInputItem() {
  // Both menus toggle with fromMenu true, so this flag, raised before the call, is what sets the
  // input menu's request apart.
  rows_.PinFromInputMenu = true;
  rows_.TogglePinCurrent(true);
}

void TWinPinnedRows::MovePinned(bool up, int posi) { rows_.MoveSelectedPinned(up, posi); }

bool TWinPinnedRows::CommandWindowExists() { return input_.List().CommandWindowExists(); }

bool TWinPinnedRows::CommandWindowVisible() { return input_.List().CommandWindowVisible(); }

// The qualifier picks the namespace's variable; without it the name would mean this method.
bool TWinPinnedRows::PinnedShown() { return qx::PinnedShown; }

// CmdForm is touched only once the command window exists. Until then there is no selected row
// (-1), and the row queries below answer 0, empty text or null.
int TWinPinnedRows::SelectedRow() { return CommandWindowExists() ? CmdForm->SelectedRow() : -1; }

int TWinPinnedRows::ListRowCount() { return CommandWindowExists() ? CmdForm->RowCount() : 0; }

String TWinPinnedRows::RowText(int row) { return CommandWindowExists() ? CmdForm->RowText(row) : String(); }

const TListObject* TWinPinnedRows::RowObject(int row) {
  return CommandWindowExists() ? CmdForm->RowObject(row) : nullptr;
}

String TWinPinnedRows::InputText() { return input_.Edit().Text(); }

void TWinPinnedRows::RefreshList() { input_.Line().ProcessInput(TInputAction::Refresh, kSenderRefreshPinned); }

bool TWinPinnedRows::ListCanFocus() {
  if (!CommandWindowVisible()) return false;
  // A visible command window is not enough: the list itself may be hidden or disabled, and a
  // disabled window cannot take the focus.
  const HWND list = CmdForm->EntryList().Handle();
  return list && ::IsWindowVisible(list) && ::IsWindowEnabled(list);
}

void TWinPinnedRows::FocusListAndSelect(int row) {
  if (CommandWindowExists()) CmdForm->FocusListAndSelect(row);
}

void TWinPinnedRows::Toast(const String& text) { input_.Window().Toast(text); }

void TWinPinnedRows::ResetCurrentSearch(bool clearText) { input_.Line().ResetCurrentSearch(clearText); }

// --- Dropped files -----------------------------------------------------------------------

namespace {

// No user interface, no update of the link, no search and no link tracking.
constexpr DWORD kResolveQuietly = DWORD(SLR_NO_UI) | DWORD(SLR_ANY_MATCH) | DWORD(SLR_NOUPDATE) |
                                   DWORD(SLR_NOSEARCH) | DWORD(SLR_NOTRACK);

}  // namespace

TWinDroppedFiles::TWinDroppedFiles(std::function<void(const String&)> tellUser,
                                   std::function<void(std::unique_ptr<TExeWord>)> openEditor)
    : tellUser_(std::move(tellUser)), openEditor_(std::move(openEditor)) {
  for (TExplorerDrop* t : {&target_, &alphaTarget_}) {
    t->SetAllowFolders(true);
    // The handler holds this, so the object must stay at its address; the deleted copy operations
    // see to that.
    t->OnDropped = [this](TExplorerDrop&, const std::vector<String>& files, int count, int, int) {
      // Of three files dropped together only the first is received.
      if (count > 0) Receive(files.front());
    };
  }
}

void TWinDroppedFiles::AcceptDropsOn(HWND window) { target_.SetDestinationControl(window); }

void TWinDroppedFiles::AcceptAlphaDropsOn(HWND window) { alphaTarget_.SetDestinationControl(window); }

void TWinDroppedFiles::Receive(const String& path) {
  // Passes itself as the shortcut reader, so the conversion can call back into ReadShortcut. A
  // null word opens no editor.
  std::unique_ptr<TExeWord> word = KeywordFromDroppedFile(path, *this);
  if (word && openEditor_) openEditor_(std::move(word));
}

std::optional<DropPort::TShortcut> TWinDroppedFiles::ReadShortcut(const String& path) {
  // COM for the calling thread while the shortcut is read.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  // Declared after com, so both pointers are released before the apartment is left.
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  // The order matters: each call needs the object the one before it produced, and the first
  // failure stops the chain.
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())) || FAILED(file->Load(W(path), STGM_READ))) {
    // A shortcut that cannot be read would otherwise vanish without a word.
    tellUser_(u"The shortcut \"" + path + u"\" could not be read.");
    return std::nullopt;
  }
  // A target that moved keeps the stored path: nothing searches for it.
  link->Resolve(nullptr, kResolveQuietly);
  TShortcut out;
  wchar_t buf[MAX_PATH] = {};
  if (SUCCEEDED(link->GetPath(buf, MAX_PATH, nullptr, 0))) out.target = FromW(buf);
  // Emptied before each call, so one field's text cannot turn up in the next. A field whose call
  // fails stays empty and the shortcut still counts as read.
  buf[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH))) out.workdir = FromW(buf);
  buf[0] = 0;
  if (SUCCEEDED(link->GetArguments(buf, MAX_PATH))) out.arguments = FromW(buf);
  return out;
}

}  // namespace qx
