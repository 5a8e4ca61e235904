/*
 * Builds the launcher's popup menus and carries out what the user picks in them. The main and tray
 * menus come from command tables, and an entry's id is a base plus its table index, so a pick
 * leads straight back to its command. The menus for the input line and the list rows start in
 * ShowItemContextMenu, which asks for a plan, stores a copy of the target in the shared MenuItem
 * and then opens the menu that the plan chose. The actions of the clipboard and window menus read
 * MenuItem after the menu has closed, so it must be filled before either opens. Key shortcuts run
 * through the same RunMainCommand as menu picks.
 */
#include "launcher/win/Menus_win.h"

#include <commdlg.h>

#include <memory>
#include <string_view>

#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "engine/InstanceRequests.h"
#include "engine/Launch.h"
#include "engine/Report.h"
#include "engine/TextMacros.h"
#include "engine/TextRules.h"
#include "engine/WindowControl.h"
#include "engine/win/ShellLaunch.h"
#include "engine/win/TextDesktop_win.h"
#include "support/Messages.h"
#include "launcher/ShowHideRules.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/NotesHost_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "store/SettingsFile.h"
#include "support/tools.h"
#include "support/win/JvBMPListBox.h"
#include "support/win/MyShellCtrls.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Handle.h"
#include "ui/InputBox.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

// --- What a context menu was opened for ---------------------------------------------
// A copy, not the row's object: an action may rebuild the list under it.
struct TMenuContext {
  // Null when the menu was opened for plain text or for a kind of object that CopyObject does not
  // know.
  std::unique_ptr<TListObject> object;
  // The text of the input line or list row the menu belongs to; Launch, Select and Switch To work
  // from it and not from the object.
  String text;
};
// One context for all item menus: each call of ShowItemContextMenu replaces it, so a pointer taken
// from it is good only until the next menu is opened.
TMenuContext MenuItem;

// Clones by the concrete type, as each kind has its own Clone. Null and other kinds give null, so
// a new kind of list object needs a line here before its menu can act on it.
std::unique_ptr<TListObject> CopyObject(const TListObject* o) {
  if (auto* w = dynamic_cast<const TMyWindowItem*>(o)) return w->Clone();
  if (auto* c = dynamic_cast<const TMyClipItem*>(o)) return c->Clone();
  if (auto* s = dynamic_cast<const TMyShellItem*>(o)) return s->Clone();
  if (auto* f = dynamic_cast<const TMyFuzzyItem*>(o)) return f->Clone();
  return nullptr;
}

// Null unless the last menu was opened for a window item.
const TMyWindowItem* MenuWindow() { return dynamic_cast<const TMyWindowItem*>(MenuItem.object.get()); }

// A negative value means that the high bit is set, which is how GetKeyState reports a key that is
// down.
bool ShiftHeld() { return ::GetKeyState(VK_SHIFT) < 0; }

TMenuItem Item(UINT id, const String& caption, const String& shortcut = {}) {
  TMenuItem m;
  m.id = id;
  m.caption = caption;
  m.shortcut = shortcut;
  return m;
}

// The shortcut the main menu shows for an entry under the current settings.
String MainShortcut(const TMenuCommand& c, const TMainMenuState& s) {
  // RunMainMenuShortcut matches keys against this same text, so the key shown and the key that
  // works stay the same. With startf1 on, for example, the help entry shows Shift+F1 and plain F1
  // no longer matches it.
  const std::string_view name = c.name;
  if (name == "ExpandEdit" && s.expandf4) return u"F4";
  if (name == "Help1" && s.startf1) return u"Shift+F1";
  return c.shortcut;
}

// The line's own keys already run these; a second run from the menu table
// would do the work twice (Ctrl+R reverses, F10/F4 open the editor, the edit
// copies and pastes by itself).
bool KeyHandledByLine(std::string_view name) {
  return name == "reverse1" || name == "ExpandEdit" || name == "Copy1" || name == "Cut1" || name == "Paste1" ||
         name == "Pinitem1";
}

// --- Shell menus ------------------------------------------------------------------------
// The shell's menu extensions draw their submenus through their owner's
// messages; this window is that owner and hands the messages on.
class TShellMenuOwner final : public TForm {
 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    // The message goes to the shell first and falls through to the form when no shell menu takes
    // it. Only WM_MENUCHAR passes its result back, because Windows reads from that value which
    // entry the typed letter selects.
    if (msg == WM_INITMENUPOPUP || msg == WM_DRAWITEM || msg == WM_MENUCHAR || msg == WM_MEASUREITEM) {
      LRESULT result = 0;
      if (HandleShellMenuMessage(msg, wp, lp, &result)) return msg == WM_MENUCHAR ? result : 0;
    }
    return TForm::OnMessage(msg, wp, lp);
  }
};

