// Popup menus built from plain item lists, shown at a screen point, answering
// the chosen command; and the shortcut texts the menus show, read as keys.
#pragma once

#include <windows.h>

#include <vector>

#include "support/Text.h"

namespace qx {

struct TMenuItem {
  UINT id = 0;
  String caption;   // "&&" shows one ampersand
  String shortcut;  // shown right-aligned after a tab; empty for none
  bool checked = false;
  bool enabled = true;
  bool isDefault = false;  // drawn bold; what a double click would choose
  bool separator = false;
  std::vector<TMenuItem> submenu;

  static TMenuItem Separator() {
    TMenuItem s;
    s.separator = true;
    return s;
  }
};

// Owns the menu (and its submenus) for its lifetime.
class TPopupMenu {
 public:
  explicit TPopupMenu(const std::vector<TMenuItem>& items);
  ~TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;

  HMENU Handle() const { return menu_; }
  // Shows the menu at screen point pt and waits for the choice; 0 when the
  // menu was dismissed. The owner receives the menu's notifications.
  UINT Track(HWND owner, POINT pt) const;

 private:
  HMENU menu_ = nullptr;
};

// A shortcut text as the menus write it ("Ctrl+Alt+K", "Shift+Del", "F9").
struct TShortcutKey {
  int key = 0;          // virtual-key code; 0 when the text is no shortcut
  bool ctrl = false, alt = false, shift = false;
  bool operator==(const TShortcutKey&) const = default;
};
TShortcutKey ParseShortcutText(StringView text);

}  // namespace qx
