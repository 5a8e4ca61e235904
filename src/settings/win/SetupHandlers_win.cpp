/*
 * Attaches behaviour to the settings dialog's named controls: each wiring step looks a control up
 * in the form and installs a lambda or a window subclass. Events then write to the global Settings
 * at once, call the host for work outside the dialog, or adjust other controls. The form, the host
 * and the settings bridge are held by reference or pointer, so they must outlive the controls'
 * handlers. A name the form does not know is skipped silently, so wiring must come after the pages
 * have been created.
 */
#include "settings/win/SetupHandlers_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include "settings/win/SetupPages_win.h"
#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "support/win/tools_win.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

constexpr UINT_PTR kHotkeyBoxSubclass = 0x51587831;  // distinct from the control layer's own
constexpr UINT_PTR kDigitEditSubclass = 0x51587832;

// The text shown comes before the bar, the patterns it stands for after it, with semicolons
// between patterns.
constexpr char16_t kSoundFilter[] = u"*.wav, *.mp3, *.wma|*.wav;*.mp3;*.wma";
constexpr char16_t kProgramFilter[] = u"*.exe|*.exe";
// Zero-based position in UnknownLaunchTypeComboBox, so the third item; it must follow any
// reordering of that list.
constexpr int kOpenTextUsingKeyword = 2;

// The modifier items of the hotkey list and their bits, in the list's order.
struct TModifierItem {
  const char16_t* item;
  unsigned bit;
  const char16_t* prefix;
};
// The table works both ways: item is matched against the checked list entries to get bits, and
// prefix turns bits back into text. An item must equal its list caption exactly, or ticking that
// entry adds no modifier.
constexpr TModifierItem kModifierItems[] = {{u"Windows", kHotKeyWin, u"win+"},
                                            {u"Alt", kHotKeyAlt, u"alt+"},
                                            {u"Control", kHotKeyCtrl, u"control+"},
                                            {u"Shift", kHotKeyShift, u"shift+"}};

// Matches entries by their text rather than their position, so the list may be in another order
// than the table. With Alt and Shift ticked the result is kHotKeyAlt | kHotKeyShift; a form
// without the list gives 0.
unsigned CheckedModifiers(const TSetupForm& form) {
  unsigned bits = 0;
  const auto* list = form.ControlAs<TCheckListBox>(u"HotKeyCheckListBox");
  if (!list) return 0;
  const StringList items = list->Items();
  for (int i = 0; i < int(items.size()); ++i) {
    if (!list->Checked(i)) continue;
    for (const TModifierItem& m : kModifierItems)
      if (items[size_t(i)] == m.item) bits |= m.bit;
  }
  return bits;
}

// The box shows the key, the modifiers come from the list; a key is
// registered at once and kept in the settings when the system takes it.
void AssignMainHotkey(TSetupForm& form, SetupPagesHost& host, int key) {
  if (TControl* box = form.Control(u"HotkeyText")) box->SetText(HotKeyToText(0, key));
  const unsigned modifiers = CheckedModifiers(form);
  // Ticking a modifier while no key is set arrives here with 0, and there is nothing to register.
  if (key == 0) return;
  // Key and modifiers are stored together only on success. With Alt ticked and key 0x41 pressed,
  // hotkey becomes 0x41 and hotkeyadd kHotKeyAlt. A refusal stores 0 as the key, so a later tick
  // in the modifier list registers nothing until a key is pressed again.
  if (host.RegisterMainHotkey(int(modifiers), key)) {
    Settings.hotkey = key;
    Settings.hotkeyadd = int32_t(modifiers);
  } else {
    host.Inform(u"Unable to assign " + MainHotkeyText(modifiers, key) + u" as hotkey.");
    Settings.hotkey = 0;
  }
}

// Travels to the subclass procedure as its reference data. WireHotkey allocates one for the box,
// and the procedure frees it when the window is destroyed.
struct THotkeyBox {
  TSetupForm* form;
  SetupPagesHost* host;
};

// Every key pressed in the box becomes the hotkey, a lone modifier key
// included; no key reaches the edit, and no character either. Tab still
// moves on.
LRESULT CALLBACK HotkeyBoxProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  auto* box = reinterpret_cast<THotkeyBox*>(data);
  switch (msg) {
    case WM_GETDLGCODE: {
      const auto* m = reinterpret_cast<const MSG*>(lp);
      // Leaving Tab to the default handling lets the dialog move the focus. The system may also
      // ask with no message at all (lp is null), and then the box claims all keys.
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_TAB) break;
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    }
    case WM_KEYDOWN:
    // Keys pressed while Alt is held, and Alt itself, arrive as WM_SYSKEYDOWN, so both messages
    // are needed to catch every key. wp is the virtual key code in both.
    case WM_SYSKEYDOWN:
      AssignMainHotkey(*box->form, *box->host, int(wp));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return 0;
    case WM_NCDESTROY:
      RemoveSubclass(window, HotkeyBoxProc, id);
      // The last use of box: the call after the switch passes on only the window's own arguments.
      delete box;
      break;
  }
  return DefSubclass(window, msg, wp, lp);
}

