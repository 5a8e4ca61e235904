// Menu and item-command decisions of the launcher window.
#include "launcher/ItemActions.h"

#include <algorithm>

#include "engine/Substitute.h"
#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

namespace {

// A null pointer casts to null, so a launcher without a current item simply fails this test and
// callers need no check of their own.
const TMyShellItem* AsShellItem(const TListObject* obj) {
  return dynamic_cast<const TMyShellItem*>(obj);
}

// A fuzzy suggestion stands for the keyword or shell item it carries.
const TListObject* Represented(const TListObject* obj) {
  // Unwraps one level only. A suggestion that carries anything else, or nothing, is returned as
  // itself, so the result is null only for a null obj. The inner object still belongs to the
  // suggestion and must not outlive it.
  if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(obj)) {
    const TListObject* inner = fuzzy->obj.get();
    if (dynamic_cast<const TExeWord*>(inner) || dynamic_cast<const TMyShellItem*>(inner))
      return inner;
  }
  return obj;
}

// Removes every trailing delimiter, so "C:\Tools\/" and "C:\Tools" compare and open as the same
// path.
String StripTrailingDelimiter(String s) {
  while (!s.empty() && (s.back() == u'\\' || s.back() == u'/')) s.pop_back();
  return s;
}

// The resolved file-system path of a shell item, or the shell's own path for it.
String ShellItemPath(const TMyShellItem& item, ShellPathPort& shell) {
  // Variables are expanded twice: before the shortcut is resolved, so that it can be found, and
  // again afterwards, because its target may contain variables too.
  String path = ExpandEnvVars(ResolveShortcut(ExpandEnvVars(Trim(item.path))));
  if (!IsLocalPathLike(path)) path = shell.GetShellItemPath(item);
  return path;
}

}  // namespace

bool CheckListAuto(const TSettings& settings, StringView line, bool infoTextInInput) {
  return settings.listbehaveslikedropdown && (line.empty() || infoTextInInput);
}

bool KillHist(TShellItemList& history, StringView s) {
  const int i = history.IndexOf(Trim(s));
  // A negative index means no match and must not reach Delete. Only the first match goes; a
  // duplicate further down takes another call.
  if (i < 0) return false;
  history.Delete(i);
  return true;
}

TExeWord* KeywordOfInput(const TKeywordList& keywords, const TListObject* current, StringView line,
                         bool wholeLine) {
  // The suggestion wins over the typed text: with "np" in the line and a suggestion named "notepad
  // text", the lookup is for "notepad", and wholeLine plays no part. A suggestion that carries no
  // keyword falls through to the line.
  if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(current);
      fuzzy && dynamic_cast<const TExeWord*>(fuzzy->obj.get()))
    return KeywordExistsEx(keywords, FirstWord(Trim(fuzzy->name)), false, true);
  const String trimmed = Trim(line);
  // For the line "edit a.txt" this looks up "edit a.txt" with wholeLine and "edit" without. The
  // result is null when no keyword matches, which the callers test.
  return KeywordExistsEx(keywords, wholeLine ? trimmed : FirstWord(trimmed), false, true);
}

