/*
 * Copies the program's settings into the controls of the settings dialog and back, driven by one
 * table whose rows tie a setting to a control. Show and Take switch on a row's conversion; plain
 * rows go on to ShowPlain and TakePlain, which switch on the kind of control. SetSettings fills
 * the dialog in two passes and then sets the states that depend on controls already filled, while
 * ShowSetting shows a single key again. GrabSettings reads the dialog back and then refreshes what
 * is derived from the new values. The two directions mirror each other, so a change to how one
 * branch shows a value needs the matching change where it is taken.
 */
#include "settings/SettingsBridge.h"

#include <algorithm>
#include <cassert>

#include "matching/Completion.h"
#include "settings/VisualSkin.h"
#include "store/Exclude.h"
#include "support/tools.h"

namespace qx {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Several rows may name the same control: AutoCheckBox has one row for its order and
// one for each of its four marks, and FontDialog1 has one for each part of the font. The type of
// the member has to fit the row's kind or conversion, because Field looks it up by exact type at
// run time and the compiler does not catch a mismatch.
const std::vector<TSettingControl>& SettingsControls() {
  using S = TSettings;
  using C = TBridgeConversion;
  using K = TControlKind;
  // Marks rows that are shown but that GrabSettings passes over; here these are the two hotkey
  // rows.
  constexpr auto kNotTaken = TSettingControl::kNotTaken;
  // Rows that are not a plain copy name their conversion; Number rows carry
  // the value a text that is no number gives.
  static const std::vector<TSettingControl> rows = {
    {u"skintype", u"SkintypeComboBox", K::ComboBox, &S::skintype},
    {u"hide", u"HideProgramBox", K::CheckBox, &S::hide},
    {u"stayontop", u"StayOnTop", K::CheckBox, &S::stayontop},
    {u"trayicon", u"ShowIconBox", K::CheckBox, &S::trayicon},
    {u"alwaystrayicon", u"AlwaysShowIconBox", K::CheckBox, &S::alwaystrayicon},
    {u"popatcursor", u"PopUpAtCursorBox", K::CheckBox, &S::popatcursor},
    {u"hotkey", u"HotkeyText", K::Edit, &S::hotkey, C::HotkeyName, nullptr, 0, kNotTaken},
    {u"hotkeyadd", u"HotKeyCheckListBox", K::CheckList, &S::hotkeyadd, C::HotkeyModifiers, nullptr, 0,
     kNotTaken},
    {u"hotkeyhide", u"HotkeyHidesBox", K::CheckBox, &S::hotkeyhide},
    {u"urlmaxed", u"OpenUrlsMaximizedBox", K::CheckBox, &S::urlmaxed},
    {u"autowords", u"AutoCheckBox", K::CheckListItem, &S::autowords, C::Plain, u"Keywords"},
    {u"autohistory", u"AutoCheckBox", K::CheckListItem, &S::autohistory, C::Plain, u"History"},
    {u"autofilesystem", u"AutoCheckBox", K::CheckListItem, &S::autofilesystem, C::Plain, u"File system"},
    {u"autoprograms", u"AutoCheckBox", K::CheckListItem, &S::autoprograms, C::Plain, u"Indexed items"},
    {u"maxhistory", u"MaxHistoryEdit", K::Edit, &S::maxhistory, C::Number, nullptr, 50},
    {u"maxvisible", u"MaxVisibleDropDownEdit", K::Edit, &S::maxvisible, C::Number, nullptr, 20},
    {u"maxdropdown", u"MaxInDropDownEdit", K::Edit, &S::maxdropdown, C::Number, nullptr, 50},
    {u"savehistory", u"SaveHistoryBox", K::CheckBox, &S::savehistory},
    {u"showwordicon", u"ShowIconForInputBox", K::CheckBox, &S::showwordicon},
    {u"skinname", u"SkinNameEdit", K::Edit, &S::skinname, C::SkinName},
    {u"autoapply", u"AutoApplyBox", K::CheckBox, &S::autoapply},
    {u"clearlast", u"ClearLastInputWhenFocusBox", K::CheckBox, &S::clearlast},
    {u"externaltext", u"ExternalTextCheckBox", K::CheckBox, &S::externaltext},
    {u"comboorder", u"DropDownCheckBox", K::CheckList, &S::comboorder, C::SourceOrder},
    {u"autoorder", u"AutoCheckBox", K::CheckList, &S::autoorder, C::SourceOrder},
    {u"drophistory", u"DropDownCheckBox", K::CheckListItem, &S::drophistory, C::Plain, u"History"},
    {u"dropwords", u"DropDownCheckBox", K::CheckListItem, &S::dropwords, C::Plain, u"Keywords"},
    {u"dropfilesystem", u"DropDownCheckBox", K::CheckListItem, &S::dropfilesystem, C::Plain, u"File system"},
    {u"dropprograms", u"DropDownCheckBox", K::CheckListItem, &S::dropprograms, C::Plain, u"Indexed items"},
    {u"autodropdown", u"AutoDropDownBox", K::CheckBox, &S::autodropdown},
    {u"autodelay", u"AutoDelayBox", K::Edit, &S::autodelay, C::TrimmedNumber},
    {u"autostart", u"AutostartBox", K::CheckBox, &S::autostart},
    {u"scanwindowsitems", u"ScanBox", K::CheckBox, &S::scanwindowsitems},
    {u"comboheaders", u"ShowComboHeaders", K::CheckBox, &S::comboheaders},
    {u"switchtab", u"SwitchTabBox", K::CheckBox, &S::switchtab},
    {u"autoshowhint", u"AutoShowHintBox", K::CheckBox, &S::autoshowhint},
    {u"sendtomenu", u"SendToBox", K::CheckBox, &S::sendtomenu},
    {u"hookwin", u"HookHotkeyCombo", K::ComboBox, &S::hookwin},
    {u"smartparam", u"SmartParamBox", K::CheckBox, &S::smartparam},
    {u"usesound", u"EnableSoundBox", K::CheckBox, &S::usesound},
    {u"successsound", u"SuccessSoundEdit", K::Edit, &S::successsound, C::Trimmed},
    {u"failsound", u"FailSoundEdit", K::Edit, &S::failsound, C::Trimmed},
    {u"alarmsound", u"AlarmSoundEdit", K::Edit, &S::alarmsound, C::Trimmed},
    {u"priority", u"ProgramPrioCombo", K::ComboBox, &S::priority},
    {u"listbehaveslikedropdown", u"ListLikeDropDowBox", K::CheckBox, &S::listbehaveslikedropdown},
    {u"listisolatetags", u"ListIsolateTagsBox", K::CheckBox, &S::listisolatetags},
    {u"itemquicklaunch", u"QuickLanchBox", K::CheckBox, &S::itemquicklaunch},
    {u"listicons", u"ShowListIconsBox", K::CheckBox, &S::listicons},
    {u"listtitles", u"ShowListTitleBox", K::CheckBox, &S::listtitles},
    {u"listbolditems", u"ShowListBoldBox", K::CheckBox, &S::listbolditems},
    {u"listfixedsize", u"ListFixedSizeBox", K::CheckBox, &S::listfixedsize, C::Inverted},
    {u"listnoscrollbar", u"HideScrollbarBox", K::CheckBox, &S::listnoscrollbar},
    {u"nolisticoncache", u"CacheBox", K::CheckBox, &S::nolisticoncache, C::Inverted},
    {u"nolistprogramsiconcache", u"CacheProgramsBox", K::CheckBox, &S::nolistprogramsiconcache, C::Inverted},
    {u"dontwait", u"DontWaitBox", K::CheckBox, &S::dontwait},
    {u"ignorenetwork", u"IgnoreNetworkBox", K::CheckBox, &S::ignorenetwork},
    {u"calcdisplaystyle", u"CalculatorBox", K::ComboBox, &S::calcdisplaystyle},
    {u"cleartype", u"ClearTypeBox", K::CheckBox, &S::cleartype},
    {u"browser", u"BrowserEdit", K::Edit, &S::browser, C::Trimmed},
    {u"explore", u"ExplorerEdit", K::Edit, &S::explore, C::Trimmed},
    {u"autoindex", u"AutoIndexComboBox", K::ComboBox, &S::autoindex},
    {u"cacheindex", u"ScanCacheFileBox", K::CheckBox, &S::cacheindex},
    {u"indexuwp", u"IndexUWPAppsBox", K::CheckBox, &S::indexuwp},
    {u"fullpathmain", u"FullPathMainBox", K::CheckBox, &S::fullpathmain},
    {u"fullpathlist", u"FullPathListBox", K::CheckBox, &S::fullpathlist},
    {u"includehidden", u"IncludeHiddenBox", K::CheckBox, &S::includehidden},
    {u"noindexhist", u"NoHistIndexBox", K::CheckBox, &S::noindexhist},
    {u"noduplicates", u"NoDuplicatesBox", K::CheckBox, &S::noduplicates},
    {u"autosorteditor", u"AutoSortBox", K::CheckBox, &S::autosorteditor},
    {u"editorpanel", u"FilterPanel", K::Panel, &S::editorpanel},
    {u"openeditormax", u"OpenEditorMaxedBox", K::CheckBox, &S::openeditormax},
    {u"startup", u"StartupEdit", K::Edit, &S::startup, C::Trimmed},
    {u"center", u"CenterComboBox", K::ComboBox, &S::center, C::Center},
    {u"autoexpand", u"AutoExpandEditBox", K::CheckBox, &S::autoexpand},
    {u"expandf4", u"ExpandF4Box", K::CheckBox, &S::expandf4},
    {u"dimonexpand", u"AutoExpandDimBox", K::CheckBox, &S::dimonexpand},
    {u"lessauto", u"LessAutoBox", K::CheckBox, &S::lessauto},
    {u"lockwindow", u"LockWindowBox", K::CheckBox, &S::lockwindow},
    {u"clipboardsniffer", u"ClipSnifferBox", K::CheckBox, &S::clipboardsniffer},
    {u"clipboardhours", u"ClipSaveHoursEdit", K::Edit, &S::clipboardhours, C::ClipboardHours},
    {u"noalttab", u"HideAltTabBox", K::CheckBox, &S::noalttab},
    {u"unknownlaunchtype", u"UnknownLaunchTypeComboBox", K::ComboBox, &S::unknownlaunchtype},
    {u"autoshort", u"AutoShortCombo", K::ComboBox, &S::autoshort},
    {u"autoshortalways", u"AutoShortAlwaysBox", K::CheckBox, &S::autoshortalways},
    {u"autoshortlistonly", u"AutoShortListOnlyBox", K::CheckBox, &S::autoshortlistonly},
    {u"searchtype", u"SearchTypeCombo", K::ComboBox, &S::searchtype},
    {u"importurl", u"ImportEdit", K::Edit, &S::importurl, C::Trimmed},
    {u"backup", u"BackupBox", K::CheckBox, &S::backup},
    {u"shownumbersinlist", u"ShowNumbersInListCheckBox", K::CheckBox, &S::shownumbersinlist},
    {u"launchfromkeypad", u"EnableNumKeysInCheckBox", K::CheckBox, &S::launchfromkeypad},
    {u"numlockallow", u"NumericAllowParamsBox", K::CheckBox, &S::numlockallow},
    {u"launchusingalt", u"EnableAltLaunchCheckBox", K::CheckBox, &S::launchusingalt},
    {u"fastbrowserhide", u"FastBrowserHideCheckBox", K::CheckBox, &S::fastbrowserhide},
    {u"excludelist", u"ExcludeEdit", K::Edit, &S::excludelist, C::Trimmed},
    {u"excludetype", u"ExcludeTypeDropDown", K::ComboBox, &S::excludetype},
    {u"excludefilesystem", u"ExcludeFilesystemCheckbox", K::CheckBox, &S::excludefilesystem},
    {u"addcalculationtohistory", u"AddCalculationToHistoryCheckBox", K::CheckBox, &S::addcalculationtohistory},
    {u"autocalc", u"AutoCalcCheckBox", K::CheckBox, &S::autocalc},
    {u"browserautoend", u"BrowserAutoEndCheckbox", K::CheckBox, &S::browserautoend},
    {u"browserpreload", u"BrowserPreloadCheckBox", K::CheckBox, &S::browserpreload},
    {u"browserdot", u"BrowserDotCheckbox", K::CheckBox, &S::browserdot},
    {u"browserua", u"BrowserUserAgentEdit", K::Edit, &S::browserua},
    {u"browserid", u"BrowserAddQuorelixCheckbox", K::CheckBox, &S::browserid},
    {u"browserfocus", u"BrowserPreserveFocusBox", K::CheckBox, &S::browserfocus},
    {u"permissionlevel", u"BrowserPermissionLevelCombobox", K::ComboBox, &S::permissionlevel},
    {u"pin", u"PinCheckBox", K::CheckBox, &S::pin},
    {u"pinfile", u"PinEdit", K::Edit, &S::pinfile},
    {u"startpage", u"StartPageEdit", K::Edit, &S::startpage, C::Trimmed},
    {u"startf1", u"StartF1Box", K::CheckBox, &S::startf1},
    {u"startautoshow", u"StartAutoShowBox", K::CheckBox, &S::startautoshow},
    {u"startreload", u"StartPageReloadBox", K::CheckBox, &S::startreload},
    {u"notesaddbottom", u"NotesAddCheckBox", K::CheckBox, &S::notesaddbottom},
    {u"notescleartype", u"NotesClearTypeCheckBox", K::CheckBox, &S::notescleartype},
    {u"notesfontname", u"FontDialog2", K::FontDialog, &S::notesfontname, C::FontName},
    {u"notesfontsize", u"FontDialog2", K::FontDialog, &S::notesfontsize, C::FontSize},
    {u"notesfontcharset", u"FontDialog2", K::FontDialog, &S::notesfontcharset, C::FontCharset},
    {u"notestextcolor", u"NotesTextColorButton", K::ColorButton, &S::notestextcolor},
    {u"notestextbackcolor", u"NotesTextBackgroundColorButton", K::ColorButton, &S::notestextbackcolor},
    {u"notessizepos", u"NotesRememberSizePosCheckBox", K::CheckBox, &S::notessizepos, C::NotesSizePos},
    {u"noteslocation", u"NotesLocationEdit", K::Edit, &S::noteslocation, C::NotesLocation, nullptr, 0,
     TSettingControl::kNone, u"NotesDefaultLocationCheckBox"},
    {u"notesmonitor", u"NotesMonitorCheckBox", K::CheckBox, &S::notesmonitor},
    {u"infosyntax", u"ShowInfoSyntaxBox", K::ComboBox, &S::infosyntax, C::InfoSyntax},
    {u"infoonfocus", u"ShowInfoFocusBox", K::CheckBox, &S::infoonfocus},
    {u"onewindow", u"OneWindowBox", K::CheckBox, &S::onewindow},
    {u"transactive", u"TransActive", K::TrackBar, &S::transactive},
    {u"transinactive", u"TransInactive", K::TrackBar, &S::transinactive},
    {u"textcolor", u"TextColorButton", K::ColorButton, &S::textcolor},
    {u"textbackcolor", u"TextBackgrButton", K::ColorButton, &S::textbackcolor},
    {u"windowcolor", u"WindowColorButton", K::ColorButton, &S::windowcolor},
    {u"inputwindowcolor", u"InputBorderColorButton", K::ColorButton, &S::inputwindowcolor},
    {u"outlinecolor", u"ComboButtonButton", K::ColorButton, &S::outlinecolor},
    {u"arrowcolor", u"ComboArrowButton", K::ColorButton, &S::arrowcolor},
    {u"fillcolor", u"ComboFillButton", K::ColorButton, &S::fillcolor},
    {u"titlecolor", u"TitleColorButton", K::ColorButton, &S::titlecolor},
    {u"listtitlecolor", u"ListTitleColorButton", K::ColorButton, &S::listtitlecolor},
    {u"showcombo", u"DontShowDropDownBox", K::CheckBox, &S::showcombo},
    {u"fontname", u"FontDialog1", K::FontDialog, &S::fontname, C::FontName},
    {u"fontsize", u"FontDialog1", K::FontDialog, &S::fontsize, C::FontSize},
    {u"fontbold", u"FontDialog1", K::FontDialog, &S::fontbold, C::FontBold},
    {u"fontcharset", u"FontDialog1", K::FontDialog, &S::fontcharset, C::FontCharset},
    {u"assistfontsize", u"InputAssistFontSizeEdit", K::Edit, &S::assistfontsize, C::AssistFontSize},
    {u"darkmode", u"UITemplateComboBox", K::ComboBox, &S::darkmode},
  };
  return rows;
}

namespace {

// The combo's entries after these stand for single displays. The setting stores a fixed entry as
// its index, 0 to 4, and a display as a negative number, -1 for the first, so the fixed entries
// cannot collide with displays however many there are. CenterItemIndex and the Center case in Take
// both rest on this count.
constexpr int kFixedCenterItems = 5;  // none, primary, current, under the mouse, active window
// An upper bound applied when the size is taken back from the dialog; showing a setting does not
// apply it.
constexpr int kMaxAssistFontSize = 30;

// The main hotkey's modifier items and their bits, in the list's order.
struct THotkeyModifierItem {
  // Has to match the entry's text in the dialog's check list, since the entry is found by that
  // text and not by position.
  const char16_t* item;
  unsigned bit;
};
constexpr THotkeyModifierItem kHotkeyModifierItems[] = {
    {u"Windows", kHotKeyWin}, {u"Alt", kHotKeyAlt}, {u"Control", kHotKeyCtrl}, {u"Shift", kHotKeyShift}};

// Gives the index of the first entry whose text matches, or -1 when there is none. The user can
// reorder the check lists, so an index is valid only for the list as it is now and is looked up
// again for each use.
int FindItem(SettingsControlsPort& dialog, StringView control, StringView item) {
  const StringList items = dialog.Items(control);
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i], item)) return static_cast<int>(i);
  return -1;
}