// Lets the pin entries inside a shell menu act on the launcher's own pins. It holds a reference
// and lives on the stack of ShowShellMenu, so it is good only while that call runs.
class TShellMenuPins final : public PinMenuActions {
 public:
  TShellMenuPins(TWinPinnedRows& pins, bool fromInput) : pins_(pins), fromInput_(fromInput) {}
  void TogglePinCurrent() override {
    // A menu opened from the input line pins what was typed; one opened from the list toggles the
    // row.
    if (fromInput_)
      pins_.PinInputItem();
    else
      pins_.TogglePin(true);
  }
  void MoveSelectedPinned(bool up) override { pins_.MovePinned(up, 0); }

 private:
  TWinPinnedRows& pins_;
  bool fromInput_;
};

// A shell item standing for a path: root its folder, name its file name.
TMyShellItem TemporaryShellItem(const String& path) {
  TMyShellItem item;
  item.path = path;
  const size_t slash = path.find_last_of(u"\\/");
  // "C:\tools\a.exe" has its last slash at 8 and gives the root "C:\tools" and the name "a.exe".
  // For "C:\a.exe" the slash is at 2 after a colon, so three characters are kept: "C:\" is the
  // root folder, while "C:" alone would mean the drive's current folder. Without a slash the whole
  // path serves as both root and name.
  item.root = slash == String::npos ? path : path.substr(0, slash == 2 && path[1] == u':' ? 3 : slash);
  item.name = slash == String::npos ? path : path.substr(slash + 1);
  return item;
}

// --- The clipboard-entry menu --------------------------------------------------------------
class TClipMenuHost final : public IClipMenuHost {
 public:
  // Keeps a reference to the parts and does not copy them, so a host must not outlive the menu
  // object that made it.
  TClipMenuHost(const TLauncherMenus::Parts& parts, HWND window) : parts_(parts), window_(window) {}
  bool SetClipboardText(const String& text) override { return parts_.desktop.SetClipboardText(text); }
  void TransformClipboard(const String& rules) override {
    TWinClipboardText clipboard(window_);
    String report;
    // Works on the clipboard itself and not on the entry, so the entry's text has to be on the
    // clipboard before this is called. A report comes back as text and is shown only when there is
    // one.
    RegexTransformText(rules, false, {}, &clipboard, &report);
    if (!report.empty()) parts_.messages.ShowMessage(report);
  }
  String GrabTextFor(const String& text, const String& mode) override {
    // The entry is the text: nothing is grabbed from another window.
    if (text.empty()) return {};
    auto* grabber = dynamic_cast<TTextGrabber*>(parts_.clipboard());
    // The clipboard port may be missing or be of a kind that is no TTextGrabber; the text then
    // goes on unchanged.
    return grabber ? grabber->GrabTextFor(text, u"", false, false, mode) : text;
  }
  void DoExecute(const String& line, bool elevated) override {
    // An empty line and the kNothingToRun marker both mean that there is nothing to start, so the
    // marker never reaches the runner as a command.
    if (line.empty() || line == kNothingToRun) return;
    DoExecuteArgs args;
    args.mycmdline = line;
    args.forcerunas = elevated;
    parts_.run(args);
  }
  bool ShiftHeld() override { return qx::ShiftHeld(); }
  void SetInputTextSelected(const String& text) override { parts_.input.SetNewWord(text, true, true); }

 private:
  const TLauncherMenus::Parts& parts_;
  HWND window_;
};

void RemoveEntry() {
  // The list removes the selected entry on Delete, the way the key does it.
  if (!CmdForm || !CmdForm->HandleAllocated()) return;
  HWND list = CmdForm->EntryList().Handle();
  // The list gets the lParam a real key press would carry: repeat count 1, the scan code from bit
  // 16 and the extended-key flag in bit 24. With scan code 0x53 that makes 0x01530001. The release
  // also sets bits 30 and 31, for a key that was down and is going up. Both are sent and not
  // posted, so the list has handled them when this returns.
  const UINT scan = ::MapVirtualKeyW(VK_DELETE, MAPVK_VK_TO_VSC);
  ::SendMessageW(list, WM_KEYDOWN, VK_DELETE, 1 | (static_cast<LPARAM>(scan) << 16) | (1 << 24));
  ::SendMessageW(list, WM_KEYUP, VK_DELETE, 1 | (static_cast<LPARAM>(scan) << 16) | (1 << 24) | (3u << 30));
}

}  // namespace

