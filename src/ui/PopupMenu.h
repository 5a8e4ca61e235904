// Popup menus built from plain item lists, shown at a screen point, answering
// the chosen command; and the shortcut texts the menus show, read as keys.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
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

// Items the caller paints (an owner-drawn menu): while the menu is shown, the
// owner's measure and draw requests for its items come here, each with the
// item's caption as it is shown (no shortcut text, "&&" as one ampersand).
struct TMenuPainter {
  std::function<SIZE(HDC dc, const String& text)> measure;
  std::function<void(HDC dc, const RECT& r, const String& text, bool selected)> draw;
  explicit operator bool() const { return measure && draw; }
};

// Owns the menu (and its submenus) for its lifetime.
class TPopupMenu {
 public:
  explicit TPopupMenu(const std::vector<TMenuItem>& items, TMenuPainter painter = {});
  ~TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;

  HMENU Handle() const { return menu_; }
  // Shows the menu at screen point pt and waits for the choice; 0 when the
  // menu was dismissed. The owner receives the menu's notifications.
  UINT Track(HWND owner, POINT pt) const;

 private:
  static LRESULT CALLBACK OwnerProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  const String* ItemText(ULONG_PTR data) const;

  HMENU menu_ = nullptr;
  TMenuPainter painter_;
  std::deque<String> texts_;  // what owner-drawn items show; addresses stay put
};

// A shortcut text as the menus write it ("Ctrl+Alt+K", "Shift+Del", "F9").
struct TShortcutKey {
  int key = 0;          // virtual-key code; 0 when the text is no shortcut
  bool ctrl = false, alt = false, shift = false;
  bool operator==(const TShortcutKey&) const = default;
};
TShortcutKey ParseShortcutText(StringView text);

}  // namespace qx