// Items holding blanks, commas or quotes are quoted, inner quotes doubled, so
// that SplitCommaText reads the list back item for item.
String OrderCommaText(const StringList& items) {
  // The entries History and File system become History,"File system". An empty list gives an empty
  // string.
  String out;
  for (size_t i = 0; i < items.size(); ++i) {
    // The comma goes before every item but the first, so none trails at the end, where it could
    // read as one more, empty item.
    if (i) out += u',';
    const String& it = items[i];
    // An empty item is quoted too, as "", or a list holding just that item would look the same as
    // an empty list. The test c <= u' ' takes in tabs and line breaks along with the blank.
    const bool quote = it.empty() || std::any_of(it.begin(), it.end(), [](char16_t c) {
                         return c <= u' ' || c == u',' || c == u'"';
                       });
    if (!quote) {
      out += it;
      continue;
    }
    out += u'"';
    // An item a"b is written as "a""b": the quote inside is doubled so that it does not end the
    // item.
    for (char16_t c : it) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
  }
  return out;
}

// Gives the setting a row points to, as a reference that can be read or assigned. The row's member
// is a variant of member pointers, and T must be exactly the alternative it holds; otherwise
// get_if gives null, which the assert reports in debug builds. In s.**m the inner star yields the
// member pointer and .* applies it to s.
template <class T>
T& Field(TSettings& s, const TSettingControl& row) {
  const auto* m = std::get_if<T TSettings::*>(&row.member);
  assert(m && "conversion used on a setting of another type");
  return s.**m;
}
// Shares the lookup of the version above. The cast drops const just for the call, and the result
// is const again, so nothing is written through it.
template <class T>
const T& Field(const TSettings& s, const TSettingControl& row) {
  return Field<T>(const_cast<TSettings&>(s), row);
}

