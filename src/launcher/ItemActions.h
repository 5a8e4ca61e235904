// The decisions behind the launcher's menus and item commands: the file or
// folder behind the input line, copying it, a new keyword from the line, the
// choice of context menu for an item, and small input-line tests.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// The list behaves like a drop-down and the line shows nothing typed.
bool CheckListAuto(const TSettings& settings, StringView line, bool infoTextInInput);
// Removes the first history entry equal to s trimmed (ignoring case) with its item.
bool KillHist(TShellItemList& history, StringView s);

// The shell's own path of an item outside the file system; the Windows layer asks the shell.
struct ShellPathPort {
  virtual ~ShellPathPort() = default;
  virtual String GetShellItemPath(const TMyShellItem& item) = 0;
};

// The keyword a current item or the line stands for: a fuzzy suggestion's
// keyword by the first word of its name, else the first word (wholeLine:
// the whole trimmed line) of the line.
TExeWord* KeywordOfInput(const TKeywordList& keywords, const TListObject* current, StringView line,
                         bool wholeLine);

// The file or folder behind the line and its current item; folders end with a
// backslash, and without inclFileName a file is reduced to its folder.
String GetPathFromItem(const TKeywordList& keywords, const TListObject* current, StringView line,
                       bool inclFileName, ShellPathPort& shell);

// What "Copy Full Path of Item" acts on; empty when the line has no path.
String FullPathOfInput(const TKeywordList& keywords, const TListObject* current, StringView line,
                       ShellPathPort& shell);

// What "Copy Full Path of Item" does with the path.
struct CopyPathPort {
  virtual ~CopyPathPort() = default;
  virtual void SetNewWord(const String& text, bool selectAll) = 0;
  virtual bool SetClipboardText(const String& text) = 0;
  virtual void Toast(const String& text) = 0;
};
// With Shift down the path goes into the line, else to the clipboard.
void CopyFullPathOfInput(const String& path, bool shiftDown, CopyPathPort& port);

// "Add Keyword...": either a dropped-file request for the current item's
// existing path, or the name and command for a new keyword in the editor.
struct TNewKeywordRequest {
  String dropPath;  // not empty: hand this path to the dropped-file routine instead
  String name;
  String command;
};
// searchExePath finds a program on the search path (empty when none); it is
// asked only when the line is neither a local path nor a web address.
TNewKeywordRequest NewKeywordFromLine(StringView line, const TListObject* current,
                                      const std::function<String(const String&)>& searchExePath);

// --- Context menus ----------------------------------------------------------------
enum class TItemMenu { InputItemMenu, ListMenu };
enum class TMenuChoice {
  None,          // nothing opens
  ClipMenu,      // the clipboard-entry menu
  WindowMenu,    // the window-item menu
  ShellItem,     // the shell's menu for the item object
  ShellPath,     // the shell's menu for a path (TContextMenuPlan::path)
  Menu,          // the requested menu with the visibility below
};
struct TContextMenuPlan {
  TMenuChoice choice = TMenuChoice::None;
  bool pinFromInputMenu = false;
  const TListObject* object = nullptr;  // a fuzzy suggestion stands for its object
  String path;                          // ShellPath: the path to offer
  bool editKeyword = false;
  bool pinSeparator = false;
  bool pinItem = false;  // the item menu's "Pin", the list's pin entry
  bool unpinItem = false;
  bool moveUp = false;
  bool moveDown = false;
};
// pinnedIndex is -1 for a row that is not pinned; pinnedCount the number of pinned entries.
TContextMenuPlan ChooseItemContextMenu(const TKeywordList& keywords, TItemMenu menu, int pinnedIndex,
                                       int pinnedCount, StringView text, const TListObject* object,
                                       StringView separator);

// --- Internal browser toggle ----------------------------------------------------------
struct BrowserTogglePort {
  virtual ~BrowserTogglePort() = default;
  virtual bool CommandWindowExists() = 0;
  virtual bool TextMemoVisible() = 0;
  virtual void HideTextMemo() = 0;
  virtual bool BrowserVisible() = 0;
  virtual bool PageLoaded() = 0;
  virtual void DismissBrowser(bool safeRemove) = 0;
  virtual void DisplayBrowser() = 0;
  virtual void FocusBrowser() = 0;
  virtual void FocusLine() = 0;
  virtual void Toast(const String& text) = 0;
};
void ToggleInternalBrowser(bool focusOnly, bool safeRemove, bool browserAutoEnd,
                           BrowserTogglePort& port);

// --- Menu commands --------------------------------------------------------------------
// One command of the launcher's menus, for the window that builds them.
struct TMenuCommand {
  const char* name;         // the command's handler name
  const char16_t* caption;
  const char16_t* shortcut; // as the menu shows it; empty for none
  int task;                 // settings-dialog task for the settings commands, else -1
};
// The input line's menu in display order; entries of "More..." follow the marker row
// whose name is "More".
const std::vector<TMenuCommand>& InputMenuCommands();
const std::vector<TMenuCommand>& TrayMenuCommands();

// --- Mouse and keys -----------------------------------------------------------------
// The new width while the right edge is dragged: never below 30.
int ResizedWidth(int mouseX, int layoutWidthOffset);

// Key state and sleeping, for the wait on held keys.
struct KeyStatePort {
  virtual ~KeyStatePort() = default;
  virtual bool KeyDown(int virtualKey) = 0;
  virtual void Sleep(int ms) = 0;
};
// mods: 1 Alt, 2 Control, 4 Shift, 8 either Windows key.
bool AnyModifierDown(unsigned mods, KeyStatePort& keys);
// Waits in 10 ms steps while key (0: none) or a modifier is held; gives up
// after the 201st sleep. True when everything was released.
bool WaitKeysReleased(int key, unsigned mods, KeyStatePort& keys);

}  // namespace qx