// --- The menus' entries ------------------------------------------------------------------------

TMainMenuState MainMenuStateNow(bool askClipboard) {
  TMainMenuState s;
  // Asking for the formats does not open the clipboard. When askClipboard is false the field keeps
  // its default, so such a state must not be used to build a menu.
  if (askClipboard)
    s.clipboardHasText = ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
  s.autoshowhint = Settings.autoshowhint;
  s.expandf4 = Settings.expandf4;
  s.startf1 = Settings.startf1;
  s.hide = Settings.hide;
  s.stayontop = Settings.stayontop;
  s.lockwindow = Settings.lockwindow;
  return s;
}

std::vector<TMenuItem> MainMenuItems(const TMainMenuState& state) {
  const std::vector<TMenuCommand>& commands = InputMenuCommands();
  std::vector<TMenuItem> items;
  // Entries go to the top level until "More" is met, and from there on into its submenu. The
  // pointer into items stays good because items itself grows again only at another "More", which
  // sets the pointer anew.
  std::vector<TMenuItem>* target = &items;
  for (size_t i = 0; i < commands.size(); ++i) {
    const TMenuCommand& c = commands[i];
    const std::string_view name = c.name;
    if (name == "More") {
      // The parent entry has id 0, which lies outside the command range and so runs nothing.
      items.push_back(Item(0, c.caption));
      target = &items.back().submenu;
      continue;
    }
    if (name == "Reloadskin1" || name == "reverse1") continue;  // shortcuts only
    if (name == "Showhint1" && state.autoshowhint) continue;
    // The id counts table entries, not visible ones: the entry at index 7 gets kMainMenuBase + 7
    // even when an earlier one was skipped. PopupMainMenu relies on this to find the command
    // again.
    TMenuItem m = Item(kMainMenuBase + static_cast<UINT>(i), c.caption, MainShortcut(c, state));
    if (name == "Paste1") m.enabled = state.clipboardHasText;
    if (name == "toggleautohide1") m.checked = state.hide;
    if (name == "Stayontop1") m.checked = state.stayontop;
    if (name == "togglelockwindowposition") m.checked = state.lockwindow;
    target->push_back(std::move(m));
  }
  return items;
}

std::vector<TMenuItem> TrayMenuItems() {
  const std::vector<TMenuCommand>& commands = TrayMenuCommands();
  std::vector<TMenuItem> items;
  for (size_t i = 0; i < commands.size(); ++i) {
    // Same numbering as the main menu: PopupTrayMenu subtracts the base to get the table index.
    TMenuItem m = Item(kTrayMenuBase + static_cast<UINT>(i), commands[i].caption, commands[i].shortcut);
    m.isDefault = std::string_view(commands[i].name) == "Open";
    items.push_back(std::move(m));
  }
  return items;
}

// The numbers added to the base are fixed for each action and do not move up when an entry is left
// out. The switch in ShowItemContextMenu uses the same numbers, so change both together.
std::vector<TMenuItem> ItemMenuItems(const TContextMenuPlan& plan) {
  std::vector<TMenuItem> items{Item(kItemMenuBase + 0, u"Open")};
  if (plan.editKeyword) items.push_back(Item(kItemMenuBase + 1, u"Edit keyword"));
  if (plan.pinSeparator) items.push_back(TMenuItem::Separator());
  if (plan.pinItem) items.push_back(Item(kItemMenuBase + 2, u"Pin (Ctrl+P)"));
  return items;
}

// Numbered like the input line's menu but from its own base, with 3 to 5 for the entries about
// pinned rows. Pin is 2 and Unpin is 5, yet both end in the same toggle.
std::vector<TMenuItem> RowMenuItems(const TContextMenuPlan& plan) {
  std::vector<TMenuItem> items{Item(kRowMenuBase + 0, u"Open")};
  if (plan.editKeyword) items.push_back(Item(kRowMenuBase + 1, u"Edit keyword"));
  if (plan.pinSeparator) items.push_back(TMenuItem::Separator());
  if (plan.pinItem) items.push_back(Item(kRowMenuBase + 2, u"Pin  (Ctrl+P)"));
  if (plan.moveUp) items.push_back(Item(kRowMenuBase + 3, u"Pin: Move up (Ctrl+Up)"));
  if (plan.moveDown) items.push_back(Item(kRowMenuBase + 4, u"Pin: Move down (Ctrl+Down)"));
  if (plan.unpinItem) items.push_back(Item(kRowMenuBase + 5, u"Unpin (Ctrl+P)"));
  return items;
}

