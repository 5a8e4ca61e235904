// The keyword editor panel's rules on plain data: which field of a keyword each
// control shows and how it is stored back, the name check, the permission text,
// the hotkey a key press makes, the icon hint, and the keyword the Test button runs.
#pragma once

#include <memory>

#include "settings/KeywordFilter.h"
#include "store/ExeWord.h"
#include "support/Text.h"

namespace qx {

// What the panel's controls hold for one keyword.
struct TKeywordFields {
  String keywords;
  String command;
  String parameters;
  String path;
  String comment;
  int open = 0;  // item of the window-state list
  bool runas = false;
  bool addtohistory = true;
  bool onlyone = false;
  String group;
  int key = -1;     // the captured hotkey, -1 none
  int keymod = -1;
  bool permissionShown = false;  // the "Remove connect permissions" label
  bool operator==(const TKeywordFields&) const = default;
};

// The captions of the window-state list, in item order.
const StringList& OpenAsItems();

TKeywordFields LoadKeywordFields(const TExeWord& word);
// Writes the fields into word: the tags trimmed, the permission level -1 once
// its label was hidden (else unchanged). The disabled flag and the icon stay.
void StoreKeywordFields(const TKeywordFields& fields, TExeWord& word);

// The name check's answer for the names typed.
struct TNameCheck {
  String status;       // the status label's text
  bool statusRed = false;
  bool textRed = false;  // the names themselves are painted red
  bool operator==(const TNameCheck&) const = default;
};
// others: the names of every other enabled keyword.
TNameCheck KeywordCheck(StringView names, const TDuplicateNames& others);

// "Basic commands, open url (level: 2)".
String PermissionLevelText(int level);

// A key pressed in the hotkey field with the modifiers held at that moment.
struct THotkeyCapture {
  String text;        // "WIN+ALT+CTRL+SHIFT+" and the key's name
  int modifiers = 0;  // 8 Windows, 1 Alt, 2 Control, 4 Shift
  bool complete = false;  // a key beside the modifiers: it is to be registered
};
THotkeyCapture CaptureHotkey(int key, bool win, bool alt, bool ctrl, bool shift);

// The icon preview's hint. iconFileExists: the custom icon path, expanded,
// names an existing file.
String KeywordIconHint(const TExeWord& word, bool iconFileExists);

// A keyword made of the panel's current fields, for a test run; every field
// the panel does not show keeps its default.
std::unique_ptr<TExeWord> TestKeyword(const TKeywordFields& fields);

// The icon path an indexed item gives: a shortcut's target, or the shortcut
// itself when the target is empty; any other path as it is.
String IconPathOfIndexedItem(const String& itemPath, const String& shortcutTarget);

}  // namespace qx
