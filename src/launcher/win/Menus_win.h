// The launcher's popup menus (the input line's main menu, the tray menu, the
// item menus of the line and of list rows, the clipboard-entry and window-item
// menus) with their actions, and message dialogs with own button captions.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "launcher/ItemActions.h"
#include "store/ClipHistory.h"
#include "ui/PopupMenu.h"

namespace qx {

class TForm;
class TLauncher;
class TLauncherInput;
class TLauncherShowHide;
class TLauncherView;
class TNotesHost;
class TSettingsHost;
class TWindowControl;
struct ClipboardPort;
struct DesktopUiPort;
struct DoExecuteArgs;
struct InputLineUiPort;
struct InstanceRequestPort;
struct LauncherStateUiPort;
struct MessageUiPort;

// Command ids: each menu's entries by their place in the menu's table.
enum : UINT {
  kMainMenuBase = 1000,
  kTrayMenuBase = 1100,
  kItemMenuBase = 1200,
  kClipMenuBase = 1300,
  kClipRegexBase = 1350,
  kWindowMenuBase = 1400,
  kRowMenuBase = 1500,
};

// What the main menu shows that depends on the moment it opens.
struct TMainMenuState {
  bool clipboardHasText = false;
  bool autoshowhint = true;
  bool expandf4 = false;
  bool startf1 = false;
  bool hide = false;        // "hide"
  bool stayontop = false;   // "stayontop"
  bool lockwindow = false;  // "lockwindow"
};
// askClipboard: whether the menu's "Paste" entry is to know if there is text to paste.
TMainMenuState MainMenuStateNow(bool askClipboard = true);

// The menus as the program builds them.
std::vector<TMenuItem> MainMenuItems(const TMainMenuState& state);
std::vector<TMenuItem> TrayMenuItems();
// The input line's item menu and the list rows' menu, with the entries the
// plan makes visible.
std::vector<TMenuItem> ItemMenuItems(const TContextMenuPlan& plan);
std::vector<TMenuItem> RowMenuItems(const TContextMenuPlan& plan);
std::vector<TMenuItem> ClipMenuItems(const std::vector<TRegexMenuItem>& regex);
std::vector<TMenuItem> WindowMenuItems();

// --- The running program's menus --------------------------------------------------
// The launcher's menus as the running program opens them, with their actions.
// Made once by the main window, with the input line; runs on the main thread.
class TLauncherMenus {
 public:
  // What the menus reach besides the window.
  struct Parts {
    TLauncherInput& input;        // the line's text, search, pins, editor and placing
    InputLineUiPort& inputLine;         // the line's text
    LauncherStateUiPort& launcherState;  // hiding, closing, whether the launcher is active
    MessageUiPort& messages;
    DesktopUiPort& desktop;  // the clipboard, the window in front, waiting messages
    TLauncherView& view;          // "Show Hint"
    HWND line;                    // the input line's edit: copy, cut, paste and where menus open
    TLauncherShowHide& showHide;  // the tray menu's "Open"
    TSettingsHost& settings;      // the settings dialog, opened on a task
    TNotesHost& notes;            // "Notes"
    // Made with the command core, after the menus: asked for when used.
    std::function<TLauncher&()> launcher;                    // "Open Folder of Item", "Help"
    std::function<TWindowControl&()> windowControl;          // the window-item menu
    std::function<ClipboardPort*()> clipboard;               // grabbing and pasting; null without one
    std::function<InstanceRequestPort&()> outsideRequests;  // a dropped path offered as a keyword
    // The main window's steps.
    std::function<void(const DoExecuteArgs&)> run;  // runs a line once no other is under way
    std::function<void(const String& msg)> showToast;
    std::function<void(const String& name, const String& command, const String& parameters)> addNewKeyword;
  };
  TLauncherMenus(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}
  TLauncherMenus(const TLauncherMenus&) = delete;
  TLauncherMenus& operator=(const TLauncherMenus&) = delete;

  void PopupMainMenu(POINT screen);
  // "-m": just inside the input line's top-left corner.
  void PopupMainMenuAtInput();
  void PopupTrayMenu(POINT screen);
  // The item menu of the line's current item ("Windows Context Menu").
  void ShowInputItemMenu();
  // The menu of a list row (right click, F9, Apps).
  void ShowListRowMenu(int row, POINT screen);
  // Runs the main menu command whose shortcut is key with these modifiers;
  // false when none has it (the key then goes on to the line).
  bool RunMainMenuShortcut(int key, bool ctrl, bool alt, bool shift);
  // "Add Keyword..." (Ctrl+Alt+K): the keyword editor on a new keyword made
  // from the input line.
  void AddKeywordFromLine();
  // The documentation page (F1 without "startf1").
  void OpenHelpPage();

 private:
  void RunMainCommand(const TMenuCommand& c);
  void OpenSettingsTask(int tag);
  void BrowseFiles();
  void OpenFolderOfItem();
  void DeleteCurrentTextFromHistory();
  void OpenCurrentKeyword();
  // Opens the menu that fits the item (see ChooseItemContextMenu) at screen.
  void ShowItemContextMenu(TItemMenu which, int pinnedIndex, const String& text, const TListObject* object,
                           POINT screen);
  void OpenItemMenuEntry(const String& line);
  HWND ShellMenuOwner();
  void ShowShellMenu(const TMyShellItem& item, bool byPath, POINT screen, int pinnedIndex, bool fromInput);
  void PopupClipMenu(POINT screen);
  void PasteEntryToPreviousWindow();
  void PopupWindowMenu(POINT screen);
  void ListAgainAfterWindowChange();
  void ResizeWindowTo(WindowHandle window);

  TForm& window_;
  Parts parts_;
};

}  // namespace qx
