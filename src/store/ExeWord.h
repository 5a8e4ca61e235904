// The keyword record and the small item classes that stand behind the rows of
// the result list, the history, the pinned entries, the index and the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"

namespace qx {

// Common root of every object a list row can carry, so that lists of mixed
// rows (result list, fuzzy results, current item) own them through one type.
// Callers tell the kinds apart with dynamic_cast.
class TListObject {
 public:
  virtual ~TListObject() = default;

 protected:
  TListObject() = default;
  TListObject(const TListObject&) = default;
  TListObject& operator=(const TListObject&) = default;
};

// One keyword. Records are held by address elsewhere (hotkey entries, list
// rows), so edits copy into an existing record with Clone instead of replacing it.
class TExeWord : public TListObject {
 public:
  String keywords;          // names separated by ","; the first is the default name
  String command;           // command line(s), joined by the separator setting
  String path;              // start-in folder
  String parameters;
  int32_t open = 0;         // 0 normal, 1 minimized, 2 maximized, 3 hidden
  String comment;
  bool runas = false;       // start elevated
  bool addtohistory = true;
  int32_t key = -1;         // virtual-key code of the own hotkey, -1 none
  int32_t keymod = -1;      // 1 Alt, 2 Control, 4 Shift, 8 Windows; -1 none
  String group;             // tags separated by blanks
  String iconpath;
  int32_t iconidx = 0;
  bool onlyone = false;     // activate a running instance instead of starting one
  int32_t permissionlevel = -1;  // page-request permission level, -1 none set, else 0..4
  bool disabled = false;

  TExeWord() = default;

  // Copies every field of other into this record; the record keeps its identity.
  void Clone(const TExeWord& other);
  // The first comma piece of the lower-cased names, not trimmed.
  String DefaultKeyword() const;
  // The record still carries the name given to a keyword created without one.
  bool IsDefault() const;
  // The keyword has a hotkey of its own, and its text ("Ctrl+Alt+K").
  bool HasHotkey() const { return key != -1 || keymod != -1; }
  String HotkeyText() const;
};

// Name given to a keyword created without a name.
inline constexpr char16_t kNewKeywordName[] = u"new...";

class TMyShellItem : public TListObject {
 public:
  int32_t mtype = 0;     // kind code; only Clone carries a non-zero value over
  String name;           // display name
  String root;           // folder or root it was found in
  String path;           // full path
  int32_t liconid = kIconNotLookedUp;  // large system image list index
  int32_t siconid = kIconNotLookedUp;  // small system image list index
  String title;          // second display line
  std::string ps;        // shell identity (ASCII)

  std::unique_ptr<TMyShellItem> Clone() const;
  // What the shell routines need to find the item again.
  TShellItemRef ShellRef() const { return {root, name, path, ps}; }
};

// A window handle as an opaque number, so the portable core needs no Win32 types.
using WindowHandle = std::uintptr_t;

class TMyWindowItem : public TListObject {
 public:
  WindowHandle hand = 0;
  String name;      // window title
  String moreinfo;  // process lines

  std::unique_ptr<TMyWindowItem> Clone() const;
};

class TMySimpleItem : public TListObject {
 public:
  String name;

  std::unique_ptr<TMySimpleItem> Clone() const;
};

class TMyClipItem : public TListObject {
 public:
  String clipb;     // captured text, line breaks encoded as "{BR}"
  double ts = 0.0;  // capture time: days since 1899-12-30, fraction = time of day

  std::unique_ptr<TMyClipItem> Clone() const;
};

// A fuzzy match result: its display name and an owned copy of what matched.
class TMyFuzzyItem : public TListObject {
 public:
  String name;
  std::unique_ptr<TListObject> obj;

  // Keywords, shell, window, clip and fuzzy items are copied; any other kind
  // of object (plain items among them) gives a copy without object.
  std::unique_ptr<TMyFuzzyItem> Clone() const;
};

// A request to open the settings dialog for one task ("skin", "importurl", ...).
class TMyOpenSettingsItem : public TListObject {
 public:
  String t;
  String param;
};

// A folder to index, as the settings give it (all fields kept as text).
class TMyScanItem {
 public:
  String path;
  String extensions;
  String subdirs;
  String level;
};

}  // namespace qx