String GetPathFromItem(const TKeywordList& keywords, const TListObject* current, StringView line,
                       bool inclFileName, ShellPathPort& shell) {
  const String trimmed = Trim(line);
  String path;
  if (auto* item = AsShellItem(current)) {
    path = ShellItemPath(*item, shell);
  } else if (TExeWord* word = KeywordOfInput(keywords, current, line, true)) {
    path = BuildCommandLine(word->command, trimmed);
    // A command that is no local path is dropped here. The path becomes the CLSID from the
    // parameters, the control panel name for a bare control.exe, or else empty.
    if (!IsLocalPathLike(path)) {
      path = ExtractClsidPart(word->parameters);
      if (path.empty() && SameText(Trim(word->command), u"control.exe")) path = u"rfControlPanel";
    }
  } else {
    path = ExpandEnvVars(trimmed);
  }
  if (IsLocalPathLike(path)) {
    // The quotes must come off before the directory test, and a file path stays unquoted from here
    // on too.
    if (StartsWith(path, u"\"")) path = RemoveQuotes(path);
    if (SafeDirectoryExists(path)) {
      // A folder returns here, before the reduction below, which would otherwise cut "C:\Tools"
      // down to "C:\".
      if (!EndsWith(path, u"\\")) path += u'\\';
      return path;
    }
  }
  if (inclFileName) return path;
  // Reduced to its folder; a text without any folder part has none, so that
  // plain words never pass for a folder.
  const size_t slash = path.find_last_of(u"\\/");
  // "C:\Tools\a.exe" has its last slash at index 8, so the first 8 characters plus a backslash
  // give "C:\Tools\".
  return slash == String::npos ? String() : path.substr(0, slash) + u'\\';
}

String FullPathOfInput(const TKeywordList& keywords, const TListObject* current, StringView line,
                       ShellPathPort& shell) {
  // The three sources below run from weakest to strongest, each overwriting the one before: the
  // line as a path, then the keyword of its first word, then the shell item. Changing their order
  // changes which one wins.
  String path;
  const String expanded = ExpandPathVariables(line, false);
  if (IsLocalPathLike(expanded)) path = expanded;
  if (TExeWord* word = KeywordOfInput(keywords, current, line, false))
    path = BuildCommandLine(word->command, Trim(line));
  if (auto* item = AsShellItem(current)) path = ShellItemPath(*item, shell);
  return path;
}

void CopyFullPathOfInput(const String& path, bool shiftDown, CopyPathPort& port) {
  if (shiftDown) {
    if (path.empty()) port.Toast(u"Current input does not have a file/folder path");
    else port.SetNewWord(path, false);
    return;
  }
  // The empty test comes first, so a line without a path leaves the clipboard as it was.
  if (!path.empty() && port.SetClipboardText(path)) port.Toast(u"Path copied to clipboard");
  else port.Toast(u"Copy path to clipboard failed, no path detected");
}

TNewKeywordRequest NewKeywordFromLine(StringView line, const TListObject* current,
                                      const std::function<String(const String&)>& searchExePath) {
  TNewKeywordRequest r;
  r.name = kNewKeywordName;
  const String trimmed = Trim(line);
  if (IsLocalPathLike(line) || IsWebAddress(line)) r.command = String(line);
  else r.command = searchExePath(FirstWord(trimmed));
  // A shell item replaces whatever command the line gave above.
  if (auto* item = AsShellItem(current)) {
    r.command = item->path;
    String name;
    // Spaces are dropped because keywords are looked up by the first word of the line: "Disk
    // Cleanup" becomes "diskcleanup".
    for (char16_t c : item->name)
      if (c != u' ') name += c;
    r.name = LowerCase(name);
    if (PathExists(item->path)) {
      r.dropPath = item->path;
      return r;
    }
  }
  if (r.command.empty() && LooksLikeDomain(trimmed)) r.command = u"https://" + trimmed;
  return r;
}

