// The launcher's popup menus (the input line's main menu, the tray menu, the
// item menus of the line and of list rows, the clipboard-entry and window-item
// menus) with their actions, and message dialogs with own button captions.
#pragma once

#include <windows.h>

#include <vector>

#include "launcher/ItemActions.h"
#include "store/ClipHistory.h"
#include "ui/PopupMenu.h"

namespace qx {

class TMainForm;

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

// "Add Keyword..." (Ctrl+Alt+K): the keyword editor on a new keyword made
// from the input line.
void AddKeywordFromLine(TMainForm& form);
// The documentation page (F1 without "startf1").
void OpenHelpPage(TMainForm& form);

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
void PopupMainMenu(TMainForm& form, POINT screen);
// "-m": just inside the input line's top-left corner.
void PopupMainMenuAtInput(TMainForm& form);
void PopupTrayMenu(TMainForm& form, POINT screen);
// The item menu of the line's current item ("Windows Context Menu").
void ShowInputItemMenu(TMainForm& form);
// The menu of a list row (right click, F9, Apps).
void ShowListRowMenu(TMainForm& form, int row, POINT screen);
// Runs the main menu command whose shortcut is key with these modifiers;
// false when none has it (the key then goes on to the line).
bool RunMainMenuShortcut(TMainForm& form, int key, bool ctrl, bool alt, bool shift);

}  // namespace qx