// Turns the stored value into the combo's index. With two displays there are 7 entries: 3 stays 3,
// and -2 gives 5 - 1 + 2 = 6, the second display. With one display there are 6 entries, so -2
// points past the end and falls back to entry 2, the current display.
int CenterItemIndex(int32_t center, int itemCount) {
  const int index = center >= 0 ? center : kFixedCenterItems - 1 - center;
  return index < itemCount ? index : 2;
}

// --- Showing ---------------------------------------------------------------

void ShowPlain(const TSettings& s, const TSettingControl& row, SettingsControlsPort& d) {
  // The kind also settles the setting's type: bool for check boxes, panels and check list items,
  // String for edits, and int32_t for combos, track bars and colours. A row that breaks this trips
  // the assert in Field.
  switch (row.kind) {
    case TControlKind::CheckBox: d.SetChecked(row.control, Field<bool>(s, row)); break;
    case TControlKind::ComboBox: d.SetItemIndex(row.control, Field<int32_t>(s, row)); break;
    case TControlKind::Edit: d.SetText(row.control, Field<String>(s, row)); break;
    case TControlKind::TrackBar: d.SetPosition(row.control, Field<int32_t>(s, row)); break;
    case TControlKind::ColorButton: d.SetColor(row.control, Field<int32_t>(s, row)); break;
    case TControlKind::Panel: d.SetVisible(row.control, Field<bool>(s, row)); break;
    // The list holds whatever the saved order put there, so the entry can be missing; its flag
    // then has nowhere to be shown and is skipped.
    case TControlKind::CheckListItem:
      if (const int i = FindItem(d, row.control, row.item); i >= 0)
        d.SetItemChecked(row.control, i, Field<bool>(s, row));
      break;
    // Controls of these kinds hold several values at once, so their rows must name a conversion.
    // Landing here means a row was added without one.
    case TControlKind::FontDialog:
    case TControlKind::CheckList: assert(!"no plain copy for this control kind"); break;
  }
}

