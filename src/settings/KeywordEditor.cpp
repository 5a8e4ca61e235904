/*
 * Carries a keyword between its stored record and plain field values, and derives the texts and
 * flags the editor panel shows beside them. Loading and storing are a pair around one editing
 * session, while a test run builds a separate keyword from the same fields. The functions touch no
 * controls, so the caller passes in outside facts such as held modifiers or whether the icon file
 * exists.
 */
#include "settings/KeywordEditor.h"

#include "support/tools.h"

namespace qx {

const StringList& OpenAsItems() {
  static const StringList items{u"Normal window", u"Minimized", u"Maximized", u"Hidden"};
  return items;
}

TKeywordFields LoadKeywordFields(const TExeWord& w) {
  TKeywordFields f;
  f.keywords = w.keywords;
  f.command = w.command;
  f.parameters = w.parameters;
  f.path = w.path;
  f.comment = w.comment;
  f.open = w.open;
  f.runas = w.runas;
  f.addtohistory = w.addtohistory;
  f.onlyone = w.onlyone;
  f.group = w.group;
  f.key = w.key;
  f.keymod = w.keymod;
  // Only the label's visibility is carried, not the level, so storing can keep or clear a level
  // but never set a new one.
  f.permissionShown = w.permissionlevel != -1;
  return f;
}

void StoreKeywordFields(const TKeywordFields& f, TExeWord& w) {
  w.keywords = f.keywords;
  w.command = f.command;
  w.parameters = f.parameters;
  w.path = f.path;
  w.comment = f.comment;
  w.open = f.open;
  w.runas = f.runas;
  w.addtohistory = f.addtohistory;
  w.onlyone = f.onlyone;
  w.group = Trim(f.group);
  w.key = f.key;
  w.keymod = f.keymod;
  if (!f.permissionShown) w.permissionlevel = -1;
}

TNameCheck KeywordCheck(StringView names, const TDuplicateNames& others) {
  // Spaces are tested first, so names that also clash report only the spaces. Both cases colour
  // the status red, but only this one colours the names too.
  if (names.find(u' ') != StringView::npos) return {u"(spaces not supported)", true, true};
  if (others.IsNameUsedElsewhere(names)) return {u"(duplicate detected)", true, false};
  return {};
}

String PermissionLevelText(int level) {
  String text;
  switch (level) {
    case 0: text = u"None"; break;
    case 1: text = u"Basic commands"; break;
    case 2: text = u"Basic commands, open url"; break;
    case 3: text = u"Basic commands, clicks, open url"; break;
    case 4: text = u"Basic commands, run input, clicks, open url"; break;
    // Levels outside 0 to 4 still show their number: -1 gives "Unknown (level: -1)".
    default: text = u"Unknown"; break;
  }
  return text + u" (level: " + IntToStr(level) + u")";
}

// The prefix order is fixed, whatever order the keys went down in. Ctrl and Shift held give
// "CTRL+SHIFT+" and modifiers 2 | 4 = 6.
THotkeyCapture CaptureHotkey(int key, bool win, bool alt, bool ctrl, bool shift) {
  THotkeyCapture c;
  if (win) {
    c.text += u"WIN+";
    c.modifiers |= int(kHotKeyWin);
  }
  if (alt) {
    c.text += u"ALT+";
    c.modifiers |= int(kHotKeyAlt);
  }
  if (ctrl) {
    c.text += u"CTRL+";
    c.modifiers |= int(kHotKeyCtrl);
  }
  if (shift) {
    c.text += u"SHIFT+";
    c.modifiers |= int(kHotKeyShift);
  }
  // A modifier alone only shows what is held so far.
  constexpr int kLeftWin = 91, kAlt = 18, kControl = 17, kShift = 16;
  if (key == kLeftWin || key == kAlt || key == kControl || key == kShift) return c;
  c.text += KeyToText(key, 0);
  // Key 0 stands for no key, so the capture stays incomplete and is not to be registered.
  c.complete = key != 0;
  return c;
}

String KeywordIconHint(const TExeWord& w, bool iconFileExists) {
  if (w.iconpath.empty()) return u"No custom icon set, icon is extracted from its keyword command (context or file)";
  String hint = u"Custom icon set: " + w.iconpath;
  // Index 0 is left out of the hint; the file-not-found note is added independently of it.
  if (w.iconidx != 0) hint += u" (icon index=" + IntToStr(w.iconidx) + u")";
  if (!iconFileExists) hint += u" - File not found, fallback to default icon for type";
  return hint;
}

// The caller owns the result, and the keyword being edited is not touched, so unsaved edits can be
// tried out.
std::unique_ptr<TExeWord> TestKeyword(const TKeywordFields& f) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = f.keywords;
  w->command = f.command;
  w->parameters = f.parameters;
  w->path = f.path;
  w->comment = f.comment;
  w->open = f.open;
  w->runas = f.runas;
  w->addtohistory = f.addtohistory;
  w->onlyone = f.onlyone;
  w->key = f.key;
  w->keymod = f.keymod;
  return w;
}

String IconPathOfIndexedItem(const String& itemPath, const String& shortcutTarget) {
  if (!EndsText(u".lnk", itemPath)) return itemPath;
  return shortcutTarget.empty() ? itemPath : shortcutTarget;
}

}  // namespace qx