// Digits and backspace only; anything else is refused with a message.
LRESULT CALLBACK DigitEditProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (msg == WM_CHAR) {
    char16_t key = static_cast<char16_t>(wp);
    DigitKeyFilter(key);
    // A zero from the filter means the character was refused; returning here keeps it from the
    // edit.
    if (key == 0) return 0;
  } else if (msg == WM_NCDESTROY) {
    RemoveSubclass(window, DigitEditProc, id);
  }
  return DefSubclass(window, msg, wp, lp);
}

void OnButton(TSetupForm& form, StringView name, std::function<void()> handler) {
  if (auto* button = form.ControlAs<TButton>(name)) button->OnClick = std::move(handler);
}
void OnCheckBox(TSetupForm& form, StringView name, std::function<void(bool checked)> handler) {
  auto* box = form.ControlAs<TCheckBox>(name);
  if (!box) return;
  // The box pointer cannot outlive its target, because the handler is stored in the box itself.
  // The state is read at the click, so the handler gets the new value.
  box->OnClick = [box, handler = std::move(handler)] { handler(box->Checked()); };
}
void OnLabel(TSetupForm& form, StringView name, std::function<void()> handler) {
  if (auto* label = form.ControlAs<TLabel>(name)) label->OnClick = std::move(handler);
}
void Enable(TSetupForm& form, StringView name, bool enabled) {
  if (TControl* c = form.Control(name)) c->SetEnabled(enabled);
}

void WireHotkey(TSetupForm& form, SetupPagesHost& host) {
  if (TControl* box = form.Control(u"HotkeyText"))
    SetSubclass(box->Handle(), HotkeyBoxProc, kHotkeyBoxSubclass,
                        reinterpret_cast<DWORD_PTR>(new THotkeyBox{&form, &host}));
  // A changed modifier registers the current key again with the new combination; the clicked index
  // is ignored because all ticks are read afresh.
  if (auto* list = form.ControlAs<TCheckListBox>(u"HotKeyCheckListBox"))
    list->OnClickCheck = [&form, &host](int) { AssignMainHotkey(form, host, Settings.hotkey); };
}

void WireWindowsKey(TSetupForm& form, SetupPagesHost& host) {
  auto* combo = form.ControlAs<TComboBox>(u"HookHotkeyCombo");
  if (!combo) return;
  combo->OnChange = [combo, &host] {
    Settings.gamingmode = 0;
    // The running hooks are stopped before a new mode starts, so two modes never overlap. The
    // first item (0) or no selection (-1) leaves them stopped.
    host.StopKeyboardHooks();
    const int mode = combo->ItemIndex();
    if (mode > 0) host.StartKeyboardHook(mode, Settings.presstwicetime);
  };
}

// These boxes act as soon as they are clicked, without waiting for the dialog to close.
void WireSystemEntries(TSetupForm& form, SetupPagesHost& host) {
  OnCheckBox(form, u"AutostartBox", [&host](bool on) { host.SetStartWithWindows(on); });
  OnCheckBox(form, u"SendToBox", [&host](bool on) { host.SetSendToShortcut(on); });
  OnCheckBox(form, u"ClipSnifferBox", [&host](bool on) {
    host.SetClipboardSniffer(on);
    Settings.clipboardsniffer = on;
  });
  OnButton(form, u"Button21", [&host] { host.ClearClipboardHistory(); });
}

void WireHistoryAndDefaults(TSetupForm& form, SetupPagesHost& host, SettingsBridgeHost& bridge) {
  OnButton(form, u"ClearHistoryButton", [&host] {
    if (host.Confirm(u"Are you sure you want to clear history ?")) HistoryList.Clear();
  });
  OnButton(form, u"DefaultsButton", [&form, &host, &bridge] {
    if (!host.Confirm(u"Are you sure you want to set all settings to default ?")) return;
    // The order matters: the defaults must be in Settings before SetSettings passes them to the
    // controls, and before the design is applied.
    host.ResetSettingsToDefaults();
    TSetupControls controls(form);
    SetSettings(Settings, controls, bridge);
    host.ApplyDesign();
  });
}

