/*
 * Builds the launcher's menus as real Windows popup menus and compares them, as lists of text
 * lines, with what a user should see. Item lists from the menu functions go through Read, which
 * creates the menu and lets Flatten walk it, so captions, order, marks and nesting are checked
 * together. Most inputs are local states, plans and keyword lists; one test changes the global
 * settings and puts them back. The last test covers shortcut parsing, which needs no menu.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "launcher/win/Menus_win.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "ui/PopupMenu.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// The menu as the user reads it: one line per entry, submenu entries
// indented, with "[x]" for a check, "[off]" for a disabled entry and "[*]"
// for the default entry.
void Flatten(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
  // An invalid menu handle gives -1 here, so the loop does not run and the output stays empty.
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    // The structure is set up anew for every entry because the call writes the text length back
    // into cch; a reused one would cut the next caption short.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 255;
    // A failed ASSERT returns from this function only, which is why it is void and fills a
    // parameter. The caller goes on with the lines gathered so far.
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
    if (info.fType & MFT_SEPARATOR) {
      out.push_back(indent + "-");
      continue;
    }
    std::string line = indent;
    // A tab divides caption and shortcut in a menu text, so "Copy", tab, "Ctrl+C" reads
    // "Copy|Ctrl+C". The cast keeps one byte per character, so captions must be ASCII to compare
    // correctly.
    for (const wchar_t* p = text; *p; ++p) line += *p == L'\t' ? '|' : static_cast<char>(*p);
    // The marks are added in a fixed order, check, disabled, default, and expected texts must
    // follow it.
    if (info.fState & MFS_CHECKED) line += " [x]";
    if (info.fState & MFS_DISABLED) line += " [off]";
    if (info.fState & MFS_DEFAULT) line += " [*]";
    out.push_back(line);
    // Submenu lines come right after their parent, two blanks deeper, which is where the leading
    // blanks in the expected entries come from.
    if (info.hSubMenu) Flatten(info.hSubMenu, indent + "  ", out);
  }
}

// The menu lives only for this call; the lines are copies, so they stay valid after it is gone.
std::vector<std::string> Read(const std::vector<TMenuItem>& items) {
  TPopupMenu menu(items);
  std::vector<std::string> out;
  Flatten(menu.Handle(), "", out);
  return out;
}

const std::vector<std::string> kMoreEntries = {
    "  Delete Current Text from History|Shift+Del",
    "  Open Current Keyword in Editor|Ctrl+O",
    "  Align to Center of Screen|F11",
    "  Fit on screen if oversized (panic)|Ctrl+F11",
};

}  // namespace

TEST(MenusWin, MainMenuEntriesChecksAndShortcutsFollowTheSettings) {
  // Clipboard text is set so that "Paste" is enabled in the base menu; the first case below then
  // shows it turning off.
  TMainMenuState s;
  s.clipboardHasText = true;
  const std::vector<std::string> plain = Read(MainMenuItems(s));
  std::vector<std::string> expected = {
      "Add Keyword...|Ctrl+Alt+K", "Keywords...|Ctrl+K", "Settings...|Ctrl+S", "Browse Files...|Ctrl+B",
      "Windows Context Menu|F9", "Expand Input Area|F10", "Toggle Internal Browser|F2", "Copy|Ctrl+C",
      "Cut|Ctrl+X", "Paste|Ctrl+V", "Copy Full Path of Item|F8", "Open Folder of Item|Ctrl+D",
      "Expand Folder of Item|Ctrl+E", "Pin item|Ctrl+P", "Notes|Ctrl+N", "Hide (Shift+Esc)", "More..."};
  // These are the first lines of the submenu, so they must follow "More..." directly.
  expected.insert(expected.end(), kMoreEntries.begin(), kMoreEntries.end());
  // "Reload Skin" and "Reverse" are hidden; "Show Hint" only without auto hints.
  for (const char* e : {"  Import from Start-Menu...|Ctrl+I", "  Import From a URL...|Ctrl+U",
                        "  Import From a File...", "  Export to File...",
                        "  Toggle Auto-Hide (Also found in settings)",
                        "  Toggle Stay on Top (Also found in settings)",
                        "  Toggle Lock Window Position and Size", "  Help|F1", "  About", "  Exit: Close Quorelix"})
    expected.push_back(e);
  EXPECT_EQ(plain, expected);

  // What changes with the settings, entry by entry.
  struct Case {
    const char* what;
    void (*set)(TMainMenuState&);
    std::string entry;
  };
  const Case cases[] = {
      {"no clipboard text", [](TMainMenuState& m) { m.clipboardHasText = false; }, "Paste|Ctrl+V [off]"},
      {"expandf4", [](TMainMenuState& m) { m.expandf4 = true; }, "Expand Input Area|F4"},
      {"startf1", [](TMainMenuState& m) { m.startf1 = true; }, "  Help|Shift+F1"},
      {"hide", [](TMainMenuState& m) { m.hide = true; }, "  Toggle Auto-Hide (Also found in settings) [x]"},
      {"stayontop", [](TMainMenuState& m) { m.stayontop = true; }, "  Toggle Stay on Top (Also found in settings) [x]"},
      {"lockwindow", [](TMainMenuState& m) { m.lockwindow = true; }, "  Toggle Lock Window Position and Size [x]"},
      {"autoshowhint off", [](TMainMenuState& m) { m.autoshowhint = false; }, "  Show Hint|Ctrl+T"},
  };
  for (const Case& c : cases) {
    // Starting from a fresh copy keeps the cases independent: one field differs from the base
    // state at a time.
    TMainMenuState changed = s;
    c.set(changed);
    const std::vector<std::string> got = Read(MainMenuItems(changed));
    EXPECT_NE(std::find(got.begin(), got.end(), c.entry), got.end()) << c.what;
    // The entry must also be missing from the base menu, otherwise a case would pass without its
    // setting having any effect. With startf1, "  Help|F1" has to become "  Help|Shift+F1".
    EXPECT_EQ(std::find(plain.begin(), plain.end(), c.entry), plain.end()) << c.what;
  }
}

// The menu reads its shortcuts and check marks from the settings each time it
// opens: a change made in the settings dialog or by a command shows at once.
TEST(MenusWin, MainMenuTakesShortcutsAndChecksFromTheSettingsAsItOpens) {
  // Settings is shared by the whole program. The checks below are EXPECTs, which do not leave the
  // test, so the restoring line at the end is reached even when one fails.
  const TSettings saved = Settings;
  const std::vector<std::string> on = {"Expand Input Area|F4", "  Help|Shift+F1",
                                       "  Toggle Auto-Hide (Also found in settings) [x]",
                                       "  Toggle Stay on Top (Also found in settings) [x]",
                                       "  Toggle Lock Window Position and Size [x]"};
  const std::vector<std::string> off = {"Expand Input Area|F10", "  Help|F1",
                                        "  Toggle Auto-Hide (Also found in settings)",
                                        "  Toggle Stay on Top (Also found in settings)",
                                        "  Toggle Lock Window Position and Size"};
  // Going from true to false also shows that check marks disappear again. Whole lines are
  // compared, so an entry still ending in " [x]" does not match its unchecked text.
  for (const bool value : {true, false}) {
    Settings.expandf4 = Settings.startf1 = Settings.hide = Settings.stayontop = Settings.lockwindow = value;
    const std::vector<std::string> menu = Read(MainMenuItems(MainMenuStateNow()));
    for (const std::string& entry : value ? on : off)
      EXPECT_NE(std::find(menu.begin(), menu.end(), entry), menu.end()) << entry << " with the settings " << value;
  }
  Settings = saved;
}

TEST(MenusWin, TrayMenuOpensTheLauncherByDefault) {
  EXPECT_EQ(Read(TrayMenuItems()), (std::vector<std::string>{"Add Keyword...", "Keywords...", "Settings...",
                                                              "Open Quorelix... [*]", "Exit..."}));
}

TEST(MenusWin, ItemAndRowMenusShowWhatTheItemAllows) {
  // With no keywords to find, the menus below depend on the text and the pinned position alone. An
  // index of -1 stands for an item that is not pinned.
  TKeywordList none;
  // The line's item menu: nothing for an empty line, "Pin" for a text.
  EXPECT_EQ(ChooseItemContextMenu(none, TItemMenu::InputItemMenu, -1, 0, u"  ", nullptr, u"||").choice,
            TMenuChoice::None);
  const TContextMenuPlan text = ChooseItemContextMenu(none, TItemMenu::InputItemMenu, -1, 0, u"hello", nullptr, u"||");
  // This plan is read here and copied for the keyword case at the end, so the test stops if it is
  // not a menu.
  ASSERT_EQ(text.choice, TMenuChoice::Menu);
  EXPECT_EQ(Read(ItemMenuItems(text)), (std::vector<std::string>{"Open", "-", "Pin (Ctrl+P)"}));

  struct Case {
    int pinnedIndex, pinnedCount;
    std::vector<std::string> entries;
  };
  // The first of three pinned rows cannot move up and the last, index 2, cannot move down; the
  // middle one can do both. "Pin" has two blanks before its shortcut here, but one in the line's
  // item menu.
  const Case rows[] = {
      {-1, 0, {"Open", "-", "Pin  (Ctrl+P)"}},
      {0, 3, {"Open", "-", "Pin: Move down (Ctrl+Down)", "Unpin (Ctrl+P)"}},
      {1, 3, {"Open", "-", "Pin: Move up (Ctrl+Up)", "Pin: Move down (Ctrl+Down)", "Unpin (Ctrl+P)"}},
      {2, 3, {"Open", "-", "Pin: Move up (Ctrl+Up)", "Unpin (Ctrl+P)"}},
  };
  for (const Case& c : rows) {
    const TContextMenuPlan plan =
        ChooseItemContextMenu(none, TItemMenu::ListMenu, c.pinnedIndex, c.pinnedCount, u"row", nullptr, u"||");
    EXPECT_EQ(Read(RowMenuItems(plan)), c.entries) << "pinned index " << c.pinnedIndex;
  }
  // Only the flag is changed on the plain text plan. The new entry then takes index 1, right after
  // "Open", where the separator stood before.
  TContextMenuPlan keyword = text;
  keyword.editKeyword = true;
  EXPECT_EQ(Read(RowMenuItems(keyword))[1], "Edit keyword");
}

TEST(MenusWin, ClipboardMenuPutsRuleEntriesBeforeRemove) {
  TKeywordList keywords;
  // The menu line is put together from the keyword, the parameters and the comment: "quote",
  // "s/^/> /" and "mail" give "RegEx: quote -> s/^/> / (mail)".
  auto rule = std::make_unique<TExeWord>();
  rule->keywords = u"quote";
  rule->command = u"$textregex$";
  rule->parameters = u"s/^/> /";
  rule->comment = u"mail";
  keywords.Add(std::move(rule));
  auto off = std::make_unique<TExeWord>();
  off->keywords = u"off";
  off->command = u"$TEXTREGEX$";
  // A disabled rule gets no line, so the expected menu has one RegEx entry although the list holds
  // two.
  off->disabled = true;
  keywords.Add(std::move(off));

  // Without rules there is a single separator before "Remove"; with them a second one closes the
  // group. The doubled "&&" is how a menu text writes one visible ampersand, and it is read back
  // undecoded.
  EXPECT_EQ(Read(ClipMenuItems({})), (std::vector<std::string>{"Copy to Clipboard", "Launch", "Select",
                                                               "Copy && Paste to current window", "-", "Remove"}));
  EXPECT_EQ(Read(ClipMenuItems(RegexMenuItems(keywords))),
            (std::vector<std::string>{"Copy to Clipboard", "Launch", "Select", "Copy && Paste to current window", "-",
                                      "RegEx: quote -> s/^/> / (mail)", "-", "Remove"}));
}

TEST(MenusWin, WindowMenuEntries) {
  // The keys in brackets are part of the captions here, not shortcuts after a tab, so no "|"
  // appears.
  EXPECT_EQ(Read(WindowMenuItems()),
            (std::vector<std::string>{"Switch To", "Close (Del)", "Kill Process (Shift-Del)", "More Info", "Center",
                                      "Minimize", "Maximize", "Restore", "Maximize Width", "Maximize Height",
                                      "Resize to Specific Size"}));
}

TEST(MenusWin, ShortcutTextsReadAsKeys) {
  struct Case {
    const char16_t* text;
    TShortcutKey key;
  };
  // The flags after the key code are Ctrl, Alt and Shift, in that order. Unknown modifiers, a
  // missing key and F25, one past the last Windows function key, give the empty key; "Ctrl+" does
  // not keep its Ctrl flag.
  const Case cases[] = {
      {u"Ctrl+Alt+K", {'K', true, true, false}}, {u"Shift+Del", {VK_DELETE, false, false, true}},
      {u"F9", {VK_F9, false, false, false}},     {u"Ctrl+F11", {VK_F11, true, false, false}},
      {u"Ctrl+=", {VK_OEM_PLUS, true, false, false}}, {u"Ctrl+-", {VK_OEM_MINUS, true, false, false}},
      {u"Ctrl+Up", {VK_UP, true, false, false}}, {u"", {}}, {u"Hyper+K", {}}, {u"Ctrl+", {}}, {u"F25", {}},
  };
  // A failure is named by its position in the array, counted from 0.
  for (const Case& c : cases) EXPECT_EQ(ParseShortcutText(c.text), c.key) << "case " << (&c - cases);
}