TContextMenuPlan ChooseItemContextMenu(const TKeywordList& keywords, TItemMenu menu, int pinnedIndex,
                                       int pinnedCount, StringView text, const TListObject* object,
                                       StringView separator) {
  TContextMenuPlan plan;
  plan.pinFromInputMenu = menu == TItemMenu::InputItemMenu;
  // The plan only borrows this pointer, so the object must live as long as the plan is used. Its
  // type is tested before the text, so a clipboard entry that reads like a path still gets the
  // clipboard menu.
  plan.object = Represented(object);

  if (dynamic_cast<const TMyClipItem*>(plan.object)) {
    plan.choice = TMenuChoice::ClipMenu;
    return plan;
  }
  if (dynamic_cast<const TMyWindowItem*>(plan.object)) {
    plan.choice = TMenuChoice::WindowMenu;
    return plan;
  }
  if (AsShellItem(plan.object)) {
    plan.choice = TMenuChoice::ShellItem;
    return plan;
  }
  const String expanded = StripTrailingDelimiter(ExpandPathVariables(Trim(text), false));
  if (IsLocalPathLike(expanded) && PathExists(expanded)) {
    plan.choice = TMenuChoice::ShellPath;
    plan.path = expanded;
    return plan;
  }
  if (TExeWord* word = KeywordExistsEx(keywords, FirstWord(Trim(text)), false, true)) {
    // Built without arguments, so that what was typed after the keyword does not become part of
    // the path.
    const String cmd = StripTrailingDelimiter(BuildCommandLine(word->command, {}));
    // The empty test is needed because searching for an empty string succeeds at position 0, which
    // would rule out every command.
    if (IsLocalPathLike(cmd) && (separator.empty() || cmd.find(separator) == String::npos) &&
        PathExists(cmd)) {
      plan.choice = TMenuChoice::ShellPath;
      plan.path = cmd;
      return plan;
    }
    // Set only when the keyword's command is no existing path; otherwise the shell's menu has
    // already been chosen.
    plan.editKeyword = true;
  }
  if (menu == TItemMenu::InputItemMenu) {
    if (Trim(text).empty()) return plan;  // the item menu of an empty line does not open
    plan.pinSeparator = true;
    plan.pinItem = true;
  } else {
    plan.pinSeparator = true;
    if (pinnedIndex == -1) {
      plan.pinItem = true;
    } else {
      plan.unpinItem = true;
      // With three pinned entries, index 0 can only move down, 1 both ways and 2 only up; a single
      // entry can do neither.
      plan.moveUp = pinnedIndex > 0;
      plan.moveDown = pinnedIndex < pinnedCount - 1;
    }
  }
  plan.choice = TMenuChoice::Menu;
  return plan;
}

void ToggleInternalBrowser(bool focusOnly, bool safeRemove, bool browserAutoEnd,
                           BrowserTogglePort& port) {
  if (!port.CommandWindowExists()) return;
  if (port.TextMemoVisible()) port.HideTextMemo();
  if (port.BrowserVisible()) {
    port.DismissBrowser(safeRemove);
    port.FocusLine();
  } else if (focusOnly) {
    port.FocusBrowser();
  } else {
    // The message does not stop the toggle: the browser is displayed even without a page.
    if (!port.PageLoaded())
      port.Toast(String(u"Toggle browser: ") +
                 (browserAutoEnd ? u"No page loaded (auto-end is enabled)" : u"No page loaded"));
    port.DisplayBrowser();
    port.FocusLine();
  }
}