void WireEdits(TSetupForm& form) {
  for (const char16_t* name : {u"MaxHistoryEdit", u"MaxVisibleDropDownEdit", u"MaxInDropDownEdit"})
    if (TControl* edit = form.Control(name))
      SetSubclass(edit->Handle(), DigitEditProc, kDigitEditSubclass, 0);

  OnCheckBox(form, u"EnableNumKeysInCheckBox",
             [&form](bool on) { Enable(form, u"NumericAllowParamsBox", on); });
  if (auto* combo = form.ControlAs<TComboBox>(u"AutoShortCombo"))
    combo->OnChange = [&form, combo] {
      // Both dependent boxes are usable only with an item past the first; index 0 and no selection
      // (-1) disable them.
      const bool suggestions = combo->ItemIndex() > 0;
      Enable(form, u"AutoShortAlwaysBox", suggestions);
      Enable(form, u"AutoShortListOnlyBox", suggestions);
    };
}

void WireUnknownInput(TSetupForm& form, SetupPagesHost& host) {
  auto* combo = form.ControlAs<TComboBox>(u"UnknownLaunchTypeComboBox");
  TControl* label = form.Control(u"UnknownLaunchTypeHintLabel");
  if (!combo || !label) return;
  // Shared by the combo and the label, and copied into both handlers, since the local one is gone
  // when they run. With fastsearch "g" and item 2 selected, the label reads (keyword: "g"); with
  // another item it is hidden.
  auto refresh = [combo, label] {
    const bool keyword = combo->ItemIndex() == kOpenTextUsingKeyword;
    if (keyword) label->SetText(u"(keyword: \"" + Settings.fastsearch + u"\")");
    label->SetVisible(keyword);
  };
  combo->OnChange = refresh;
  OnLabel(form, u"UnknownLaunchTypeHintLabel", [&host, refresh] {
    const std::optional<String> keyword =
        host.AskText(u"Open text using a keyword", u"Enter keyword to use:", Settings.fastsearch);
    // No answer keeps the previous keyword.
    if (!keyword) return;
    Settings.fastsearch = *keyword;
    refresh();
  });
}

void WirePickers(TSetupForm& form, SetupPagesHost& host) {
  const struct {
    const char16_t* button;
    const char16_t* edit;
    const char16_t* filter;
  } pickers[] = {
      {u"Button4", u"SuccessSoundEdit", kSoundFilter}, {u"Button5", u"FailSoundEdit", kSoundFilter},
      {u"Button18", u"AlarmSoundEdit", kSoundFilter},  {u"Button14", u"BrowserEdit", kProgramFilter},
      {u"Button15", u"ExplorerEdit", kProgramFilter},
  };
  for (const auto& p : pickers) {
    TControl* edit = form.Control(p.edit);
    if (!edit) continue;
    // The handler gets its own copy of the filter, because the pickers table exists only during
    // wiring.
    const String filter = p.filter;
    OnButton(form, p.button, [&host, edit, filter] {
      if (const std::optional<String> file = host.PickFile(filter)) edit->SetText(*file);
    });
  }

  OnButton(form, u"PinButton", [&form, &host] {
    if (!host.CommandWindowExists()) {
      host.Inform(u"Pin image only works with a visible list enabled.");
      return;
    }
    const std::optional<String> file = host.ChoosePinFile();
    if (!file) return;
    // Taken before the setting is overwritten, because ShowPinImage is given the former path.
    const String previous = Settings.pinfile;
    Settings.pinfile = *file;
    Settings.pin = true;
    if (auto* box = form.ControlAs<TCheckBox>(u"PinCheckBox")) box->SetChecked(true);
    if (TControl* edit = form.Control(u"PinEdit")) edit->SetText(*file);
    host.ShowPinImage(previous);
  });
}

// The keyword of a Browser page entry, selected and in view on the keyword page.
void ShowKeywordNamed(TSetupForm& form, const String& name) {
  // The lookup comes before the page switch, so an unknown name leaves the user where they are.
  TExeWord* word = FindKeywordByName(name, false);
  if (!word) return;
  form.Pages().SetActivePageIndex(0);
  // Tested after the switch, since this callback is set only while the keyword page is open.
  if (form.OnRevealKeyword) form.OnRevealKeyword(word);
}

// Builds both lists afresh from the enabled keywords; one keyword may appear in both. A keyword
// "mail" with level 3 is listed as "mail (3)", and a negative level keeps it out of the permission
// list.
void FillBrowserLists(TSetupForm& form) {
  auto* connect = form.ControlAs<TListBox>(u"BConnectListBox");
  auto* granted = form.ControlAs<TListBox>(u"PermissonGrantedListbox");
  if (!connect || !granted) return;
  StringList connected, permitted;
  for (int i = 0; i < KeywordList.Count(); ++i) {
    const TExeWord* word = KeywordList[i];
    if (!word || word->disabled) continue;
    // Lowered so that "$BConnect$" is found as well.
    const String command = LowerCase(word->command);
    if (command.find(u"$bconnect$") != String::npos || command.find(u"$bclick$") != String::npos)
      connected.push_back(word->DefaultKeyword());
    if (word->permissionlevel >= 0)
      permitted.push_back(word->DefaultKeyword() + u" (" + IntToStr(word->permissionlevel) + u")");
  }
  connect->SetItems(connected);
  granted->SetItems(permitted);
}