// The keyword-made entries have their own id range, in the order of the vector, so PopupClipMenu
// must look them up in the very vector it passed here. Remove stands last but keeps number 4. The
// doubled "&&" shows as a single ampersand.
std::vector<TMenuItem> ClipMenuItems(const std::vector<TRegexMenuItem>& regex) {
  std::vector<TMenuItem> items{Item(kClipMenuBase + 0, u"Copy to Clipboard"), Item(kClipMenuBase + 1, u"Launch"),
                               Item(kClipMenuBase + 2, u"Select"),
                               Item(kClipMenuBase + 3, u"Copy && Paste to current window")};
  if (!regex.empty()) items.push_back(TMenuItem::Separator());
  for (size_t i = 0; i < regex.size(); ++i)
    items.push_back(Item(kClipRegexBase + static_cast<UINT>(i), regex[i].caption));
  items.push_back(TMenuItem::Separator());
  items.push_back(Item(kClipMenuBase + 4, u"Remove"));
  return items;
}

// Here the position in the array is the action number: "Switch To" is 0 and "Resize to Specific
// Size" is 10. PopupWindowMenu switches on these numbers, so a caption added or moved in the
// middle shifts the actions after it.
std::vector<TMenuItem> WindowMenuItems() {
  static const char16_t* const kCaptions[] = {
      u"Switch To", u"Close (Del)", u"Kill Process (Shift-Del)", u"More Info", u"Center", u"Minimize",
      u"Maximize",  u"Restore",     u"Maximize Width",           u"Maximize Height", u"Resize to Specific Size"};
  std::vector<TMenuItem> items;
  for (size_t i = 0; i < std::size(kCaptions); ++i)
    items.push_back(Item(kWindowMenuBase + static_cast<UINT>(i), kCaptions[i]));
  return items;
}


// --- The running program's menus ------------------------------------------------------------------

void TLauncherMenus::PopupMainMenu(POINT screen) {
  TPopupMenu menu(MainMenuItems(MainMenuStateNow()));
  const UINT id = menu.Track(window_.Handle(), screen);
  const std::vector<TMenuCommand>& commands = InputMenuCommands();
  // Closing the menu without a choice gives an id outside the range, and nothing runs.
  if (id >= kMainMenuBase && id < kMainMenuBase + commands.size()) RunMainCommand(commands[id - kMainMenuBase]);
}

void TLauncherMenus::PopupMainMenuAtInput() {
  RECT r{};
  ::GetWindowRect(parts_.line, &r);
  PopupMainMenu(POINT{r.left + ScaleDpi(2), r.top + ScaleDpi(2)});
}

void TLauncherMenus::PopupTrayMenu(POINT screen) {
  TPopupMenu menu(TrayMenuItems());
  const UINT id = menu.Track(window_.Handle(), screen);
  const std::vector<TMenuCommand>& commands = TrayMenuCommands();
  if (id < kTrayMenuBase || id >= kTrayMenuBase + commands.size()) return;
  const TMenuCommand& c = commands[id - kTrayMenuBase];
  const std::string_view n = c.name;
  // A command with a task number opens that settings page whatever its name is; the names below
  // count only for commands without one.
  if (c.task >= 0) return OpenSettingsTask(c.task);
  if (n == "AddNewKeyWord") return parts_.addNewKeyword(u"", u"", u"");
  if (n == "Open") return parts_.showHide.ManageShowHide(true, false, kShowHideLockMs);
  if (n == "Exit") return parts_.launcherState.CloseMainWindow();
}

void TLauncherMenus::ShowInputItemMenu() {
  POINT pt{};
  if (Settings.contextmenumouse) {
    ::GetCursorPos(&pt);
  } else {
    RECT r{};
    ::GetWindowRect(parts_.line, &r);
    pt = POINT{r.left, r.bottom + ScaleDpi(4)};
  }
  // The index -1 says that no pinned row is meant, as the input line is not part of the list.
  ShowItemContextMenu(TItemMenu::InputItemMenu, -1, parts_.inputLine.InputText(), CurrentItem.get(), pt);
}