// Shows one row. The host is needed just for the number of displays, in the Center case.
void Show(const TSettings& s, const TSettingControl& row, SettingsControlsPort& d, SettingsBridgeHost& host) {
  using C = TBridgeConversion;
  const StringView control = row.control;
  switch (row.conversion) {
    // Trimmed differs from Plain only on the way back, so both are shown alike.
    case C::Plain:
    case C::Trimmed: ShowPlain(s, row, d); break;
    // The box asks the opposite of what the setting stores: nolisticoncache set to true shows
    // CacheBox unchecked.
    case C::Inverted: d.SetChecked(control, !Field<bool>(s, row)); break;
    // These four look the same in the dialog; they part ways in Take, by what they do with blank,
    // invalid or too large input.
    case C::Number:
    case C::TrimmedNumber:
    case C::ClipboardHours:
    case C::AssistFontSize: d.SetText(control, IntToStr(Field<int32_t>(s, row))); break;
    case C::Center: {
      // The list may still hold display entries from an earlier showing. Cutting it back to the
      // fixed entries first keeps them from piling up and follows a change in the number of
      // displays.
      StringList items = d.Items(control);
      if (items.size() > size_t(kFixedCenterItems)) items.resize(kFixedCenterItems);
      for (int n = 1; n <= host.MonitorCount(); ++n) items.push_back(kCenterDisplayItem + IntToStr(n));
      d.SetItems(control, items);
      // Comes after SetItems, since both the index and its range check refer to the new list.
      d.SetItemIndex(control, CenterItemIndex(Field<int32_t>(s, row), static_cast<int>(items.size())));
      break;
    }
    case C::InfoSyntax: {
      // The two known words select the first two entries whatever their case, which works only
      // while the constants themselves are lower case. Any other value is put into the combo as
      // text, in its own spelling.
      const String& v = Field<String>(s, row);
      const String lower = LowerCase(v);
      if (lower == kInfoSyntaxShort) d.SetItemIndex(control, 0);
      else if (lower == kInfoSyntaxLong) d.SetItemIndex(control, 1);
      else d.SetText(control, v);
      break;
    }
    // Replaces the whole list, so the order of the entries is the order stored in the setting. The
    // marks of the entries come from other rows, which have to be shown later.
    case C::SourceOrder: d.SetItems(control, SplitCommaText(Field<String>(s, row))); break;
    // Shows the key alone; the modifiers are a setting of their own, shown by the HotkeyModifiers
    // row.
    case C::HotkeyName: d.SetText(control, HotKeyToText(0, Field<int32_t>(s, row))); break;
    case C::HotkeyModifiers: {
      // Each entry found is set or cleared according to its bit, so marks left from an earlier
      // showing do not survive.
      const auto bits = static_cast<unsigned>(Field<int32_t>(s, row));
      for (const auto& m : kHotkeyModifierItems)
        if (const int i = FindItem(d, control, m.item); i >= 0) d.SetItemChecked(control, i, (bits & m.bit) != 0);
      break;
    }
    case C::SkinName: {
      const String& path = Field<String>(s, row);
      d.SetText(control, path);
      d.SetHint(control, SkinNameHint(path));
      break;
    }
    // Any text counts as checked, including the "x" that Take stores when no geometry is known.
    case C::NotesSizePos: d.SetChecked(control, !Field<String>(s, row).empty()); break;
    case C::NotesLocation: {
      // An empty location means the default one, so the partner box is checked exactly when the
      // edit is empty.
      const String& location = Field<String>(s, row);
      d.SetChecked(row.partner, location.empty());
      d.SetText(control, location);
      break;
    }
    case C::FontName:
    case C::FontSize:
    case C::FontBold:
    case C::FontCharset: {
      // The rows of one font dialog each own a single part of the font. Reading the font, changing
      // that part and writing it back keeps what the other rows have set; starting from a fresh
      // TDialogFont would undo them. FontDialog2 has no row for bold, so its bold state stays as
      // the dialog had it.
      TDialogFont f = d.Font(control);
      if (row.conversion == C::FontName) f.name = Field<String>(s, row);
      else if (row.conversion == C::FontSize) f.size = Field<int32_t>(s, row);
      else if (row.conversion == C::FontBold) f.bold = Field<bool>(s, row);
      else f.charset = Field<int32_t>(s, row);
      d.SetFont(control, f);
      break;
    }
  }
}