void WireBrowserPage(TSetupForm& form) {
  for (size_t i = 0; i < kSetupSettingsPages.size(); ++i)
    if (StringView(kSetupSettingsPages[i].name) == u"TabSheet13") {
      TTabSheet& page = form.SettingsPages().Page(int(i));
      // Keeps the handler already on the page and runs it first. Refilling at each show picks up
      // keywords changed since the last visit. The page is found by its name in
      // kSetupSettingsPages, whose order must match the page control's.
      page.OnShow = [&form, shown = page.OnShow] {
        if (shown) shown();
        FillBrowserLists(form);
      };
    }
  if (auto* list = form.ControlAs<TListBox>(u"BConnectListBox"))
    list->OnClick = [&form, list] {
      const int i = list->ItemIndex();
      if (i >= 0) ShowKeywordNamed(form, list->Items()[size_t(i)]);
    };
  if (auto* list = form.ControlAs<TListBox>(u"PermissonGrantedListbox"))
    list->OnClick = [&form, list] {
      const int i = list->ItemIndex();
      if (i < 0) return;
      const String entry = list->Items()[size_t(i)];
      ShowKeywordNamed(form, entry.substr(0, entry.size() >= 4 ? entry.size() - 4 : 0));
    };
}

void WireBrowserFlush(TSetupForm& form, SetupPagesHost& host) {
  // The browser lets go of its files before they are deleted.
  OnButton(form, u"FlushBrowserButton", [&host] {
    host.RemoveCommandWindowBrowser();
    host.Inform(host.DeleteBrowserData() ? u"Internal browser data flushed."
                                         : u"Internal browser data could not be deleted: a program may still be using it.");
  });
}

void WireLinks(TSetupForm& form, SetupPagesHost& host) {
  OnLabel(form, u"Label25", [&host] { host.OpenLink(TSetupLink::ParamHelp); });
  OnLabel(form, u"BrowserCommandsLabel", [&host] { host.OpenLink(TSetupLink::BrowserCommandsHelp); });
  OnLabel(form, u"BrowserBuildingLabel", [&host] { host.OpenLink(TSetupLink::BrowserBuilding); });
  OnLabel(form, u"Label28", [&host] { host.OpenLink(TSetupLink::MoreSkins); });
  OnLabel(form, u"Label51", [&host] { host.OpenLink(TSetupLink::SkinEditor); });
}

}  // namespace

// Modifiers appear in table order, whatever order they were ticked in: Shift and Control give
// "control+shift+" followed by the key.
String MainHotkeyText(unsigned modifiers, int virtualKey) {
  String text;
  for (const TModifierItem& m : kModifierItems)
    if (modifiers & m.bit) text += m.prefix;
  return text + HotKeyToText(0, virtualKey);
}

// Call once per dialog: a second call would wrap the browser page's OnShow again and fill its
// lists twice at each show.
void WireSetupHandlers(TSetupForm& form, SetupPagesHost& host, SettingsBridgeHost& bridge) {
  WireHotkey(form, host);
  WireWindowsKey(form, host);
  WireSystemEntries(form, host);
  WireHistoryAndDefaults(form, host, bridge);
  WireEdits(form);
  WireUnknownInput(form, host);
  WirePickers(form, host);
  WireBrowserPage(form);
  WireBrowserFlush(form, host);
  WireLinks(form, host);
}

bool SetupConfirm(HWND owner, const String& question) {
  // Anything but Yes counts as a refusal, including the 0 that MessageBoxW returns when it fails.
  return ::MessageBoxW(owner, W(question), W(String(kSetupFormCaption)), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SetupInform(HWND owner, const String& text) {
  ::MessageBoxW(owner, W(text), W(String(kSetupFormCaption)), MB_OK | MB_ICONINFORMATION);
}

std::optional<String> SetupPickFile(HWND owner, const String& filter) {
  const std::optional<String> file = ShowFileDialog(
      {.owner = owner, .filter = filter, .flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY});
  // The dialog moves the current folder; relative paths of keywords rely on it.
  if (!StartupFolder.empty()) ::SetCurrentDirectoryW(W(StartupFolder));
  // The folder has been put back by now whether or not a file was chosen.
  return file;
}

}  // namespace qx
