/*
 * Turns item lists into a Windows menu, tracks it, and reads shortcut texts as keys. Fill builds
 * the menu and its submenus recursively during construction; with a complete painter it also
 * stores the shown texts in texts_ and hangs their addresses on the items. While Track waits,
 * OwnerProc sits on the owner window, recognises this menu's items by those addresses and passes
 * them to the painter. ParseShortcutText stands apart and needs no menu.
 */
#include "ui/PopupMenu.h"

#include <commctrl.h>

#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// A caption as the system would show it: "&&" is one ampersand, a lone "&"
// only marks the accelerator letter.
String ShownCaption(StringView caption) {
  String shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    // Steps over the "&" and keeps the character after it: "A && B" gives "A & B" and "Save &As"
    // gives "Save As". An "&" at the very end is dropped.
    if (caption[i] == u'&' && ++i == caption.size()) break;
    shown += caption[i];
  }
  return shown;
}

// Owner-drawn items carry their text's address as item data.
void Fill(HMENU menu, const std::vector<TMenuItem>& items, std::deque<String>* ownerTexts) {
  UINT pos = 0;
  for (const TMenuItem& item : items) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    String text;
    if (item.separator) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
    } else {
      text = item.shortcut.empty() ? item.caption : item.caption + u"\t" + item.shortcut;
      info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
      info.fType = MFT_STRING;
      info.wID = item.id;
      info.dwTypeData = const_cast<wchar_t*>(W(text));
      if (ownerTexts) {
        // The texts sit in a deque because a growing vector could move earlier ones, and items
        // already hold their addresses.
        ownerTexts->push_back(ShownCaption(item.caption));
        info.fMask |= MIIM_DATA;
        info.fType |= MFT_OWNERDRAW;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(&ownerTexts->back());
      }
      info.fState = (item.checked ? MFS_CHECKED : 0u) | (item.enabled ? 0u : MFS_DISABLED) |
                    (item.isDefault ? MFS_DEFAULT : 0u);
      if (!item.submenu.empty()) {
        HMENU sub = ::CreatePopupMenu();
        Fill(sub, item.submenu, ownerTexts);
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = sub;  // destroyed with its parent
      }
    }
    ::InsertMenuItemW(menu, pos++, TRUE, &info);
  }
}

struct KeyName {
  const char16_t* name;
  int key;
};
// "Mouse Wheel" has no virtual key, so its 0 makes ParseShortcutText answer that there is no
// shortcut.
constexpr KeyName kKeyNames[] = {
    {u"Del", VK_DELETE}, {u"Ins", VK_INSERT}, {u"Esc", VK_ESCAPE},  {u"Enter", VK_RETURN},
    {u"Up", VK_UP},      {u"Down", VK_DOWN},  {u"Left", VK_LEFT},   {u"Right", VK_RIGHT},
    {u"Space", VK_SPACE}, {u"Tab", VK_TAB},   {u"Home", VK_HOME},   {u"End", VK_END},
    {u"Mouse Wheel", 0},
};

int KeyOfName(StringView name) {
  if (name.size() == 1) {
    const char16_t c = name[0];
    // For capital letters and digits the virtual-key code equals the character code; small letters
    // are not accepted.
    if (c >= u'A' && c <= u'Z') return c;
    if (c >= u'0' && c <= u'9') return c;
    if (c == u'=') return VK_OEM_PLUS;
    if (c == u'-') return VK_OEM_MINUS;
    return 0;
  }
  if (name.size() >= 2 && name[0] == u'F') {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < u'0' || name[i] > u'9') return 0;
      n = n * 10 + (name[i] - u'0');
    }
    // "F12" gives VK_F1 + 11, while "F0" and "F25" give 0.
    return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
  }
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.key;
  return 0;
}

}  // namespace

TPopupMenu::TPopupMenu(const std::vector<TMenuItem>& items, TMenuPainter painter)
    : menu_(::CreatePopupMenu()), painter_(std::move(painter)) {
  if (menu_) Fill(menu_, items, painter_ ? &texts_ : nullptr);
}

// Compares addresses without following data, so an item of some other menu yields null instead of
// a bad read.
const String* TPopupMenu::ItemText(ULONG_PTR data) const {
  for (const String& t : texts_)
    if (reinterpret_cast<ULONG_PTR>(&t) == data) return &t;
  return nullptr;
}

// The owner gets the measure and draw requests of the menu's items while it
// is shown; this answers those of owner-drawn items.
LRESULT CALLBACK TPopupMenu::OwnerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  const auto* self = reinterpret_cast<const TPopupMenu*>(ref);
  // For a menu wp is 0; for a control it is the control's identifier. Requests that match none of
  // our texts go on to DefSubclass.
  if (msg == WM_MEASUREITEM && wp == 0) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (const String* text = mis->CtlType == ODT_MENU ? self->ItemText(mis->itemData) : nullptr) {
      HDC dc = ::GetDC(wnd);
      const SIZE size = self->painter_.measure(dc, *text);
      ::ReleaseDC(wnd, dc);
      mis->itemWidth = static_cast<UINT>(size.cx);
      mis->itemHeight = static_cast<UINT>(size.cy);
      return TRUE;
    }
  } else if (msg == WM_DRAWITEM && wp == 0) {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (const String* text = dis->CtlType == ODT_MENU ? self->ItemText(dis->itemData) : nullptr) {
      self->painter_.draw(dis->hDC, dis->rcItem, *text, (dis->itemState & ODS_SELECTED) != 0);
      return TRUE;
    }
  }
  return DefSubclass(wnd, msg, wp, lp);
}

TPopupMenu::~TPopupMenu() {
  if (menu_) ::DestroyMenu(menu_);
}

UINT TPopupMenu::Track(HWND owner, POINT pt) const {
  if (!menu_) return 0;
  const bool painted = painter_ && owner &&
                       SetSubclass(owner, &TPopupMenu::OwnerProc, reinterpret_cast<UINT_PTR>(this),
                                           reinterpret_cast<DWORD_PTR>(this));
  // The call returns once the menu has closed, so the subclass is needed no longer than this.
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND; an item with id 0 would
  // look like a dismissal.
  const UINT id = static_cast<UINT>(
      ::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, 0, owner, nullptr));
  if (painted) RemoveSubclass(owner, &TPopupMenu::OwnerProc, reinterpret_cast<UINT_PTR>(this));
  // Without this the next menu of a background owner can close at once.
  if (owner) ::PostMessageW(owner, WM_NULL, 0, 0);
  return id;
}

// "Ctrl+Alt+K" loses Ctrl, then Alt, and leaves K for KeyOfName. Names must match in exact case.
// An unknown modifier or key returns a fresh TShortcutKey, so flags gathered up to then are
// dropped.
TShortcutKey ParseShortcutText(StringView text) {
  TShortcutKey k;
  StringView rest = text;
  for (;;) {
    // "-" and "=" are keys of their own; a "+" separates only after a name.
    const size_t plus = rest.size() > 1 ? rest.find(u'+', 1) : StringView::npos;
    if (plus == StringView::npos) break;
    const StringView mod = rest.substr(0, plus);
    if (mod == u"Ctrl") k.ctrl = true;
    else if (mod == u"Alt") k.alt = true;
    else if (mod == u"Shift") k.shift = true;
    else return {};
    rest = rest.substr(plus + 1);
  }
  k.key = KeyOfName(rest);
  if (k.key == 0) return {};
  return k;
}

}  // namespace qx