// --- Taking back -----------------------------------------------------------

void TakePlain(SettingsControlsPort& d, const TSettingControl& row, TSettings& s) {
  // Each kind writes the same type that ShowPlain reads for it, so the two switches have to change
  // together.
  switch (row.kind) {
    case TControlKind::CheckBox: Field<bool>(s, row) = d.Checked(row.control); break;
    case TControlKind::ComboBox: Field<int32_t>(s, row) = d.ItemIndex(row.control); break;
    case TControlKind::Edit: Field<String>(s, row) = d.Text(row.control); break;
    case TControlKind::TrackBar: Field<int32_t>(s, row) = d.Position(row.control); break;
    case TControlKind::ColorButton: Field<int32_t>(s, row) = d.Color(row.control); break;
    case TControlKind::Panel: Field<bool>(s, row) = d.Visible(row.control); break;
    case TControlKind::CheckListItem:
      // An order list that lost the item leaves its flag as it was.
      if (const int i = FindItem(d, row.control, row.item); i >= 0)
        Field<bool>(s, row) = d.ItemChecked(row.control, i);
      break;
    case TControlKind::FontDialog:
    case TControlKind::CheckList: assert(!"no plain copy for this control kind"); break;
  }
}

// Takes one row back into s. A branch may leave the setting untouched when the dialog offers no
// usable value.
void Take(SettingsControlsPort& d, const TSettingControl& row, TSettings& s, SettingsBridgeHost& host) {
  using C = TBridgeConversion;
  const StringView control = row.control;
  switch (row.conversion) {
    case C::Plain: TakePlain(d, row, s); break;
    // Blanks around a path or address would otherwise be stored as part of it.
    case C::Trimmed: Field<String>(s, row) = Trim(d.Text(control)); break;
    case C::Inverted: Field<bool>(s, row) = !d.Checked(control); break;
    // A text that is no number gives the row's own fallback: "abc" in MaxVisibleDropDownEdit
    // stores 20, in MaxHistoryEdit 50.
    case C::Number: Field<int32_t>(s, row) = StrToIntDef(d.Text(control), row.fallback); break;
    // The fallback here is a fixed 0; a fallback in the row would have no effect.
    case C::TrimmedNumber: Field<int32_t>(s, row) = StrToIntDef(Trim(d.Text(control)), 0); break;
    case C::ClipboardHours: {
      // The 0 is also written into the edit, so that the dialog shows the value being stored.
      if (IsBlank(d.Text(control))) d.SetText(control, u"0");
      Field<int32_t>(s, row) = StrToIntDef(Trim(d.Text(control)), 0);
      break;
    }
    // Typing 45 stores 30, typing 12 stores 12. The edit itself keeps the text as typed.
    case C::AssistFontSize:
      // A text that is no number keeps the size the setting had.
      if (const auto v = TryStrToInt(d.Text(control)))
        Field<int32_t>(s, row) = std::min(*v, kMaxAssistFontSize);
      break;
    case C::Center: {
      // Undoes CenterItemIndex: entry 3 is stored as 3, and entry 6, the second display, as -(6 -
      // 4) = -2. A negative index means nothing is selected, and the setting keeps its value.
      const int i = d.ItemIndex(control);
      if (i >= 0) Field<int32_t>(s, row) = i < kFixedCenterItems ? i : -(i - (kFixedCenterItems - 1));
      break;
    }
    case C::InfoSyntax: {
      // Entries 0 and 1 store the fixed words rather than the combo's captions, so the setting
      // does not depend on how the entries are worded. Any other index stores the combo's text.
      const int i = d.ItemIndex(control);
      Field<String>(s, row) = i == 0 ? String(kInfoSyntaxShort) : i == 1 ? String(kInfoSyntaxLong) : d.Text(control);
      break;
    }
    // The entries are stored in their present order, whether marked or not; the marks have
    // settings of their own.
    case C::SourceOrder: Field<String>(s, row) = OrderCommaText(d.Items(control)); break;
    // The rows with these conversions carry kNotTaken, so GrabSettings does not bring them here;
    // the cases keep the switch complete.
    case C::HotkeyName:
    case C::HotkeyModifiers: break;  // the dialog stores the hotkey as soon as it is pressed
    case C::SkinName:
      // A skin is chosen by loading it; the field only clears it.
      if (d.Text(control).empty()) Field<String>(s, row).clear();
      break;
    case C::NotesSizePos: {
      String& v = Field<String>(s, row);
      // An empty text is how the setting says that size and position are not remembered.
      if (!d.Checked(control)) {
        v.clear();
        break;
      }
      // Stands for "remember, but no geometry yet": it is not empty, so the box shows as checked
      // next time, and ParseNotesSizePos gives nullopt for it, which leaves the window at its
      // default place. When the host knows the geometry, that replaces it; a window 400 wide and
      // 300 high at top 10, left 20 is stored as "400,300,10,20".
      v = u"x";
      if (const auto g = host.NotesWindowGeometry()) v = FormatNotesSizePos(*g);
      break;
    }
    case C::NotesLocation:
      // The box wins over the edit: while it is checked, a path still standing in the edit is not
      // stored.
      Field<String>(s, row) = d.Checked(row.partner) ? String() : d.Text(control);
      break;
    // The font cases read one part each, so a dialog's font is spread over as many settings as it
    // has rows.
    case C::FontName: Field<String>(s, row) = d.Font(control).name; break;
    case C::FontSize: Field<int32_t>(s, row) = d.Font(control).size; break;
    case C::FontBold: Field<bool>(s, row) = d.Font(control).bold; break;
    case C::FontCharset: Field<int32_t>(s, row) = d.Font(control).charset; break;
  }
}

}  // namespace