void TLauncherMenus::ShowListRowMenu(int row, POINT screen) {
  if (!CmdForm || row < 0 || row >= CmdForm->RowCount()) return;
  // The pinned index belongs to the selected row and is not worked out from the row passed in, so
  // the row has to be selected before its menu is opened.
  const int pinnedIndex = parts_.input.Pins().Rows().SelectedPinnedIndex();
  ShowItemContextMenu(TItemMenu::ListMenu, pinnedIndex, CmdForm->RowText(row), CmdForm->RowObject(row), screen);
}

bool TLauncherMenus::RunMainMenuShortcut(int key, bool ctrl, bool alt, bool shift) {
  // Runs on every key: the clipboard, which only greys a menu entry, is not asked.
  const TMainMenuState state = MainMenuStateNow(false);
  for (const TMenuCommand& c : InputMenuCommands()) {
    if (KeyHandledByLine(c.name)) continue;
    const TShortcutKey k = ParseShortcutText(MainShortcut(c, state));
    // The modifiers must match exactly, so Ctrl+Shift+P does not run an entry for Ctrl+P. A key of
    // 0 means that the entry has no shortcut. The first match in table order wins.
    if (k.key == 0 || k.key != key || k.ctrl != ctrl || k.alt != alt || k.shift != shift) continue;
    // Only entries the menu offers run: a hidden "Show Hint" has no shortcut.
    if (std::string_view(c.name) == "Showhint1" && state.autoshowhint) return false;
    RunMainCommand(c);
    return true;
  }
  return false;
}

void TLauncherMenus::AddKeywordFromLine() {
  const TNewKeywordRequest r = NewKeywordFromLine(parts_.inputLine.InputText(), CurrentItem.get(),
                                                  [](const String& name) { return SearchExePath(name); });
  // When the request names a path to drop, the line is treated like a file dragged onto the
  // launcher; otherwise the new-keyword form opens with the name and command worked out from the
  // line.
  if (!r.dropPath.empty()) {
    parts_.outsideRequests().GetDrag(r.dropPath);
    return;
  }
  parts_.addNewKeyword(r.name, r.command, u"");
}

void TLauncherMenus::OpenHelpPage() {
  TLaunchOpener opener(parts_.launcher());
  TMakerPages(opener, Settings).OpenHelp(u"");
}

// --- The main menu's actions ----------------------------------------------------------------------

void TLauncherMenus::OpenSettingsTask(int tag) { parts_.settings.Open({tag, {}, {}}); }

void TLauncherMenus::BrowseFiles() {
  const std::optional<String> file =
      ShowFileDialog({.owner = window_.Handle(),
                      .filter = u"Programs|*.exe;*.lnk;*.com|All files|*.*|",
                      .flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY});
  // The dialog moves the current folder; relative paths of keywords rely on it.
  if (!StartupFolder.empty()) ::SetCurrentDirectoryW(W(StartupFolder));
  // Tested only after the folder has been put back, because the dialog can move it even when the
  // user cancels.
  if (!file) return;
  // The old search is reset first, so that the chosen file enters the line as a new word.
  parts_.input.Line().ResetCurrentSearch(true);
  parts_.input.SetNewWord(*file, true, false);
}

void TLauncherMenus::OpenFolderOfItem() {
  const String folder = parts_.input.Actions().GetPathFromItem(false);
  if (folder.empty()) {
    parts_.showToast(u"Could not detect a folder path to open");
    return;
  }
  LaunchRequest r;
  r.command = folder;
  r.showCmd = kShowNormal;
  r.async = Settings.dontwait;  // like every other launch
  (void)parts_.launcher().LaunchCommand(r);
}

void TLauncherMenus::DeleteCurrentTextFromHistory() {
  // The line is trimmed before the lookup, and the search is reset only if an entry was really
  // removed.
  if (KillHist(HistoryList, Trim(parts_.inputLine.InputText()))) parts_.input.Line().ResetCurrentSearch(true);
}

