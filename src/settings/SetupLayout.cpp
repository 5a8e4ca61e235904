/*
 * Builds the table that describes the settings dialog's controls as data: one row per control with
 * its page, name, kind and, where they apply, caption, items, limits and links to other rows. A
 * private builder fills the table page by page; the accessor at the end runs it on first use and
 * hands out the same constant table from then on. Page names come from the frame's page lists, so
 * both speak of the same pages. Rows refer to one another by name through group and buddy, and the
 * settings bridge addresses controls by name too, so a name is a key, not a label. Setting values
 * are not kept here.
 */
#include "settings/SetupLayout.h"

#include "settings/SetupFrame.h"
#include "settings/SetupPalette.h"

namespace qx {

namespace {

using K = TSetupControlKind;

// Page names, as the frame lists them.
constexpr const char16_t* kKeywords = kSetupOuterPages[0].name;
// Index 2 of the outer pages. The "Settings" tab at index 1 gets no constant because its controls
// sit on the inner pages below, and no row here belongs to the import tab at index 3.
constexpr const char16_t* kAbout = kSetupOuterPages[2].name;
// The inner pages are picked by position, so reordering kSetupSettingsPages without changing these
// indexes would move a whole page's rows to another tab without a compile error. An index past the
// end does fail to compile, because a constexpr initializer may not read outside the array.
constexpr const char16_t* kGeneral = kSetupSettingsPages[0].name;
constexpr const char16_t* kInput = kSetupSettingsPages[1].name;
// Yields "SettingsTabSheet", the one inner page whose name does not follow the "TabSheet" and
// number pattern. Taking names from the frame's table keeps such exceptions in one place.
constexpr const char16_t* kList = kSetupSettingsPages[2].name;
constexpr const char16_t* kVisual = kSetupSettingsPages[3].name;
constexpr const char16_t* kIndexing = kSetupSettingsPages[4].name;
constexpr const char16_t* kBrowser = kSetupSettingsPages[5].name;
constexpr const char16_t* kNotes = kSetupSettingsPages[6].name;
// The number in a page name says nothing about its position: index 7 is "TabSheet9", while index 3
// is "TabSheet8". Go by the caption in the frame's table when matching an index to a page.
constexpr const char16_t* kSound = kSetupSettingsPages[7].name;
// Yields "TabSheet11", the name SettingsPageBanner tests for to leave the banner out on this page.
constexpr const char16_t* kMisc = kSetupSettingsPages[8].name;

// Shared by the file-picking buttons on the list, visual, sound and misc. pages, so that their
// captions stay the same.
constexpr char16_t kBrowse[] = u"Browse";

// Appends the rows in a fixed order, grouped by page: keywords, the nine inner settings pages in
// tab order, then about. A row names just the fields it needs and the rest keep the defaults of
// TSetupControlSpec. Designated initializers must follow the order in which the struct declares
// its fields, so a new field in a row has to go in its declared place (for example .items before
// .group, and .group before .buddy) or the code does not compile.
std::vector<TSetupControlSpec> BuildLayout() {
  std::vector<TSetupControlSpec> t;
  // The parameter has a named type, which is what lets the calls below pass a bare braced list.
  // The row arrives by value and is then moved into the table, so its item list is not copied a
  // second time there.
  auto add = [&t](TSetupControlSpec row) { t.push_back(std::move(row)); };

  // --- Keywords: the list, filter and editor are laid out by the keyword
  // editor itself; these rows carry a setting or a link of their own.
  add({.page = kKeywords, .name = u"FilterPanel", .kind = K::Panel});
  // On the keyword editor panel.
  add({.page = kKeywords, .name = u"AutoApplyBox", .kind = K::CheckBox, .caption = u"Auto apply"});
  // The caption is itself the text to click. The row holds no target, so what a click opens has to
  // be decided by the code that handles this name.
  add({.page = kKeywords, .name = u"Label25", .kind = K::LinkLabel,
       .caption = u"more info on commands and parameters"});

  // --- General ---------------------------------------------------------------
  // The banner and the three buttons below move to whichever page is shown.
  add({.page = kGeneral, .name = u"BannerImage", .kind = K::Image, .pageHeader = true});
  // The banner is made of three rows, an image and two labels, all marked pageHeader. Their page
  // is just where they start; the mark tells them apart from rows that stay on General. No caption
  // is given here because the text follows the page shown, see SettingsPageBanner.
  add({.page = kGeneral, .name = u"BannerLabel", .kind = K::Label, .pageHeader = true});
  add({.page = kGeneral, .name = u"BannerTextLabel", .kind = K::Label, .pageHeader = true});
  // Code outside this table finds a control by the exact text of its name, so renaming a row here
  // also means renaming it in the bridge's table. The compiler cannot catch a mismatch between the
  // two strings.
  add({.page = kGeneral, .name = u"HideProgramBox", .kind = K::CheckBox,
       .caption = u"Auto-hide after launching and when the focus is lost.", .derived = true});
  add({.page = kGeneral, .name = u"StayOnTop", .kind = K::CheckBox, .caption = u"Stay on top.",
       .derived = true});
  add({.page = kGeneral, .name = u"ShowIconBox", .kind = K::CheckBox,
       .caption = u"Show tray icon while hidden.", .derived = true});
  add({.page = kGeneral, .name = u"AlwaysShowIconBox", .kind = K::CheckBox,
       .caption = u"Always show tray icon.", .derived = true});
  add({.page = kGeneral, .name = u"PopUpAtCursorBox", .kind = K::CheckBox,
       .caption = u"Pop up at the mouse cursor.", .derived = true});
  add({.page = kGeneral, .name = u"LockWindowBox", .kind = K::CheckBox,
       .caption = u"Lock window position and size.", .derived = true});
  add({.page = kGeneral, .name = u"HideAltTabBox", .kind = K::CheckBox,
       .caption = u"Hide from Alt+Tab.", .derived = true});
  add({.page = kGeneral, .name = u"AutostartBox", .kind = K::CheckBox,
       .caption = u"Start on Windows startup."});
  add({.page = kGeneral, .name = u"SendToBox", .kind = K::CheckBox,
       .caption = u"Add to Windows \"Send to\" menu."});
  // The dialog port reads and sets a combo box by item index, counted from 0, so "Normal" is 2
  // here. Where such an index is the stored value, new items belong at the end; one inserted
  // earlier would change the meaning of values already stored.
  add({.page = kGeneral, .name = u"ProgramPrioCombo", .kind = K::ComboList,
       .caption = u"Program priority:", .items = {u"Highest", u"High", u"Normal", u"Low"},
       .derived = true});
  // The bridge adds one item per monitor after the fifth.
  add({.page = kGeneral, .name = u"CenterComboBox", .kind = K::ComboList,
       .caption = u"Automatic centering:",
       .items = {u"None", u"Primary display", u"Current display", u"Display under the mouse",
                 u"Display of the active window"},
       .derived = true});
  // Shows the key's name; the bridge's HotkeyName conversion is for display and does not take the
  // text back. While this box has the focus Esc does not close the dialog, see SetupKeyCloses.
  add({.page = kGeneral, .name = u"HotkeyText", .kind = K::Edit, .caption = u"Hotkey:",
       .derived = true});
  // The modifiers that go with the key in HotkeyText, one check mark each. The bridge's
  // CheckListItem kind identifies an item by its text, not its index, so these four words have to
  // match the item texts used there.
  add({.page = kGeneral, .name = u"HotKeyCheckListBox", .kind = K::CheckList,
       .items = {u"Windows", u"Alt", u"Control", u"Shift"}, .buddy = u"HotkeyText"});
  add({.page = kGeneral, .name = u"HotkeyHidesBox", .kind = K::CheckBox,
       .caption = u"The hotkey also hides the window when it has the focus.", .derived = true});
  add({.page = kGeneral, .name = u"HookHotkeyCombo", .kind = K::ComboList,
       .caption = u"Windows key override:",
       .items = {u"No override (Windows default)",
                 u"Win opens Quorelix, press twice opens Start menu",
                 u"Win opens Start menu, press twice opens Quorelix",
                 u"Win opens Quorelix, Ctrl+Esc opens Start menu",
                 u"Win opens Quorelix, Shift+Win opens Start menu",
                 u"Win opens Start menu, Shift+Win opens Quorelix",
                 u"Win opens nothing, twice opens Quorelix (gaming etc.)",
                 u"Win opens nothing, twice opens Start menu (gaming etc.)",
                 u"Win opens nothing (gaming etc.)",
                 u"Win+R opens Quorelix",
                 u"Win+Z opens Quorelix (Legacy)"},
       .hint = u"For some settings running as admin improves Win\u2011key override when an "
               u"elevated app (like Task Manager/RegEdit) has focus (see docs)"});
  // Label, items and hint come from shared definitions instead of literals. UITemplateItems() is
  // called while the table is being built, so the row keeps the items as they were at that moment.
  add({.page = kGeneral, .name = u"UITemplateComboBox", .kind = K::ComboList,
       .caption = kUITemplateLabel, .items = UITemplateItems(), .hint = kUITemplateHint});
  // Three digits make 999 the largest number that can be typed. The limit is on the length and not
  // on the value, so an empty field or a 0 still has to be handled where the text is read.
  add({.page = kGeneral, .name = u"MaxHistoryEdit", .kind = K::NumberEdit,
       .caption = u"Maximum history entries:", .maxLength = 3});
  // The buddy ties this button to the edit before it. Another "Clear" button stands on the misc.
  // page, so handlers have to tell the two apart by name and not by caption.
  add({.page = kGeneral, .name = u"ClearHistoryButton", .kind = K::Button, .caption = u"Clear",
       .buddy = u"MaxHistoryEdit"});
  add({.page = kGeneral, .name = u"SaveHistoryBox", .kind = K::CheckBox,
       .caption = u"Save history.", .derived = true});
  // Help, Wizard and Defaults carry the same pageHeader mark as the banner rows, but unlike the
  // banner they also go to the page without one, "Misc.".
  add({.page = kGeneral, .name = u"HelpButton", .kind = K::Button, .caption = u"Help", .pageHeader = true});
  add({.page = kGeneral, .name = u"WizardButton", .kind = K::Button, .caption = u"Wizard", .pageHeader = true});
  add({.page = kGeneral, .name = u"DefaultsButton", .kind = K::Button,
       .caption = u"Default settings", .pageHeader = true});

  // --- Input, typing & autocomplete -------------------------------------------
  // Items in the default order; the bridge sets the stored one.
  add({.page = kInput, .name = u"AutoCheckBox", .kind = K::OrderCheckList,
       .caption = u"Autocomplete sources and their order:",
       .items = {u"Keywords", u"Indexed items", u"History", u"File system"}, .derived = true});
  // Up and Down act on the list named as their buddy. The order they produce is itself the
  // setting: the bridge reads the items in their shown order and joins them into a comma list.
  add({.page = kInput, .name = u"Button2", .kind = K::Button, .caption = u"Up",
       .buddy = u"AutoCheckBox"});
  add({.page = kInput, .name = u"Button3", .kind = K::Button, .caption = u"Down",
       .buddy = u"AutoCheckBox"});
  add({.page = kInput, .name = u"LessAutoBox", .kind = K::CheckBox,
       .caption = u"Complete only with the caret at the end of the text or of a piece.",
       .derived = true});
  add({.page = kInput, .name = u"SmartParamBox", .kind = K::CheckBox,
       .caption = u"After a completion add a space only when the keyword takes parameters.",
       .derived = true});
  add({.page = kInput, .name = u"SwitchTabBox", .kind = K::CheckBox,
       .caption = u"Tab moves the separator, Ctrl+Tab completes.", .derived = true});
  // Three steps that widen with the index: 0 uses no suggestions, 1 takes them for keywords and 2
  // adds indexed items.
  add({.page = kInput, .name = u"AutoShortCombo", .kind = K::ComboList, .caption = u"Suggestions",
       .items = {u"Don't use suggestions", u"Only for keywords",
                 u"For keywords and indexed items"}});
  add({.page = kInput, .name = u"AutoShortAlwaysBox", .kind = K::CheckBox,
       .caption = u"Always add suggestions to the list.", .derived = true});
  add({.page = kInput, .name = u"AutoShortListOnlyBox", .kind = K::CheckBox,
       .caption = u"Suggestions only in the list, not in the input.", .derived = true});
  // Index 2, "open text using a keyword", is the choice that the label in the next row belongs to.
  // Moving the items would tie that label to another choice.
  add({.page = kInput, .name = u"UnknownLaunchTypeComboBox", .kind = K::ComboList,
       .caption = u"If pressing enter and input is not something valid then",
       .items = {u"do nothing", u"launch first item in list", u"open text using a keyword"}});
  // Shown only for "open text using a keyword"; a click asks for the keyword.
  add({.page = kInput, .name = u"UnknownLaunchTypeHintLabel", .kind = K::Label,
       .caption = u"(keyword: \"blabla\")", .buddy = u"UnknownLaunchTypeComboBox"});
  add({.page = kInput, .name = u"ClearLastInputWhenFocusBox", .kind = K::CheckBox,
       .caption = u"Clear the last input when the window gets the focus.", .derived = true});
  add({.page = kInput, .name = u"AutoExpandEditBox", .kind = K::CheckBox,
       .caption = u"Expand the input when its space runs out.", .derived = true});
  add({.page = kInput, .name = u"AutoExpandDimBox", .kind = K::CheckBox,
       .caption = u"Dim the main input while expanded.", .derived = true});
  add({.page = kInput, .name = u"ExpandF4Box", .kind = K::CheckBox,
       .caption = u"F4 expands the input instead of focusing the list.", .derived = true});
  add({.page = kInput, .name = u"AutoShowHintBox", .kind = K::CheckBox,
       .caption = u"Show the title of the current item as a hint.", .derived = true});
  add({.page = kInput, .name = u"ExternalTextCheckBox", .kind = K::CheckBox,
       .caption = u"Synthetic input support (experimental)."});
  // A plain edit without a length limit. The upper bound of 30 belongs to the bridge's
  // AssistFontSize conversion, so a change of the limit is made there and not in this row.
  add({.page = kInput, .name = u"InputAssistFontSizeEdit", .kind = K::Edit,
       .caption = u"Input assist font size:", .derived = true});
  // The bridge captions the group with the calculation prefix in place of "#"
  // and gives the prefix box its hint.
  add({.page = kInput, .name = u"GroupBox11", .kind = K::Group, .caption = u"Calculator (#)"});
  // This box and the two check boxes after it name GroupBox11 as their group. The string has to
  // equal the name of the group's row exactly, so renaming the group means changing all three
  // members as well.
  add({.page = kInput, .name = u"CalculatorBox", .kind = K::ComboList,
       .caption = u"Show the result:",
       .items = {u"In a pop up window", u"On input prefixed with #", u"Appended to calculation"},
       .group = u"GroupBox11", .derived = true});
  add({.page = kInput, .name = u"AutoCalcCheckBox", .kind = K::CheckBox,
       .caption = u"Detect calculations without the prefix.", .group = u"GroupBox11",
       .derived = true});
  add({.page = kInput, .name = u"AddCalculationToHistoryCheckBox", .kind = K::CheckBox,
       .caption = u"Add calculations to the history.", .group = u"GroupBox11", .derived = true});

  // --- List ----------------------------------------------------------------------
  add({.page = kList, .name = u"DropDownCheckBox", .kind = K::OrderCheckList,
       .caption = u"List types and their order:",
       .items = {u"History", u"Keywords", u"File system", u"Indexed items"}, .derived = true});
  // The list above holds the same four sources as AutoCheckBox on the input page but starts in
  // another order: history comes first here and keywords come first there. The two orders are
  // separate settings, so a source added to one list needs its own entry in the other.
  add({.page = kList, .name = u"Button11", .kind = K::Button, .caption = u"Up",
       .buddy = u"DropDownCheckBox"});
  add({.page = kList, .name = u"Button12", .kind = K::Button, .caption = u"Down",
       .buddy = u"DropDownCheckBox"});
  add({.page = kList, .name = u"AutoDropDownBox", .kind = K::CheckBox,
       .caption = u"Show the list while typing.", .derived = true});
  // Milliseconds, so 250 means a quarter of a second. Being an Edit and not a NumberEdit, the row
  // sets no length limit, and text that is no number has to be dealt with when the bridge converts
  // it.
  add({.page = kList, .name = u"AutoDelayBox", .kind = K::Edit,
       .caption = u"Delay before the list is refreshed (ms):", .derived = true});
  // Two digits allow up to 99 rows in view. This is the visible height; the next row limits how
  // many entries the list holds, with three digits and so up to 999.
  add({.page = kList, .name = u"MaxVisibleDropDownEdit", .kind = K::NumberEdit,
       .caption = u"Visible rows:", .maxLength = 2, .derived = true});
  add({.page = kList, .name = u"MaxInDropDownEdit", .kind = K::NumberEdit,
       .caption = u"Maximum entries in the list:", .maxLength = 3, .derived = true});
  // Index 0 matches from the start of the text and 1 matches anywhere in it: typing "pad" finds
  // "notepad" with 1 but not with 0.
  add({.page = kList, .name = u"SearchTypeCombo", .kind = K::ComboList, .caption = u"Search type:",
       .items = {u"Text starts with", u"Contains text"}, .derived = true});
  add({.page = kList, .name = u"ShowComboHeaders", .kind = K::CheckBox,
       .caption = u"Show section headers in the list.", .derived = true});
  add({.page = kList, .name = u"NoDuplicatesBox", .kind = K::CheckBox,
       .caption = u"Hide duplicate entries.", .derived = true});
  // The name is a lookup key and has to be kept letter for letter as it stands, also where it
  // reads oddly; the caption is the part that can be reworded freely.
  add({.page = kList, .name = u"ListLikeDropDowBox", .kind = K::CheckBox,
       .caption = u"Hide the list when the input is empty.", .derived = true});
  add({.page = kList, .name = u"ListIsolateTagsBox", .kind = K::CheckBox,
       .caption = u"A typed tag lists only its tagged keywords.", .derived = true});
  add({.page = kList, .name = u"QuickLanchBox", .kind = K::CheckBox,
       .caption = u"Quick launch items."});
  add({.page = kList, .name = u"ShowListIconsBox", .kind = K::CheckBox,
       .caption = u"Show icons in the list.", .derived = true});
  add({.page = kList, .name = u"ShowListTitleBox", .kind = K::CheckBox,
       .caption = u"Show titles in the list.", .derived = true});
  add({.page = kList, .name = u"ShowListBoldBox", .kind = K::CheckBox,
       .caption = u"Show list entries in bold.", .derived = true});
  add({.page = kList, .name = u"HideScrollbarBox", .kind = K::CheckBox,
       .caption = u"Hide the list's scroll bar.", .derived = true});
  add({.page = kList, .name = u"OneWindowBox", .kind = K::CheckBox,
       .caption = u"Input and list as one window.", .derived = true});
  add({.page = kList, .name = u"ShowNumbersInListCheckBox", .kind = K::CheckBox,
       .caption = u"Show numbers 1 to 9 in the list.", .derived = true});
  add({.page = kList, .name = u"EnableNumKeysInCheckBox", .kind = K::CheckBox,
       .caption = u"Launch list items by pressing numeric keys."});
  // Concerns the plain number keys of the row before it. Alt+1 to Alt+9 in the row after it have a
  // switch of their own.
  add({.page = kList, .name = u"NumericAllowParamsBox", .kind = K::CheckBox,
       .caption = u"Numeric keys stay usable while typing parameters.", .derived = true});
  add({.page = kList, .name = u"EnableAltLaunchCheckBox", .kind = K::CheckBox,
       .caption = u"Launch list items with Alt+1 to Alt+9.", .derived = true});
  // One text holds all the entries, split at ";": "temp;cache" gives the two entries "temp" and
  // "cache". When the dialog is taken back, GrabSettings also renews the exclude rules that follow
  // from this text.
  add({.page = kList, .name = u"ExcludeEdit", .kind = K::Edit,
       .caption = u"Exclude (entries separated by ;):", .derived = true});
  // Decides where the entries of ExcludeEdit apply: 0 in the list, 1 in the list and the
  // completion, 2 in the completion alone. It has no caption of its own, as the buddy link places
  // it with that edit. File system completion is switched separately in the next row.
  add({.page = kList, .name = u"ExcludeTypeDropDown", .kind = K::ComboList,
       .items = {u"Exclude in list", u"List and input auto-complete", u"Input auto-complete only"},
       .buddy = u"ExcludeEdit"});
  add({.page = kList, .name = u"ExcludeFilesystemCheckbox", .kind = K::CheckBox,
       .caption = u"Exclude from file system completion too.", .derived = true});
  add({.page = kList, .name = u"PinCheckBox", .kind = K::CheckBox,
       .caption = u"Pin an image in the lower right corner:", .derived = true});
  // Has no caption because the one of PinCheckBox, which ends in a colon, introduces it. The links
  // form a chain: the button points to this edit, and this edit points to the check box.
  add({.page = kList, .name = u"PinEdit", .kind = K::Edit, .buddy = u"PinCheckBox"});
  add({.page = kList, .name = u"PinButton", .kind = K::Button, .caption = kBrowse,
       .buddy = u"PinEdit"});

  // --- Visual / skin -------------------------------------------------------------
  add({.page = kVisual, .name = u"SkintypeComboBox", .kind = K::ComboList,
       .caption = u"Display type:",
       .items = {u"Minimalistic (icons resized)", u"Small", u"Medium (mostly for skins)",
                 u"Alpha (modern, only for skins)",
                 u"Scale (modern, resizeable, High DPI compatible*)"},
       .derived = true});
  // Shows the skin's path. The bridge's SkinName conversion takes the text back just when it has
  // been emptied, so clearing the field removes the skin, but typing another path here does not
  // choose one.
  add({.page = kVisual, .name = u"SkinNameEdit", .kind = K::Edit, .caption = u"Skin:",
       .derived = true});
  add({.page = kVisual, .name = u"Button8", .kind = K::Button, .caption = kBrowse,
       .buddy = u"SkinNameEdit"});
  add({.page = kVisual, .name = u"Label28", .kind = K::LinkLabel, .caption = u"more skins"});
  add({.page = kVisual, .name = u"Label51", .kind = K::LinkLabel, .caption = u"online editor"});
  add({.page = kVisual, .name = u"Button1", .kind = K::Button,
       .caption = u"Save visual settings as skin"});
  // A colour button's value crosses the dialog port as a COLORREF number, which has red in the
  // lowest byte: pure red is 0x0000FF and pure blue is 0xFF0000, the reverse of the usual web
  // notation.
  add({.page = kVisual, .name = u"TextColorButton", .kind = K::ColorButton, .caption = u"Text"});
  add({.page = kVisual, .name = u"TextBackgrButton", .kind = K::ColorButton,
       .caption = u"Background"});
  add({.page = kVisual, .name = u"InputBorderColorButton", .kind = K::ColorButton,
       .caption = u"Border"});
  add({.page = kVisual, .name = u"TitleColorButton", .kind = K::ColorButton, .caption = u"Title"});
  add({.page = kVisual, .name = u"WindowColorButton", .kind = K::ColorButton,
       .caption = u"List border"});
  add({.page = kVisual, .name = u"ListTitleColorButton", .kind = K::ColorButton,
       .caption = u"List title"});
  add({.page = kVisual, .name = u"ComboButtonButton", .kind = K::ColorButton,
       .caption = u"Button outline"});
  add({.page = kVisual, .name = u"ComboArrowButton", .kind = K::ColorButton,
       .caption = u"Button arrow"});
  add({.page = kVisual, .name = u"ComboFillButton", .kind = K::ColorButton,
       .caption = u"Button fill"});
  add({.page = kVisual, .name = u"FontButton", .kind = K::FontButton, .caption = u"Font"});
  // The font picker is a row of its own, tied to the button before it. It offers sizes from 6 to
  // 20. The bridge binds name, size, bold and character set one by one to such a picker, so
  // several settings share a single control.
  add({.page = kVisual, .name = u"FontDialog1", .kind = K::FontDialog, .buddy = u"FontButton",
       .minValue = 6, .maxValue = 20});
  add({.page = kVisual, .name = u"ClearTypeBox", .kind = K::CheckBox,
       .caption = u"ClearType font for the input.", .derived = true});
  // Positions run up to 255, the largest value of a byte, and not to 100 percent. Counted from 0,
  // ticks 16 apart fall on 16, 32 and so on up to 240; the end at 255 is one short of the next
  // step.
  add({.page = kVisual, .name = u"TransActive", .kind = K::TrackBar,
       .caption = u"Opacity while active:", .maxValue = 255, .tick = 16, .derived = true});
  add({.page = kVisual, .name = u"TransInactive", .kind = K::TrackBar,
       .caption = u"Opacity while inactive:", .maxValue = 255, .tick = 16, .derived = true});
  add({.page = kVisual, .name = u"ShowIconForInputBox", .kind = K::CheckBox,
       .caption = u"Show icon for input (if available)."});
  // The caption says the opposite of the name: a checked box means that the button is shown. Go by
  // the caption when binding this row; the bridge has the Inverted conversion for boxes that show
  // the opposite of their flag.
  add({.page = kVisual, .name = u"DontShowDropDownBox", .kind = K::CheckBox,
       .caption = u"Show open list button."});
  // Here too caption and name point in opposite directions: checked means that the height follows
  // the number of results, not that it is fixed.
  add({.page = kVisual, .name = u"ListFixedSizeBox", .kind = K::CheckBox,
       .caption = u"Shrink list height to match list results (legacy)."});
  add({.page = kVisual, .name = u"ListButton", .kind = K::Button,
       .caption = u"Run list appearance wizard"});
  add({.page = kVisual, .name = u"Label55", .kind = K::LinkLabel,
       .caption = u"run list layout wizard"});

  // --- Indexing & cache ----------------------------------------------------------
  add({.page = kIndexing, .name = u"ScanListView", .kind = K::ListView,
       .items = {u"Path to index", u"Extensions (lnk;exe;\\;txt)", u"Index depth"},
       .columnWidths = {0, 144, 80}, .readOnly = true});
  // Add and Delete work on the list view above. In that row the items are the three column
  // headings, not entries, and columnWidths matches them by position, so a new column needs a
  // value in both lists. The doubled backslash in the heading is C++ escaping and shows as one.
  add({.page = kIndexing, .name = u"Button16", .kind = K::Button, .caption = u"Add",
       .buddy = u"ScanListView"});
  add({.page = kIndexing, .name = u"Button17", .kind = K::Button, .caption = u"Delete",
       .buddy = u"ScanListView"});
  // $D$ stands for the drive that Quorelix runs from. With the program on E:, the example path
  // means \program files on drive E:, and it keeps working when a portable drive gets another
  // letter.
  add({.page = kIndexing, .name = u"ScanNoteLabel", .kind = K::Label,
       .caption = u"Note: Inserting $D$ in path will insert drive (for portability) where "
                  u"Quorelix is located. Example: $D$\\program files",
       .derived = true});
  // Four rows name this group: the index check box, the refresh choice, the "Index now" button and
  // the item count.
  add({.page = kIndexing, .name = u"IndexingGroupBox", .kind = K::Group, .caption = u"Indexing",
       .derived = true});
  add({.page = kIndexing, .name = u"ScanBox", .kind = K::CheckBox,
       .caption = u"Index start-menu and control panel.", .group = u"IndexingGroupBox"});
  // The bridge puts the idle minutes in place of "XX".
  add({.page = kIndexing, .name = u"AutoIndexComboBox", .kind = K::ComboList,
       .caption = u"Refresh the index:",
       .items = {u"Never", u"Only on startup", u"Only on focus", u"On startup and on focus",
                 u"Only on XX minutes of idle", u"On startup and on XX minutes of idle"},
       .group = u"IndexingGroupBox", .derived = true});
  add({.page = kIndexing, .name = u"ScanButton", .kind = K::Button, .caption = u"Index now",
       .group = u"IndexingGroupBox"});
  // A click shows the whole index; the dialog's timer keeps the count current.
  add({.page = kIndexing, .name = u"IndexLabel", .kind = K::LinkLabel,
       .caption = u"Items index: ", .group = u"IndexingGroupBox"});
  // Holds the two icon caches and the index cache file. They are separate switches, as the first
  // two keep icons and the third keeps the index itself for a quicker start.
  add({.page = kIndexing, .name = u"CacheGroupBox", .kind = K::Group, .caption = u"Cache",
       .derived = true});
  add({.page = kIndexing, .name = u"CacheProgramsBox", .kind = K::CheckBox,
       .caption = u"Build cache of all index item icons.*", .group = u"CacheGroupBox"});
  add({.page = kIndexing, .name = u"CacheBox", .kind = K::CheckBox,
       .caption = u"Build cache of keywords and history icons.*", .group = u"CacheGroupBox"});
  add({.page = kIndexing, .name = u"ScanCacheFileBox", .kind = K::CheckBox,
       .caption = u"Build index cache file (for quick start).", .group = u"CacheGroupBox"});
  // The caption equals that of the last settings page, but this is a group inside the indexing
  // page. The five rows after it belong to it.
  add({.page = kIndexing, .name = u"IndexMiscGroupBox", .kind = K::Group, .caption = u"Misc.",
       .derived = true});
  add({.page = kIndexing, .name = u"IndexUWPAppsBox", .kind = K::CheckBox,
       .caption = u"Also try index UWP Apps.", .group = u"IndexMiscGroupBox"});
  add({.page = kIndexing, .name = u"FullPathMainBox", .kind = K::CheckBox,
       .caption = u"Show the full path of items in the main window.",
       .group = u"IndexMiscGroupBox", .derived = true});
  add({.page = kIndexing, .name = u"FullPathListBox", .kind = K::CheckBox,
       .caption = u"Show the full path of items in the list.", .group = u"IndexMiscGroupBox",
       .derived = true});
  add({.page = kIndexing, .name = u"IncludeHiddenBox", .kind = K::CheckBox,
       .caption = u"Index hidden folders.", .group = u"IndexMiscGroupBox", .derived = true});
  add({.page = kIndexing, .name = u"NoHistIndexBox", .kind = K::CheckBox,
       .caption = u"Don't add launched indexed items to the history.",
       .group = u"IndexMiscGroupBox", .derived = true});

  // --- Browser ------------------------------------------------------------------
  add({.page = kBrowser, .name = u"BrowserPreloadCheckBox", .kind = K::CheckBox,
       .caption = u"Preload the internal browser.", .derived = true});
  add({.page = kBrowser, .name = u"BrowserAutoEndCheckbox", .kind = K::CheckBox,
       .caption = u"End the internal browser when it is dismissed.", .derived = true});
  add({.page = kBrowser, .name = u"BrowserDotCheckbox", .kind = K::CheckBox,
       .caption = u"Green dot while a browser runs in the background.", .derived = true});
  add({.page = kBrowser, .name = u"BrowserPreserveFocusBox", .kind = K::CheckBox,
       .caption = u"Keep the browser's focus.", .derived = true});
  add({.page = kBrowser, .name = u"FastBrowserHideCheckBox", .kind = K::CheckBox,
       .caption = u"Hide the internal browser when the input becomes empty.", .derived = true});
  add({.page = kBrowser, .name = u"BrowserUserAgentEdit", .kind = K::Edit,
       .caption = u"User agent (empty for the default):", .derived = true});
  // The space at the start of the added text is needed: it separates "Quorelix/2.0" from the last
  // part of the user agent it is appended to. The box concerns the default user agent, the one in
  // use while the edit before it is empty.
  add({.page = kBrowser, .name = u"BrowserAddQuorelixCheckbox", .kind = K::CheckBox,
       .caption = u"Add \" Quorelix/2.0\" to the default user agent.", .derived = true});
  // The levels build on each other: 1 allows basic commands, 2 adds opening URLs, 3 adds clicks
  // and 4 adds running input. A higher index thus grants pages more, and reordering the items
  // would change what a stored index permits.
  add({.page = kBrowser, .name = u"BrowserPermissionLevelCombobox", .kind = K::ComboList,
       .caption = u"Permission level of pages:",
       .items = {u"None", u"Basic commands", u"Basic commands, open url",
                 u"Basic commands, clicks, open url",
                 u"Basic commands, run input, clicks, open url"},
       .derived = true});
  // Taking this page back has an effect beyond the stored text: GrabSettings also brings the start
  // page up to date, and the host's ResetStartPage drops a page that is already loaded or showing.
  add({.page = kBrowser, .name = u"StartPageEdit", .kind = K::Edit, .caption = u"Start page:",
       .derived = true});
  add({.page = kBrowser, .name = u"StartF1Box", .kind = K::CheckBox,
       .caption = u"F1 opens the start page instead of help.", .derived = true});
  add({.page = kBrowser, .name = u"StartAutoShowBox", .kind = K::CheckBox,
       .caption = u"Show the start page when the window regains focus while idle.",
       .derived = true});
  add({.page = kBrowser, .name = u"StartPageReloadBox", .kind = K::CheckBox,
       .caption = u"Reload the start page every time it shows.", .derived = true});
  // Both lists are filled each time the page is shown.
  add({.page = kBrowser, .name = u"BConnectListBox", .kind = K::ListBox,
       .caption = u"Connect keywords"});
  // Like the list before it, this one has no items in the table, since its content depends on the
  // keywords at the time the page is shown.
  add({.page = kBrowser, .name = u"PermissonGrantedListbox", .kind = K::ListBox,
       .caption = u"Permission granted keywords"});
  add({.page = kBrowser, .name = u"FlushBrowserButton", .kind = K::Button,
       .caption = u"Flush all internal browser data"});
  add({.page = kBrowser, .name = u"BrowserCommandsLabel", .kind = K::LinkLabel,
       .caption = u"More info on internal browser commands"});
  add({.page = kBrowser, .name = u"BrowserBuildingLabel", .kind = K::LinkLabel,
       .caption = u"More info on building and connecting with internal browser"});

  // --- Notes --------------------------------------------------------------------
  add({.page = kNotes, .name = u"NotesGroupBox", .kind = K::Group, .caption = u"Notes",
       .derived = true});
  add({.page = kNotes, .name = u"NotesTextColorButton", .kind = K::ColorButton,
       .caption = u"Text color", .group = u"NotesGroupBox"});
  add({.page = kNotes, .name = u"NotesTextBackgroundColorButton", .kind = K::ColorButton,
       .caption = u"Text background", .group = u"NotesGroupBox"});
  add({.page = kNotes, .name = u"NotesFontButton", .kind = K::FontButton, .caption = u"Font",
       .group = u"NotesGroupBox", .derived = true});
  // Sets just the upper size of 20. The lower bound stays at the struct's default, unlike
  // FontDialog1, which asks for 6.
  add({.page = kNotes, .name = u"FontDialog2", .kind = K::FontDialog,
       .buddy = u"NotesFontButton", .maxValue = 20});
  add({.page = kNotes, .name = u"NotesClearTypeCheckBox", .kind = K::CheckBox,
       .caption = u"ClearType font.", .group = u"NotesGroupBox"});
  add({.page = kNotes, .name = u"NotesAddCheckBox", .kind = K::CheckBox,
       .caption = u"Add new notes at the bottom.", .group = u"NotesGroupBox", .derived = true});
  // More than a flag: the bridge's NotesSizePos conversion stores either "x" or the geometry of
  // the notes window. The host reports that geometry while a notes window exists and gives nullopt
  // otherwise, so the box cannot count on having one to store.
  add({.page = kNotes, .name = u"NotesRememberSizePosCheckBox", .kind = K::CheckBox,
       .caption = u"Remember size and position.", .group = u"NotesGroupBox"});
  add({.page = kNotes, .name = u"Button20", .kind = K::Button,
       .caption = u"Reset window position", .group = u"NotesGroupBox"});
  add({.page = kNotes, .name = u"LocationGroupBox", .kind = K::Group, .caption = u"Location",
       .derived = true});
  // Works together with the edit in the next row: the bridge's NotesLocation conversion covers
  // both controls, so neither can be renamed or removed alone.
  add({.page = kNotes, .name = u"NotesDefaultLocationCheckBox", .kind = K::CheckBox,
       .caption = u"Use default location (notes.txt in Quorelix data folder).",
       .group = u"LocationGroupBox"});
  // Read-only, so the path cannot be typed and changes through the "Change" button. The row has no
  // caption, as the group box around it already says "Location".
  add({.page = kNotes, .name = u"NotesLocationEdit", .kind = K::Edit,
       .group = u"LocationGroupBox", .readOnly = true});
  // The one kind of link needed twice: group says which box the button belongs to, and buddy says
  // which edit it works on.
  add({.page = kNotes, .name = u"NotesChangeButton", .kind = K::Button, .caption = u"Change",
       .group = u"LocationGroupBox", .buddy = u"NotesLocationEdit"});
  add({.page = kNotes, .name = u"NotesMonitorCheckBox", .kind = K::CheckBox,
       .caption = u"Monitor for external changes to Notes file (if changes detected then Notes "
                  u"will be updated).",
       .group = u"LocationGroupBox"});

  // --- Sound --------------------------------------------------------------------
  add({.page = kSound, .name = u"EnableSoundBox", .kind = K::CheckBox,
       .caption = u"Play sounds.", .derived = true});
  // The three sounds follow one pattern, an edit for the file and a browse button naming that edit
  // as buddy. The browse buttons share one caption, so the buddy is what tells which field a
  // chosen file goes into.
  add({.page = kSound, .name = u"SuccessSoundEdit", .kind = K::Edit,
       .caption = u"Success sound:", .derived = true});
  add({.page = kSound, .name = u"Button4", .kind = K::Button, .caption = kBrowse,
       .buddy = u"SuccessSoundEdit"});
  add({.page = kSound, .name = u"FailSoundEdit", .kind = K::Edit, .caption = u"Fail sound:",
       .derived = true});
  add({.page = kSound, .name = u"Button5", .kind = K::Button, .caption = kBrowse,
       .buddy = u"FailSoundEdit"});
  add({.page = kSound, .name = u"AlarmSoundEdit", .kind = K::Edit, .caption = u"Alarm sound:",
       .derived = true});
  add({.page = kSound, .name = u"Button18", .kind = K::Button, .caption = kBrowse,
       .buddy = u"AlarmSoundEdit"});

  // --- Misc. --------------------------------------------------------------------
  add({.page = kMisc, .name = u"ClipSnifferBox", .kind = K::CheckBox,
       .caption = u"Use clipboard sniffer (keyword \"clipboard\" will list clipboard)."});
  // This label, the edit and the second label read as one sentence. With 24 in the field it is
  // "Keep clipboard entries on disk for 24 hours (0 = not kept)." Rewording or translating one
  // part means checking the others.
  add({.page = kMisc, .name = u"SaveClipLabel1", .kind = K::Label,
       .caption = u"Keep clipboard entries on disk for", .derived = true});
  // An empty field counts as 0: the bridge's ClipboardHours conversion first writes "0" into it
  // and then reads the trimmed number. Clearing the field therefore means that entries are not
  // kept on disk.
  add({.page = kMisc, .name = u"ClipSaveHoursEdit", .kind = K::Edit,
       .buddy = u"SaveClipLabel1"});
  add({.page = kMisc, .name = u"SaveClipLabel2", .kind = K::Label,
       .caption = u"hours (0 = not kept).", .buddy = u"ClipSaveHoursEdit", .derived = true});
  add({.page = kMisc, .name = u"Button21", .kind = K::Button, .caption = u"Clear",
       .buddy = u"ClipSaveHoursEdit"});
  add({.page = kMisc, .name = u"StartupEdit", .kind = K::Edit,
       .caption = u"Keywords to run at start (comma-separated):", .derived = true});
  // Accepts a file path or a URL in the same field, so whoever reads it has to tell the two apart.
  // The "Test" button after it is tied to this field.
  add({.page = kMisc, .name = u"ImportEdit", .kind = K::Edit,
       .caption = u"Import keywords from (file or URL):", .derived = true});
  add({.page = kMisc, .name = u"Button19", .kind = K::Button, .caption = u"Test",
       .buddy = u"ImportEdit"});
  add({.page = kMisc, .name = u"BrowserEdit", .kind = K::Edit, .caption = u"Browser:",
       .derived = true});
  add({.page = kMisc, .name = u"Button14", .kind = K::Button, .caption = kBrowse,
       .buddy = u"BrowserEdit"});
  add({.page = kMisc, .name = u"ExplorerEdit", .kind = K::Edit, .caption = u"File manager:",
       .derived = true});
  add({.page = kMisc, .name = u"Button15", .kind = K::Button, .caption = kBrowse,
       .buddy = u"ExplorerEdit"});
  add({.page = kMisc, .name = u"DontWaitBox", .kind = K::CheckBox,
       .caption = u"Don't wait for the launch result.", .derived = true});
  add({.page = kMisc, .name = u"OpenUrlsMaximizedBox", .kind = K::CheckBox,
       .caption = u"Open URLs maximized.", .derived = true});
  add({.page = kMisc, .name = u"IgnoreNetworkBox", .kind = K::CheckBox,
       .caption = u"Don't resolve network paths.", .derived = true});
  add({.page = kMisc, .name = u"BackupBox", .kind = K::CheckBox,
       .caption = u"Automatic backups.", .derived = true});
  // Item 0 stands for "$dd$", item 1 for "$ddd$"; any other text is kept as typed.
  add({.page = kMisc, .name = u"ShowInfoSyntaxBox", .kind = K::ComboEdit,
       .caption = u"Idle info text:", .items = {u"$dd$", u"$ddd$"}, .derived = true});
  // Concerns when the text of the combo box above is shown, not what it says. That box is a
  // ComboEdit because it also accepts free text, which its item index alone could not express.
  add({.page = kMisc, .name = u"ShowInfoFocusBox", .kind = K::CheckBox,
       .caption = u"Show the info when the window regains focus.", .derived = true});
  add({.page = kMisc, .name = u"AutoSortBox", .kind = K::CheckBox,
       .caption = u"Sort the keyword list when the dialog closes.", .derived = true});
  add({.page = kMisc, .name = u"OpenEditorMaxedBox", .kind = K::CheckBox,
       .caption = u"Open the keyword editor maximized.", .derived = true});

  // --- About --------------------------------------------------------------------
  add({.page = kAbout, .name = u"AboutMemo", .kind = K::Memo, .readOnly = true});
  // The buttons on this page have no buddy or group and no value to store; they just start an
  // action.
  add({.page = kAbout, .name = u"Button6", .kind = K::Button, .caption = u"Check for new version"});
  add({.page = kAbout, .name = u"OpenWeb", .kind = K::Button, .caption = u"Open Website"});
  // A second "Help" button besides HelpButton. That one travels among the inner settings pages and
  // does not reach this outer tab, so the tab needs its own, under a name of its own.
  add({.page = kAbout, .name = u"Button7", .kind = K::Button, .caption = u"Help"});
  // The table leaves by move or is built in place, so the rows are not copied. The add lambda
  // refers to the local vector and must not be kept beyond this point.
  return t;
}

}  // namespace

// Hands out a reference to a const table, so callers can keep it for the program's run but cannot
// change rows. Changes at run time, such as the items per monitor or the idle minutes, go to the
// dialog's controls and leave the table as it was built.
const std::vector<TSetupControlSpec>& SetupLayout() {
  // A local static is built on the first call, and the language guarantees that this happens once
  // even if several threads arrive together. If the build throws, the next call tries again.
  static const std::vector<TSetupControlSpec> table = BuildLayout();
  return table;
}

}  // namespace qx