const std::vector<TMenuCommand>& InputMenuCommands() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The shortcuts are display text only; nothing here binds the keys.
  static const std::vector<TMenuCommand> menu = {
      {"Addword1", u"Add Keyword...", u"Ctrl+Alt+K", -1},
      {"Words1", u"Keywords...", u"Ctrl+K", 4},
      {"Settings1", u"Settings...", u"Ctrl+S", 0},
      {"Browse1", u"Browse Files...", u"Ctrl+B", -1},
      {"Windowscontextmenu1", u"Windows Context Menu", u"F9", -1},
      {"ExpandEdit", u"Expand Input Area", u"F10", -1},
      {"toggleinternalbrowser", u"Toggle Internal Browser", u"F2", -1},
      {"Copy1", u"Copy", u"Ctrl+C", -1},
      {"Cut1", u"Cut", u"Ctrl+X", -1},
      {"Paste1", u"Paste", u"Ctrl+V", -1},
      {"Copyfullpathofinput1", u"Copy Full Path of Item", u"F8", -1},
      {"Openfolderofitem1", u"Open Folder of Item", u"Ctrl+D", -1},
      {"ExpandFolderOfitem1", u"Expand Folder of Item", u"Ctrl+E", -1},
      {"Pinitem1", u"Pin item", u"Ctrl+P", -1},
      {"Notes1", u"Notes", u"Ctrl+N", -1},
      {"Hide1", u"Hide (Shift+Esc)", u"", -1},
      {"More", u"More...", u"", -1},
      {"Deletecurrenttextfromhistory1", u"Delete Current Text from History", u"Shift+Del", -1},
      {"Opencurrentkeyword1", u"Open Current Keyword in Editor", u"Ctrl+O", 4},
      {"Aligntocenterofscreen1", u"Align to Center of Screen", u"F11", -1},
      {"Fitonscreenpanic1", u"Fit on screen if oversized (panic)", u"Ctrl+F11", -1},
      {"Reloadskin1", u"Reload Skin", u"Ctrl+F5", -1},
      {"reverse1", u"Reverse", u"Ctrl+R", -1},
      {"Showhint1", u"Show Hint", u"Ctrl+T", -1},
      {"Importwindowsstartmenu1", u"Import from Start-Menu...", u"Ctrl+I", 3},
      {"Importfromaurl1", u"Import From a URL...", u"Ctrl+U", 5},
      {"Importfromafile1", u"Import From a File...", u"", 6},
      {"Exporttofile1", u"Export to File...", u"", 7},
      {"toggleautohide1", u"Toggle Auto-Hide (Also found in settings)", u"", -1},
      {"Stayontop1", u"Toggle Stay on Top (Also found in settings)", u"", -1},
      {"togglelockwindowposition", u"Toggle Lock Window Position and Size", u"", -1},
      {"Help1", u"Help", u"F1", -1},
      {"About1", u"About", u"", 2},
      {"Exit1", u"Exit: Close Quorelix", u"", -1},
  };
  return menu;
}

const std::vector<TMenuCommand>& TrayMenuCommands() {
  static const std::vector<TMenuCommand> menu = {
      {"AddNewKeyWord", u"Add Keyword...", u"", -1},
      {"Keywords", u"Keywords...", u"", 1},
      {"Settings", u"Settings...", u"", 0},
      {"Open", u"Open Quorelix...", u"", -1},
      {"Exit", u"Exit...", u"", -1},
  };
  return menu;
}

int ResizedWidth(int mouseX, int layoutWidthOffset) {
  // With an offset of 120, a mouse at 500 gives 380, while one at 100 would give -20 and so yields
  // 30.
  return std::max(mouseX - layoutWidthOffset, 30);
}

bool AnyModifierDown(unsigned mods, KeyStatePort& keys) {
  constexpr int kMenu = 0x12, kControl = 0x11, kShift = 0x10, kLWin = 0x5B, kRWin = 0x5C;
  // These bits follow the system's hotkey modifiers, not TShiftFlag, where 1 is Shift and 2 is
  // Alt; the two must not be mixed. A held key whose bit is missing from mods is ignored.
  if ((mods & 1) && keys.KeyDown(kMenu)) return true;
  if ((mods & 2) && keys.KeyDown(kControl)) return true;
  if ((mods & 4) && keys.KeyDown(kShift)) return true;
  if ((mods & 8) && (keys.KeyDown(kLWin) || keys.KeyDown(kRWin))) return true;
  return false;
}

bool WaitKeysReleased(int key, unsigned mods, KeyStatePort& keys) {
  for (int sleeps = 0;;) {
    // Tested before the first sleep, so released keys return at once, and once more after the last
    // sleep.
    const bool held = (key != 0 && keys.KeyDown(key)) || AnyModifierDown(mods, keys);
    if (!held) return true;
    // Sleeps happen for counts 0 to 200, which makes 201 of them, or about two seconds, before a
    // stuck key ends the wait.
    if (sleeps > 200) return false;
    keys.Sleep(10);
    ++sleeps;
  }
}

}  // namespace qx