void TLauncherMenus::OpenCurrentKeyword() {
  // The lookup only decides between the settings page and the message; the keyword it finds is not
  // handed to the page.
  if (KeywordOfInput(KeywordList, CurrentItem.get(), parts_.inputLine.InputText(), false)) {
    OpenSettingsTask(4);
    return;
  }
  ::MessageBoxW(window_.Handle(), L"Keyword not found...", L"Info", MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TLauncherMenus::RunMainCommand(const TMenuCommand& c) {
  const std::string_view n = c.name;
  TLauncherInput& input = parts_.input;
  // "Opencurrentkeyword1" is kept out of this shortcut because it must first check that the line
  // names a keyword. The chain below goes by name, and a name it does not know does nothing.
  if (c.task >= 0 && n != "Opencurrentkeyword1") return OpenSettingsTask(c.task);
  if (n == "Addword1") return AddKeywordFromLine();
  if (n == "Browse1") return BrowseFiles();
  if (n == "Windowscontextmenu1") return ShowInputItemMenu();
  if (n == "ExpandEdit") return input.Actions().OpenEditWindowWithInput();
  if (n == "toggleinternalbrowser") return input.Browser().ToggleInternalBrowser(false, false);
  if (n == "Copy1") { ::SendMessageW(parts_.line, WM_COPY, 0, 0); return; }
  if (n == "Cut1") { ::SendMessageW(parts_.line, WM_CUT, 0, 0); return; }
  if (n == "Paste1") { ::SendMessageW(parts_.line, WM_PASTE, 0, 0); return; }
  if (n == "Copyfullpathofinput1") return input.Actions().CopyFullPathOfInput(ShiftHeld());
  if (n == "Openfolderofitem1") return OpenFolderOfItem();
  if (n == "ExpandFolderOfitem1") return input.Line().ProcessInput(TInputAction::ListFolderOfItem);
  if (n == "Pinitem1") return input.Pins().PinInputItem();
  if (n == "Notes1") return parts_.notes.OpenNotes(u"");
  if (n == "Hide1") return parts_.launcherState.HideLauncher(kShowHideLockMs);
  if (n == "Deletecurrenttextfromhistory1") return DeleteCurrentTextFromHistory();
  if (n == "Opencurrentkeyword1") return OpenCurrentKeyword();
  if (n == "Aligntocenterofscreen1") return input.Window().CenterLauncher(-1);
  if (n == "Fitonscreenpanic1") {
    input.Window().FitOnScreen(false);
    return input.Window().CenterLauncher(-1);
  }
  if (n == "Reloadskin1") {
    // Without a skin name there is nothing to read again, so not even the toast appears.
    if (Settings.skinname.empty()) return;
    input.Window().ApplyDesign(u"");
    input.Window().RepaintLauncher();
    return parts_.showToast(u"Reloading skin");
  }
  if (n == "reverse1") return input.Line().ProcessInput(TInputAction::ListReversed);
  if (n == "Showhint1") return parts_.view.SetIconForCurrentWord(input.Edit().Text(), CurrentItem.get(), true);
  if (n == "toggleautohide1") {
    // The setting is flipped before the design is applied, so that the new look is made from the
    // new value. The menu's check mark needs no update, as MainMenuStateNow reads the setting
    // afresh each time.
    Settings.hide = !Settings.hide;
    return input.Window().ApplyDesign(u"");
  }
  if (n == "Stayontop1") {
    Settings.stayontop = !Settings.stayontop;
    return input.Window().ApplyDesign(u"");
  }
  if (n == "togglelockwindowposition") {
    Settings.lockwindow = !Settings.lockwindow;
    return;
  }
  if (n == "Help1") return OpenHelpPage();
  if (n == "Exit1") return parts_.launcherState.CloseMainWindow();
}

// --- Item menus -----------------------------------------------------------------------------------

void TLauncherMenus::OpenItemMenuEntry(const String& line) {
  DoExecuteArgs args;
  args.mycmdline = line;
  // Read after the menu has closed, so holding Shift while picking Open asks for the elevated
  // start.
  args.forcerunas = ShiftHeld();
  parts_.run(args);
}

void TLauncherMenus::ShowItemContextMenu(TItemMenu which, int pinnedIndex, const String& text,
                                         const TListObject* object, POINT screen) {
  const TContextMenuPlan plan = ChooseItemContextMenu(KeywordList, which, pinnedIndex, PinnedList.Count(), text,
                                                      object, Settings.separator);
  const bool fromInput = which == TItemMenu::InputItemMenu;
  TWinPinnedRows& pins = parts_.input.Pins();
  // Set before a menu opens, since the pin actions run from inside or right after it.
  pins.Rows().PinFromInputMenu = plan.pinFromInputMenu;
  // Copies the object the plan settled on, which need not be the one passed in. This comes before
  // the switch because the clipboard and window menus take no object of their own.
  MenuItem.object = CopyObject(plan.object);
  MenuItem.text = text;
  switch (plan.choice) {
    case TMenuChoice::None:
      return;
    case TMenuChoice::ClipMenu:
      return PopupClipMenu(screen);
    case TMenuChoice::WindowMenu:
      return PopupWindowMenu(screen);
    case TMenuChoice::ShellItem:
      if (auto* shell = dynamic_cast<const TMyShellItem*>(plan.object))
        ShowShellMenu(*shell, false, screen, pinnedIndex, fromInput);
      return;
    case TMenuChoice::ShellPath:
      return ShowShellMenu(TemporaryShellItem(plan.path), true, screen, pinnedIndex, fromInput);
    case TMenuChoice::Menu:
      break;
  }
  // Every case returns, so the row menu below is reached only for a list row.
  if (fromInput) {
    TPopupMenu menu(ItemMenuItems(plan));
    switch (menu.Track(window_.Handle(), screen)) {
      case kItemMenuBase + 0: return OpenItemMenuEntry(parts_.inputLine.InputText());
      case kItemMenuBase + 1: return OpenSettingsTask(4);
      case kItemMenuBase + 2: return pins.PinInputItem();
      default: return;
    }
  }
  TPopupMenu menu(RowMenuItems(plan));
  switch (menu.Track(window_.Handle(), screen)) {
    case kRowMenuBase + 0: return OpenItemMenuEntry(text);
    case kRowMenuBase + 1:
      if (CmdForm) CmdForm->GetListWord(true, false, 0);
      return OpenSettingsTask(1);
    case kRowMenuBase + 2: return pins.TogglePin(true);
    case kRowMenuBase + 3: return pins.MovePinned(true, 0);
    case kRowMenuBase + 4: return pins.MovePinned(false, 0);
    case kRowMenuBase + 5: return pins.TogglePin(true);
    default: return;
  }
}

// --- Shell menus ----------------------------------------------------------------------------------

HWND TLauncherMenus::ShellMenuOwner() {
  // One hidden window serves all shell menus and is made on first use. Its handle is checked each
  // time because Windows destroys an owned window along with its owner; the next call then makes
  // it again.
  static TShellMenuOwner owner;
  if (!owner.HandleAllocated())
    owner.CreateHandle(L"TShellMenuOwner", u"", WS_POPUP, WS_EX_TOOLWINDOW, window_.Handle(), 0, 0, 0, 0);
  return owner.Handle();
}

void TLauncherMenus::ShowShellMenu(const TMyShellItem& item, bool byPath, POINT screen, int pinnedIndex,
                                   bool fromInput) {
  HWND owner = ShellMenuOwner();
  // The position is handed over in the coordinates of the owner window, so the screen point is
  // converted first.
  POINT client = screen;
  ::ScreenToClient(owner, &client);
  TShellMenuPins pins(parts_.input.Pins(), fromInput);
  if (!ShowShellItemContextMenu(item.ShellRef(), client.x, client.y, pinnedIndex, PinnedList.Count(), byPath, owner, &pins,
                                ShellOptionsFromSettings()))
    parts_.showToast(u"The shell menu of this item is not available.");
}

// --- The clipboard-entry menu ---------------------------------------------------------------------

void TLauncherMenus::PopupClipMenu(POINT screen) {
  // Kept until the choice is handled: the ids index into this vector, and building it again could
  // give another order if the keywords had changed meanwhile.
  const std::vector<TRegexMenuItem> regex = RegexMenuItems(KeywordList);
  TPopupMenu menu(ClipMenuItems(regex));
  const UINT id = menu.Track(window_.Handle(), screen);
  TClipMenuHost host(parts_, window_.Handle());
  const TListObject* entry = MenuItem.object.get();
  // The second test also covers an empty vector, as no id can then fall inside the range.
  if (id >= kClipRegexBase && id < kClipRegexBase + regex.size())
    return ClipApplyRegexItem(entry, regex[id - kClipRegexBase].hint, host);
  switch (id) {
    case kClipMenuBase + 0: return ClipCopyToClipboard(entry, ClipHistory, host);
    case kClipMenuBase + 1: return ClipLaunch(MenuItem.text, host);
    case kClipMenuBase + 2: return ClipSelect(MenuItem.text, host);
    case kClipMenuBase + 3: return PasteEntryToPreviousWindow();
    case kClipMenuBase + 4: return RemoveEntry();
    default: return;
  }
}

void TLauncherMenus::PasteEntryToPreviousWindow() {
  const auto* clip = dynamic_cast<const TMyClipItem*>(MenuItem.object.get());
  if (!clip) return;
  DesktopUiPort& desktop = parts_.desktop;
  const WindowHandle prev = desktop.PrevForegroundWindow();
  // Pasting needs a target: it is given up when the launcher is no longer the active program or
  // the earlier window has closed while the menu was open.
  if (!parts_.launcherState.IsAppActive() || !desktop.WindowExists(prev)) return;
  // A clipboard that refused the text would paste what it held before.
  if (!desktop.SetClipboardText(EncodeLineBreaks(clip->clipb, false))) return;
  // The order matters: the text is on the clipboard first, then the target comes to the front,
  // then the paste goes to whichever window is active. Without a clipboard port the text stays on
  // the clipboard for the user to paste.
  desktop.ForceForeground(prev);
  if (ClipboardPort* grabber = parts_.clipboard()) grabber->PasteInActiveWindow();
}

// --- The window-item menu -------------------------------------------------------------------------

void TLauncherMenus::PopupWindowMenu(POINT screen) {
  TPopupMenu menu(WindowMenuItems());
  const UINT id = menu.Track(window_.Handle(), screen);
  // Fetched after the menu closes and owned by MenuItem, so it stays valid while the list or the
  // current item changes below.
  const TMyWindowItem* item = MenuWindow();
  if (id == 0 || !item) return;
  HWND window = reinterpret_cast<HWND>(item->hand);
  TWindowControl& control = parts_.windowControl();
  switch (id - kWindowMenuBase) {
    case 0: {  // Switch To
      // Clearing the current item does not free the menu's copy, which is then cloned in its
      // place. The run that follows thus finds the window as the current item along with its text.
      parts_.input.Matching().ClearCurrentItem(true);
      CurrentItem = item->Clone();
      DoExecuteArgs args;
      args.mycmdline = MenuItem.text;
      args.forcerunas = ShiftHeld();
      parts_.run(args);
      return;
    }
    case 1:
      // Posted and not sent, so a program that hangs or asks about unsaved work does not hold up
      // the launcher.
      if (::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
      return ListAgainAfterWindowChange();
    case 2: {
      DWORD pid = 0;
      // Ending our own process from its own menu would lose the user's data.
      if (::IsWindow(window) && ::GetWindowThreadProcessId(window, &pid) && pid != ::GetCurrentProcessId()) {
        // The handle is null when Windows refuses access, for instance to a process with higher
        // rights; nothing is ended then, but the list is still built again. A process that is
        // ended this way gets no chance to save.
        UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
        if (process) ::TerminateProcess(process.get(), 0);
      }
      return ListAgainAfterWindowChange();
    }
    case 3:
      if (const std::optional<String> info = MoreInfoText(item))
        ::MessageBoxW(window_.Handle(), W(*info), W(String(kApplicationTitle)),
                      MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
      return;
    case 4: return control.CenterWindowOnMonitor(item->hand, -1);
    case 5: ::ShowWindow(window, SW_MINIMIZE); return;
    case 6: ::ShowWindow(window, SW_MAXIMIZE); return;
    case 7: ::ShowWindow(window, SW_RESTORE); return;
    case 8: return control.MaximizeWindowAxis(item->hand, false);
    case 9: return control.MaximizeWindowAxis(item->hand, true);
    case 10: return ResizeWindowTo(item->hand);
    default: return;
  }
}

void TLauncherMenus::ListAgainAfterWindowChange() {
  // The other program closes in its own time, so waiting messages are handled and half a second
  // passes before the list is read again. The launcher does not react during the sleep, and a
  // window that takes longer to close can still be listed.
  parts_.desktop.ProcessMessages();
  ::Sleep(500);
  parts_.input.Line().ProcessInput(TInputAction::ListForText);
}

void TLauncherMenus::ResizeWindowTo(WindowHandle window) {
  static const String kPrompt =
      u"Syntax:\r\n"
      u"WidthxHeight  (size only)\r\n"
      u"WidthxHeight,x,y  (size and position)\r\n"
      u"WidthxHeight,center  (size, centred on its monitor)\r\n\r\n"
      u"Enter dimensions:";
  const std::optional<String> text = InputBox(window_.Handle(), u"Resize window", kPrompt, u"800x600,center");
  // Cancelling the box gives no text and leaves the window alone. The input goes on as typed and
  // is not checked here.
  if (text) parts_.windowControl().ApplyWindowGeometry(window, *text, u"");
}

}  // namespace qx
