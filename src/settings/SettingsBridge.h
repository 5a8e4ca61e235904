// The settings dialog's controls bound to the setting variables: one table of
// key, control and conversion, and the two copies over it (variables into the
// controls when the dialog opens, controls into the variables when it closes).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "settings/Notes.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// A font as the dialog's font pickers hold it.
struct TDialogFont {
  String name;
  int size = 0;
  bool bold = false;
  int charset = 0;
  bool operator==(const TDialogFont&) const = default;
};

// The dialog's controls, addressed by their names ("HideProgramBox",
// "MaxHistoryEdit", ...). Each call touches one control of the kind it names;
// the dialog implements it over its child windows. Reading a control that
// holds nothing gives false, -1, an empty text or list.
struct SettingsControlsPort {
  virtual ~SettingsControlsPort() = default;
  // Check boxes.
  virtual bool Checked(StringView control) = 0;
  virtual void SetChecked(StringView control, bool checked) = 0;
  // Combo boxes: the selected item, -1 for none.
  virtual int ItemIndex(StringView control) = 0;
  virtual void SetItemIndex(StringView control, int index) = 0;
  // Edits, and the edit part of a combo box (setting it selects no item).
  virtual String Text(StringView control) = 0;
  virtual void SetText(StringView control, const String& text) = 0;
  // The items of a combo box or a check list, in their shown order. Setting
  // them clears the selection and every check mark.
  virtual StringList Items(StringView control) = 0;
  virtual void SetItems(StringView control, const StringList& items) = 0;
  // The check mark of one item of a check list.
  virtual bool ItemChecked(StringView control, int index) = 0;
  virtual void SetItemChecked(StringView control, int index, bool checked) = 0;
  // Track bars.
  virtual int Position(StringView control) = 0;
  virtual void SetPosition(StringView control, int position) = 0;
  // Colour buttons: the colour they show (a COLORREF number).
  virtual int32_t Color(StringView control) = 0;
  virtual void SetColor(StringView control, int32_t color) = 0;
  // Font pickers.
  virtual TDialogFont Font(StringView control) = 0;
  virtual void SetFont(StringView control, const TDialogFont& font) = 0;
  // Panels shown or hidden.
  virtual bool Visible(StringView control) = 0;
  virtual void SetVisible(StringView control, bool visible) = 0;

  virtual void SetEnabled(StringView control, bool enabled) = 0;
  // A group box's caption.
  virtual void SetCaption(StringView control, const String& caption) = 0;
  // The tool tip the control shows; empty shows none.
  virtual void SetHint(StringView control, const String& hint) = 0;
  // Runs the control's change handler, as when the user changes it.
  virtual void RunChangeHandler(StringView control) = 0;
};

// What the bridge needs from the running program beyond the dialog.
struct SettingsBridgeHost {
  virtual ~SettingsBridgeHost() = default;
  // Number of monitors, for the "Center on display n" items.
  virtual int MonitorCount() = 0;
  // The notes window's current geometry; nullopt while there is no notes window.
  virtual std::optional<TNotesGeometry> NotesWindowGeometry() = 0;
  // When the command window shows or has loaded the start page: it dismisses
  // its browser (ending it when endBrowser) and forgets the start-page state.
  // Otherwise nothing.
  virtual void ResetStartPage(bool endBrowser) = 0;
};

enum class TControlKind {
  CheckBox,       // checked state
  ComboBox,       // item index
  Edit,           // text
  TrackBar,       // position
  ColorButton,    // colour
  FontDialog,     // one attribute of a font (the conversion names which)
  CheckList,      // the items of a check list, in their order
  CheckListItem,  // the check mark of one named item of a check list
  Panel,          // visibility
};

// How a key's value becomes the control's state and back. Plain copies a
// value of the control's own kind; the others are named after what they do.
enum class TBridgeConversion {
  Plain,
  Inverted,         // check box shows the opposite of the flag
  Trimmed,          // text taken back without surrounding blanks
  Number,           // decimal text; text that is no number gives the row's fallback
  TrimmedNumber,    // the same, read from the trimmed text
  ClipboardHours,   // trimmed number; an empty field first becomes "0"
  AssistFontSize,   // decimal text, at most 30
  Center,           // centring choice, with an item per monitor
  InfoSyntax,       // two fixed items, else free text
  SourceOrder,      // comma list <-> the items of a check list
  HotkeyName,       // the key's name (shown only)
  HotkeyModifiers,  // the modifier checks (shown only)
  SkinName,         // the path; taken back only when emptied
  NotesSizePos,     // remember box <-> "x" and the window's geometry
  NotesLocation,    // default-location box and the location edit
  // One attribute of a font picker's font (bold: the font's style).
  FontName,
  FontSize,
  FontBold,
  FontCharset,
};

// One key and the control that shows it.
struct TSettingControl {
  enum Flags : unsigned {
    kNone = 0,
    kNotTaken = 1,  // shown only: the dialog stores the value itself at once
  };
  const char16_t* key;
  const char16_t* control;
  TControlKind kind;
  TSettingMember member;
  TBridgeConversion conversion = TBridgeConversion::Plain;
  const char16_t* item = nullptr;  // CheckListItem: the item's text
  int32_t fallback = 0;            // Number: the value for a text that is no number
  unsigned flags = kNone;
  const char16_t* partner = nullptr;  // a second control the conversion uses
};
// Every key the dialog edits, in the order of SetupKeys().
const std::vector<TSettingControl>& SettingsControls();

// The centring items added per monitor ("Center on display 1", ...) and the
// two idle-info texts that have an item of their own.
inline constexpr char16_t kCenterDisplayItem[] = u"Center on display ";
inline constexpr char16_t kInfoSyntaxShort[] = u"$dd$";
inline constexpr char16_t kInfoSyntaxLong[] = u"$ddd$";

// The settings into the dialog's controls, then the boxes that depend on
// others enabled and the captions that name the calculation prefix.
void SetSettings(const TSettings& s, SettingsControlsPort& dialog, SettingsBridgeHost& host);
// The dialog's controls into the settings, then the program-wide state that
// follows them: the exclude rules, the positions of the list and completion
// sources and the start page. The menus read their shortcuts and check marks
// from the settings as they open.
void GrabSettings(SettingsControlsPort& dialog, TSettings& s, SettingsBridgeHost& host);
// One setting, changed while the dialog is open, into the controls that show
// it, so that taking the dialog back keeps the change.
void ShowSetting(const TSettings& s, StringView key, SettingsControlsPort& dialog, SettingsBridgeHost& host);

}  // namespace qx