// Fills the whole dialog from s. Everything after the two loops reads controls the rows have just
// filled or builds on them, so it has to stay behind them.
void SetSettings(const TSettings& s, SettingsControlsPort& dialog, SettingsBridgeHost& host) {
  // The order lists first: filling a check list clears its check marks, which
  // the item rows set afterwards.
  const auto& rows = SettingsControls();
  // The table lists autowords before autoorder, so a single pass in table order would mark
  // Keywords and then lose the mark when the list is refilled.
  for (const TSettingControl& row : rows)
    if (row.conversion == TBridgeConversion::SourceOrder) Show(s, row, dialog, host);
  for (const TSettingControl& row : rows)
    if (row.conversion != TBridgeConversion::SourceOrder) Show(s, row, dialog, host);

  // Entry 0 and no selection both count as no suggestions, and the two boxes that refine them are
  // then disabled.
  const bool suggestions = dialog.ItemIndex(u"AutoShortCombo") > 0;
  dialog.SetEnabled(u"AutoShortAlwaysBox", suggestions);
  dialog.SetEnabled(u"AutoShortListOnlyBox", suggestions);
  // Follows the box as just shown from launchfromkeypad.
  dialog.SetEnabled(u"NumericAllowParamsBox", dialog.Checked(u"EnableNumKeysInCheckBox"));
  // Runs after the rows so that the handler sees the index just set.
  dialog.RunChangeHandler(u"UnknownLaunchTypeComboBox");
  // calcchar has no row and cannot be edited through this table; it appears only in this caption
  // and the hint below. With = as its value the caption reads Calculator (=).
  dialog.SetCaption(u"GroupBox11", u"Calculator (" + s.calcchar + u")");
  dialog.SetHint(u"AutoCalcCheckBox", u"No need to first type " + s.calcchar);
}

// Shows again the row whose key matches exactly; an unknown key does nothing. The enabled states,
// caption and hint that SetSettings adjusts at its end are left as they are.
void ShowSetting(const TSettings& s, StringView key, SettingsControlsPort& dialog, SettingsBridgeHost& host) {
  for (const TSettingControl& row : SettingsControls())
    if (key == row.key) Show(s, row, dialog, host);
}

// Stores the dialog's values in s, changing s in place row by row. Settings without a row, and
// those flagged kNotTaken, keep the values they had.
void GrabSettings(SettingsControlsPort& dialog, TSettings& s, SettingsBridgeHost& host) {
  for (const TSettingControl& row : SettingsControls())
    if (!(row.flags & TSettingControl::kNotTaken)) Take(dialog, row, s, host);

  // This and the two calls below work from values the loop has just stored, so moving them ahead
  // of it would make them use the old settings.
  RebuildExcludeItems(TExcludeSettings{s.excludelist, s.excludetype, s.excludefilesystem});
  host.ResetStartPage(s.browserautoend);
  // The order texts taken above are only strings; parsing them again brings SourceOrders in line
  // with the lists as the user left them.
  ParseSourceOrders(s, SourceOrders);
}

}  // namespace qx
