/*
 * Checks how settings are shown in the dialog and taken back from it. SetSettings fills named
 * controls through a port, GrabSettings reads them into a settings object, and a map of plain
 * structs stands in for the dialog. The table tests keep the bindings consistent, the round trip
 * runs all bound keys through both directions, and the later tests cover conversions that a simple
 * copy would miss. Taking back also changes program-wide state, which the fixture resets after
 * each of its tests.
 */
#include "settings/SettingsBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "matching/Completion.h"
#include "settings/IndexFolders.h"
#include "store/Exclude.h"
#include "support/tools.h"

using namespace qx;

namespace {

// The dialog as a map from control name to its state.
struct TFakeControl {
  bool checked = false;
  // An index of -1 means that no item is selected, as in a combo box with free text.
  int index = -1;
  String text;
  StringList items;
  // Runs parallel to items: the mark at a place belongs to the item at the same place, so both
  // must have the same length.
  std::vector<bool> itemChecks;
  int position = 0;
  int32_t color = 0;
  TDialogFont font;
  bool visible = false;
  bool enabled = true;
  String caption;
  String hint;
  int changeHandlerRuns = 0;
};

struct FakeDialog : SettingsControlsPort {
  std::map<String, TFakeControl> controls;

  // Creates a control with default state on first use, so a test need not prepare the ones it does
  // not care about. A misspelt name is not reported either; it just reads as empty.
  TFakeControl& operator[](StringView name) { return controls[String(name)]; }
  bool Has(StringView name) const { return controls.count(String(name)) != 0; }

  bool Checked(StringView c) override { return (*this)[c].checked; }
  void SetChecked(StringView c, bool v) override { (*this)[c].checked = v; }
  int ItemIndex(StringView c) override { return (*this)[c].index; }
  void SetItemIndex(StringView c, int i) override { (*this)[c].index = i; }
  String Text(StringView c) override { return (*this)[c].text; }
  // Setting the text drops the selection, so code that wants a fixed item selected must set its
  // index after the text.
  void SetText(StringView c, const String& t) override {
    (*this)[c].text = t;
    (*this)[c].index = -1;
  }
  StringList Items(StringView c) override { return (*this)[c].items; }
  // New items clear all marks and the selection. The list therefore has to be filled before its
  // marks and its index are set.
  void SetItems(StringView c, const StringList& items) override {
    TFakeControl& f = (*this)[c];
    f.items = items;
    f.itemChecks.assign(items.size(), false);
    f.index = -1;
  }
  bool ItemChecked(StringView c, int i) override {
    TFakeControl& f = (*this)[c];
    // Reports a bad index as a test failure; the checked access below then throws instead of
    // reading past the end.
    EXPECT_TRUE(i >= 0 && size_t(i) < f.itemChecks.size());
    return f.itemChecks.at(size_t(i));
  }
  void SetItemChecked(StringView c, int i, bool v) override { (*this)[c].itemChecks.at(size_t(i)) = v; }
  int Position(StringView c) override { return (*this)[c].position; }
  void SetPosition(StringView c, int p) override { (*this)[c].position = p; }
  int32_t Color(StringView c) override { return (*this)[c].color; }
  void SetColor(StringView c, int32_t v) override { (*this)[c].color = v; }
  TDialogFont Font(StringView c) override { return (*this)[c].font; }
  void SetFont(StringView c, const TDialogFont& f) override { (*this)[c].font = f; }
  bool Visible(StringView c) override { return (*this)[c].visible; }
  void SetVisible(StringView c, bool v) override { (*this)[c].visible = v; }
  void SetEnabled(StringView c, bool v) override { (*this)[c].enabled = v; }
  void SetCaption(StringView c, const String& t) override { (*this)[c].caption = t; }
  void SetHint(StringView c, const String& t) override { (*this)[c].hint = t; }
  void RunChangeHandler(StringView c) override { ++(*this)[c].changeHandlerRuns; }

  // The lists the dialog is designed with.
  FakeDialog() {
    // These five places are fixed. Items for single displays are added behind them, from index 5
    // on.
    SetItems(u"CenterComboBox", {u"None", u"Primary", u"Current", u"Mouse", u"Active"});
    // The hotkey test reads the marks by place, so this order decides which modifier a mark stands
    // for.
    SetItems(u"HotKeyCheckListBox", {u"Windows", u"Alt", u"Control", u"Shift"});
  }
  // Swaps two entries of a check list with their marks, as its Up and Down buttons do.
  void SwapItems(StringView c, size_t a, size_t b) {
    TFakeControl& f = (*this)[c];
    std::swap(f.items.at(a), f.items.at(b));
    // A vector of bool hands out proxies instead of references, so the two marks are exchanged
    // through a copied value.
    const bool t = f.itemChecks.at(a);
    f.itemChecks[a] = f.itemChecks.at(b);
    f.itemChecks[b] = t;
  }
};

struct FakeHost : SettingsBridgeHost {
  int monitors = 1;
  // Empty while there is no notes window to take a geometry from.
  std::optional<TNotesGeometry> notes;
  std::vector<std::string> calls;

  int MonitorCount() override { return monitors; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return notes; }
  // Records the argument as part of the text, so a test can check both the number of calls and
  // their kind.
  void ResetStartPage(bool endBrowser) override { calls.push_back(endBrowser ? "startpage end" : "startpage"); }
};

class SettingsBridgeTest : public ::testing::Test {
 protected:
  // GrabSettings writes the exclude items and SourceOrders, which outlive the fixture. Without
  // this reset one test's lists would reach the next.
  void TearDown() override {
    SetExcludeItems({});
    SourceOrders = {};
  }
  // Fresh settings grabbed from the dialog.
  TSettings Grab() {
    // Starting from defaults makes a key that was not taken back visible: it comes out with its
    // default and not with the value shown before.
    TSettings s;
    GrabSettings(dialog, s, host);
    return s;
  }
  FakeDialog dialog;
  FakeHost host;
};

// The member variant holds pointers of several types, and the visitor compares the field in both
// objects. A key without a variable has nothing to compare and counts as equal.
bool SameValue(const TSettingMember& m, const TSettings& a, const TSettings& b) {
  return std::visit(
      [&](auto p) {
        if constexpr (std::is_same_v<decltype(p), std::monostate>) return true;
        else return a.*p == b.*p;
      },
      m);
}

std::string ValueText(const TSettingMember& m, const TSettings& s) {
  return std::visit(
      [&](auto p) -> std::string {
        // The branches must be chosen at compile time, since std::to_string does not accept a
        // String.
        if constexpr (std::is_same_v<decltype(p), std::monostate>) return "";
        else if constexpr (std::is_same_v<decltype(p), String TSettings::*>) return ToUtf8(s.*p);
        else return std::to_string(s.*p);
      },
      m);
}

const TSettingControl* RowOf(StringView key) {
  for (const TSettingControl& row : SettingsControls())
    if (row.key == key) return &row;
  // Null means that no control is bound to the key.
  return nullptr;
}

// Every bound setting changed from its default, to a value its control can hold.
TSettings ChangedSettings() {
  TSettings s;
  for (const TSettingControl& row : SettingsControls()) {
    if (auto* b = std::get_if<bool TSettings::*>(&row.member)) s.**b = !(s.**b);
    // One step from the default stays close to it, so the round trip relies on the control
    // accepting that number.
    if (auto* i = std::get_if<int32_t TSettings::*>(&row.member)) s.**i += 1;
    if (auto* t = std::get_if<String TSettings::*>(&row.member)) {
      switch (row.conversion) {
        // The list is split into its items and joined again, so the value must be a proper order
        // with quotes around the names that contain a blank. Any other text might not come back
        // unchanged.
        case TBridgeConversion::SourceOrder: s.**t = u"\"Indexed items\",\"File system\",Keywords,History"; break;
        case TBridgeConversion::NotesSizePos: s.**t = u""; break;  // remembered is the default
        // The key's name is part of the value, so two text settings that were mixed up would not
        // compare equal.
        default: s.**t = u"value:" + String(row.key); break;
      }
    }
  }
  return s;
}

// --- The table ---------------------------------------------------------------

TEST(SettingsControlsTable, EachKeyOnceBoundToItsOwnVariableInWriteOrder) {
  const auto& keys = SetupKeys();
  std::set<String> seen;
  size_t lastPos = 0;
  for (const TSettingControl& row : SettingsControls()) {
    SCOPED_TRACE(ToUtf8(row.key));
    EXPECT_TRUE(seen.insert(row.key).second) << "key bound twice";
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const TSettingKey& k) { return StringView(k.name) == row.key; });
    // Stops the test here, because the lines below use the iterator.
    ASSERT_NE(it, keys.end()) << "no such setting";
    EXPECT_TRUE(it->member == row.member) << "bound to another key's variable";
    const size_t pos = size_t(it - keys.begin());
    // The positions found may only grow. With bindings at positions 3, 7 and 5, the last one would
    // fail, as 5 is less than 7.
    EXPECT_GE(pos, lastPos) << "out of the settings' order";
    lastPos = pos;
  }
}

TEST(SettingsControlsTable, NoTwoKeysShareOneControlState) {
  // A control shows one key, unless the keys own distinct parts of it: an item
  // of a check list, or one attribute of a font.
  std::map<std::string, std::string> owner;
  for (const TSettingControl& row : SettingsControls()) {
    std::string where = ToUtf8(row.control);
    // Adding the item or the conversion makes the owner finer than the control:
    // "HotKeyCheckListBox[Alt]" and "HotKeyCheckListBox[Shift]" do not collide, while two keys on
    // the same item do.
    if (row.kind == TControlKind::CheckListItem) where += "[" + ToUtf8(row.item) + "]";
    if (row.kind == TControlKind::FontDialog) where += "." + std::to_string(int(row.conversion));
    const auto [it, fresh] = owner.emplace(where, ToUtf8(row.key));
    EXPECT_TRUE(fresh) << where << " shows both " << it->second << " and " << ToUtf8(row.key);
    if (row.partner) {
      // A second control belongs to its key as a whole, so no other key may use it either.
      const auto [it2, fresh2] = owner.emplace(ToUtf8(row.partner), ToUtf8(row.key));
      EXPECT_TRUE(fresh2) << ToUtf8(row.partner) << " shows both " << it2->second << " and " << ToUtf8(row.key);
    }
  }
}

// --- Round trip --------------------------------------------------------------

TEST_F(SettingsBridgeTest, EveryBoundKeySurvivesShowAndTakeBack) {
  const TSettings changed = ChangedSettings();
  SetSettings(changed, dialog, host);
  const TSettings taken = Grab();

  const TSettings defaults;
  // Runs over all settings and not just the bound ones. A key without a control must come back
  // with its default, which shows that taking back does not touch it.
  for (const TSettingKey& k : SetupKeys()) {
    SCOPED_TRACE(ToUtf8(k.name));
    const TSettingControl* row = RowOf(k.name);
    // Shown only: the dialog stores the hotkey itself; a skin is chosen by loading it.
    const bool takenBack = row && !(row->flags & TSettingControl::kNotTaken) &&
                           row->conversion != TBridgeConversion::SkinName;
    // A key that is only shown was changed in the dialog too, so finding its default here proves
    // that it was not read.
    const TSettings& want = takenBack ? changed : defaults;
    EXPECT_TRUE(SameValue(k.member, taken, want))
        << "got " << ValueText(k.member, taken) << ", want " << ValueText(k.member, want);
  }
}

// --- Numbers -------------------------------------------------------------------

TEST_F(SettingsBridgeTest, NumberFieldsTakeTheirTextOrAFallback) {
  // The fallback depends on the field. The three list fields need a pure number and fall back to
  // 50, 20 and 50, even for "7 " with its trailing blank. The delay and the clipboard hours ignore
  // outer blanks and fall back to 0. The font size is capped, so 31 becomes 30.
  const struct {
    const char16_t* control;
    const char16_t* text;
    int32_t TSettings::*member;
    int32_t want;
  } cases[] = {
      {u"MaxHistoryEdit", u"abc", &TSettings::maxhistory, 50},
      {u"MaxVisibleDropDownEdit", u"", &TSettings::maxvisible, 20},
      {u"MaxInDropDownEdit", u"12x", &TSettings::maxdropdown, 50},
      {u"MaxHistoryEdit", u"7 ", &TSettings::maxhistory, 50},  // not trimmed
      {u"MaxHistoryEdit", u"250", &TSettings::maxhistory, 250},
      {u"AutoDelayBox", u" 300 ", &TSettings::autodelay, 300},
      {u"AutoDelayBox", u"soon", &TSettings::autodelay, 0},
      {u"ClipSaveHoursEdit", u" 24 ", &TSettings::clipboardhours, 24},
      {u"ClipSaveHoursEdit", u"  ", &TSettings::clipboardhours, 0},
      {u"ClipSaveHoursEdit", u"x", &TSettings::clipboardhours, 0},
      {u"InputAssistFontSizeEdit", u"31", &TSettings::assistfontsize, 30},
      {u"InputAssistFontSizeEdit", u"30", &TSettings::assistfontsize, 30},
      {u"InputAssistFontSizeEdit", u"12", &TSettings::assistfontsize, 12},
      {u"InputAssistFontSizeEdit", u"big", &TSettings::assistfontsize, TSettings{}.assistfontsize},
  };
  for (const auto& c : cases) {
    // A fresh dialog for each row keeps the text of an earlier row from deciding the result.
    FakeDialog d;
    d[c.control].text = c.text;
    TSettings s;
    GrabSettings(d, s, host);
    EXPECT_EQ(s.*c.member, c.want) << ToUtf8(c.control) << " \"" << ToUtf8(c.text) << "\"";
  }
}

TEST_F(SettingsBridgeTest, EmptyClipboardHoursFieldIsFilledWithZero) {
  dialog[u"ClipSaveHoursEdit"].text = u" ";
  Grab();
  // Taking back writes into the dialog here as well, so the field shows the 0 that was stored.
  EXPECT_EQ(dialog[u"ClipSaveHoursEdit"].text, u"0");
  dialog[u"ClipSaveHoursEdit"].text = u"5";
  Grab();
  EXPECT_EQ(dialog[u"ClipSaveHoursEdit"].text, u"5");
}

// --- Inverted boxes ------------------------------------------------------------

TEST_F(SettingsBridgeTest, InvertedBoxesShowTheOpposite) {
  const std::pair<const char16_t*, bool TSettings::*> boxes[] = {
      {u"ListFixedSizeBox", &TSettings::listfixedsize},
      {u"CacheBox", &TSettings::nolisticoncache},
      {u"CacheProgramsBox", &TSettings::nolistprogramsiconcache},
  };
  for (const auto& [box, member] : boxes) {
    for (const bool value : {false, true}) {
      TSettings s;
      s.*member = value;
      SetSettings(s, dialog, host);
      EXPECT_EQ(dialog[box].checked, !value) << ToUtf8(box);
      // Sets the box to the opposite of what was just shown, so the value taken must flip too.
      // With value true the box was shown clear; ticking it gives false.
      dialog[box].checked = value;
      EXPECT_EQ(Grab().*member, !value) << ToUtf8(box);
    }
  }
}

// --- Centring --------------------------------------------------------------------

TEST_F(SettingsBridgeTest, CenterListsOneItemPerMonitorAndMapsDisplaysToNegativeValues) {
  // Display n has the value -n and stands at index 4 + n, behind the five fixed items. The value
  // -2 is therefore shown at index 6, and index 5 is taken back as -1.
  host.monitors = 2;
  TSettings s;
  s.center = -2;
  SetSettings(s, dialog, host);
  SetSettings(s, dialog, host);  // again: the display items are replaced, not added
  const StringList& items = dialog[u"CenterComboBox"].items;
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], u"None");
  EXPECT_EQ(items[5], u"Center on display 1");
  EXPECT_EQ(items[6], u"Center on display 2");
  EXPECT_EQ(dialog[u"CenterComboBox"].index, 6);
  EXPECT_EQ(Grab().center, -2);

  dialog[u"CenterComboBox"].index = 5;
  EXPECT_EQ(Grab().center, -1);
  dialog[u"CenterComboBox"].index = 4;
  // Index 4 is the last fixed item and is stored as it is; only the indexes above it turn
  // negative.
  EXPECT_EQ(Grab().center, 4);
}

TEST_F(SettingsBridgeTest, CenterOnAMissingDisplayShowsTheCurrentDisplay) {
  host.monitors = 1;
  TSettings s;
  s.center = -2;
  SetSettings(s, dialog, host);
  EXPECT_EQ(dialog[u"CenterComboBox"].items.size(), 6u);
  // With one monitor the last item is index 5, so the value -2 has no item of its own and index 2,
  // "Current", is selected instead.
  EXPECT_EQ(dialog[u"CenterComboBox"].index, 2);
  s.center = 3;
  SetSettings(s, dialog, host);
  // The fixed items do not depend on the number of monitors, so 3 still selects index 3.
  EXPECT_EQ(dialog[u"CenterComboBox"].index, 3);
}

// --- Idle info text ------------------------------------------------------------

TEST_F(SettingsBridgeTest, InfoSyntaxPicksAFixedItemOrKeepsFreeText) {
  const struct {
    const char16_t* value;
    int index;
    const char16_t* text;
  } shown[] = {{u"$DD$", 0, u""}, {u"$ddd$", 1, u""}, {u"%time% $dd$", -1, u"%time% $dd$"}};
  // The fixed items are recognised whatever their case, and then only the index is set. Any other
  // text, even one that contains a fixed item, stays as free text with no selection.
  for (const auto& c : shown) {
    FakeDialog d;
    TSettings s;
    s.infosyntax = c.value;
    SetSettings(s, d, host);
    EXPECT_EQ(d[u"ShowInfoSyntaxBox"].index, c.index) << ToUtf8(c.value);
    EXPECT_EQ(d[u"ShowInfoSyntaxBox"].text, c.text) << ToUtf8(c.value);
  }
  const struct {
    int index;
    const char16_t* text;
    const char16_t* want;
  } taken[] = {{0, u"whatever", u"$dd$"}, {1, u"", u"$ddd$"}, {-1, u"Free $d$ ", u"Free $d$ "}};
  // A selected item wins over the text in the box: index 0 gives "$dd$" in spite of "whatever".
  // Free text is taken with its trailing blank.
  for (const auto& c : taken) {
    dialog[u"ShowInfoSyntaxBox"].text = c.text;
    dialog[u"ShowInfoSyntaxBox"].index = c.index;
    EXPECT_EQ(Grab().infosyntax, c.want) << c.index;
  }
}

// --- Order lists ---------------------------------------------------------------

TEST_F(SettingsBridgeTest, OrderListsCarryTheOrderAndTheirFourFlags) {
  // Member pointers let the same steps run on the two lists, each with its own order and four
  // flags.
  struct TOrderList {
    const char16_t* control;
    String TSettings::*order;
    bool TSettings::*history;
    bool TSettings::*keywords;
    bool TSettings::*fileSystem;
    bool TSettings::*indexed;
  };
  const TOrderList lists[] = {
      {u"DropDownCheckBox", &TSettings::comboorder, &TSettings::drophistory, &TSettings::dropwords,
       &TSettings::dropfilesystem, &TSettings::dropprograms},
      {u"AutoCheckBox", &TSettings::autoorder, &TSettings::autohistory, &TSettings::autowords,
       &TSettings::autofilesystem, &TSettings::autoprograms},
  };
  for (const TOrderList& l : lists) {
    SCOPED_TRACE(ToUtf8(l.control));
    FakeDialog d;
    TSettings s;
    s.*l.order = u"Keywords,\"Indexed items\",History,\"File system\"";
    s.*l.history = false;
    s.*l.keywords = true;
    s.*l.fileSystem = false;
    s.*l.indexed = true;
    SetSettings(s, d, host);
    EXPECT_EQ(d[l.control].items, (StringList{u"Keywords", u"Indexed items", u"History", u"File system"}));
    // The marks follow the order of the items and not that of the flags: keywords and indexed
    // items are on and stand at 0 and 1.
    EXPECT_EQ(d[l.control].itemChecks, (std::vector<bool>{true, true, false, false}));

    // The user moves "File system" to the top and checks it.
    d.SwapItems(l.control, 3, 0);
    d[l.control].itemChecks[0] = true;
    TSettings t;
    GrabSettings(d, t, host);
    // Names that contain a blank are written in quotes, single words without them.
    EXPECT_EQ(t.*l.order, u"\"File system\",\"Indexed items\",History,Keywords");
    EXPECT_FALSE(t.*l.history);
    EXPECT_TRUE(t.*l.keywords);
    EXPECT_TRUE(t.*l.fileSystem);
    EXPECT_TRUE(t.*l.indexed);
  }
}

TEST_F(SettingsBridgeTest, OrderListWithoutAnItemLeavesItsFlag) {
  TSettings s;
  s.comboorder = u"History,Keywords";
  SetSettings(s, dialog, host);
  EXPECT_EQ(dialog[u"DropDownCheckBox"].items, (StringList{u"History", u"Keywords"}));
  TSettings t;
  // The list has no "Indexed items", so there is no mark to read and the flag must keep the value
  // it had before.
  t.dropprograms = false;
  GrabSettings(dialog, t, host);
  EXPECT_EQ(t.comboorder, u"History,Keywords");
  EXPECT_FALSE(t.dropprograms);
}

// Checking the start-menu box lists indexed items: the list page's order list
// shows it at once, and the dialog's close keeps it.
TEST_F(SettingsBridgeTest, StartMenuBoxChecksIndexedItemsUntilTheClose) {
  TSettings s;
  s.dropprograms = false;
  SetSettings(s, dialog, host);
  // A copy, so the comparison further down is made against the list as it was before the clicks.
  const StringList items = dialog[u"DropDownCheckBox"].items;
  // The place is looked up by name, so the test does not depend on the default order.
  const size_t indexed = size_t(std::find(items.begin(), items.end(), u"Indexed items") - items.begin());
  ASSERT_LT(indexed, items.size());
  const std::vector<bool> before = dialog[u"DropDownCheckBox"].itemChecks;

  ScanBoxClicked(s, false, dialog, host);
  EXPECT_FALSE(s.dropprograms);
  // Clearing the box must not take the mark away; the link works only in the checking direction.
  EXPECT_EQ(dialog[u"DropDownCheckBox"].itemChecks, before);

  ScanBoxClicked(s, true, dialog, host);
  EXPECT_TRUE(dialog[u"DropDownCheckBox"].itemChecks[indexed]);
  EXPECT_EQ(dialog[u"DropDownCheckBox"].items, items);  // the order stays
  TSettings taken;
  // Starts as false, so the true found afterwards can come only from the mark in the dialog.
  taken.dropprograms = false;
  GrabSettings(dialog, taken, host);
  EXPECT_TRUE(taken.dropprograms);
}

// --- Hotkey --------------------------------------------------------------------

TEST_F(SettingsBridgeTest, HotkeyIsShownButNeverTakenBack) {
  TSettings s;
  s.hotkey = 'Q';
  s.hotkeyadd = kHotKeyWin | kHotKeyCtrl;
  SetSettings(s, dialog, host);
  EXPECT_EQ(dialog[u"HotkeyText"].text, u"Q");
  // Windows and Control are at places 0 and 2 of the list, so exactly those marks are set.
  EXPECT_EQ(dialog[u"HotKeyCheckListBox"].itemChecks, (std::vector<bool>{true, false, true, false}));

  // The dialog registered another hotkey and stored it already.
  dialog[u"HotkeyText"].text = u"F5";
  dialog[u"HotKeyCheckListBox"].itemChecks = {false, true, false, true};
  // The settings already hold the new hotkey when the dialog is taken back, and GrabSettings has
  // to leave both values as they are.
  TSettings t = s;
  t.hotkey = 0x74;
  t.hotkeyadd = kHotKeyAlt | kHotKeyShift;
  GrabSettings(dialog, t, host);
  EXPECT_EQ(t.hotkey, 0x74);
  EXPECT_EQ(t.hotkeyadd, int32_t(kHotKeyAlt | kHotKeyShift));
}

// --- Fonts ---------------------------------------------------------------------

TEST_F(SettingsBridgeTest, FontAttributesShareOnePicker) {
  TSettings s;
  s.fontname = u"Consolas";
  s.fontsize = 21;
  s.fontbold = true;
  s.fontcharset = 204;
  s.notesfontname = u"Courier New";
  s.notesfontsize = 13;
  s.notesfontcharset = 161;
  SetSettings(s, dialog, host);
  // Four separate keys meet in one font, so setting one attribute must keep the three set before
  // it.
  EXPECT_EQ(dialog[u"FontDialog1"].font, (TDialogFont{u"Consolas", 21, true, 204}));
  EXPECT_EQ(dialog[u"FontDialog2"].font.name, u"Courier New");
  EXPECT_EQ(dialog[u"FontDialog2"].font.size, 13);
  EXPECT_EQ(dialog[u"FontDialog2"].font.charset, 161);

  dialog[u"FontDialog1"].font.bold = false;
  // Only the bold attribute was changed in the picker, and it reaches its own key.
  EXPECT_FALSE(Grab().fontbold);
}

// --- Skin, notes and texts -----------------------------------------------------

TEST_F(SettingsBridgeTest, SkinNameIsShownWithItsNameAndOnlyClearedByTheField) {
  TSettings s;
  s.skinname = u"C:\\Quorelix\\skins\\scale.dark.skn";
  SetSettings(s, dialog, host);
  EXPECT_EQ(dialog[u"SkinNameEdit"].text, s.skinname);
  // The name is the file name without its folder and its last extension, so the inner dot in
  // "scale.dark" stays.
  EXPECT_EQ(dialog[u"SkinNameEdit"].hint, u"Skin name: scale.dark");

  dialog[u"SkinNameEdit"].text = u"D:\\typed.skn";
  TSettings t = s;
  GrabSettings(dialog, t, host);
  // A path typed into the field is not taken over, because a skin becomes the current one by being
  // loaded.
  EXPECT_EQ(t.skinname, s.skinname);

  dialog[u"SkinNameEdit"].text.clear();
  GrabSettings(dialog, t, host);
  // An empty field is the one change that is accepted, and it removes the skin.
  EXPECT_EQ(t.skinname, u"");

  SetSettings(t, dialog, host);
  EXPECT_EQ(dialog[u"SkinNameEdit"].hint, u"");
}

TEST_F(SettingsBridgeTest, NotesGeometryIsRememberedFromTheWindow) {
  const struct {
    bool checked;
    std::optional<TNotesGeometry> window;
    const char16_t* want;
  } cases[] = {
      {true, TNotesGeometry{300, 200, 10, 20}, u"300,200,10,20"},
      {true, std::nullopt, u"x"},
      {false, TNotesGeometry{300, 200, 10, 20}, u""},
  };
  for (const auto& c : cases) {
    dialog[u"NotesRememberSizePosCheckBox"].checked = c.checked;
    host.notes = c.window;
    TSettings t;
    // Starts with a different geometry, so each result has to be written over it and none can be
    // left over by chance.
    t.notessizepos = u"1,2,3,4";
    GrabSettings(dialog, t, host);
    // A ticked box stores the place of the open window, or "x" as long as there is none. A clear
    // box stores an empty text even if a window is open.
    EXPECT_EQ(t.notessizepos, c.want);
  }
  for (const char16_t* value : {u"", u"x", u"640,480,0,0"}) {
    TSettings s;
    s.notessizepos = value;
    SetSettings(s, dialog, host);
    // The first character is zero only in an empty string, so this asks whether the value has any
    // text. Both "x" and a full geometry show the box ticked.
    EXPECT_EQ(dialog[u"NotesRememberSizePosCheckBox"].checked, *value != 0) << ToUtf8(value);
  }
}

TEST_F(SettingsBridgeTest, NotesLocationIsEmptyWhileTheDefaultBoxIsChecked) {
  TSettings s;
  s.noteslocation = u"D:\\my notes.txt";
  SetSettings(s, dialog, host);
  EXPECT_FALSE(dialog[u"NotesDefaultLocationCheckBox"].checked);
  EXPECT_EQ(dialog[u"NotesLocationEdit"].text, s.noteslocation);

  dialog[u"NotesLocationEdit"].text = u" E:\\n.txt ";
  EXPECT_EQ(Grab().noteslocation, u" E:\\n.txt ");  // taken as it is
  dialog[u"NotesDefaultLocationCheckBox"].checked = true;
  // The path is still in the edit field, but the ticked box takes precedence and the setting
  // becomes empty.
  EXPECT_EQ(Grab().noteslocation, u"");

  SetSettings(TSettings{}, dialog, host);
  EXPECT_TRUE(dialog[u"NotesDefaultLocationCheckBox"].checked);
}

TEST_F(SettingsBridgeTest, ProgramAndFileFieldsAreTrimmedButUserAgentAndPinAreNot) {
  const std::pair<const char16_t*, String TSettings::*> trimmed[] = {
      {u"SuccessSoundEdit", &TSettings::successsound}, {u"BrowserEdit", &TSettings::browser},
      {u"StartupEdit", &TSettings::startup},           {u"ImportEdit", &TSettings::importurl},
      {u"StartPageEdit", &TSettings::startpage},       {u"ExcludeEdit", &TSettings::excludelist},
  };
  const std::pair<const char16_t*, String TSettings::*> untrimmed[] = {
      {u"BrowserUserAgentEdit", &TSettings::browserua}, {u"PinEdit", &TSettings::pinfile}};
  // The same text goes into all the fields, with blanks in front and a tab behind, so the results
  // differ only by how each field is taken. The blank between a and b is kept in both groups.
  for (const auto& [edit, member] : trimmed) dialog[edit].text = u"  a b\t";
  for (const auto& [edit, member] : untrimmed) dialog[edit].text = u"  a b\t";
  const TSettings t = Grab();
  for (const auto& [edit, member] : trimmed) EXPECT_EQ(t.*member, u"a b") << ToUtf8(edit);
  for (const auto& [edit, member] : untrimmed) EXPECT_EQ(t.*member, u"  a b\t") << ToUtf8(edit);
}

// --- Further work ----------------------------------------------------------------

TEST_F(SettingsBridgeTest, ShowingEnablesDependentBoxesAndNamesTheCalculationPrefix) {
  TSettings s;
  s.autoshort = 0;
  s.launchfromkeypad = true;
  s.calcchar = u"=";
  SetSettings(s, dialog, host);
  // With autoshort at 0 the two boxes that refine it have no effect, so they are disabled, while
  // the keypad option enables the box that depends on it.
  EXPECT_FALSE(dialog[u"AutoShortAlwaysBox"].enabled);
  EXPECT_FALSE(dialog[u"AutoShortListOnlyBox"].enabled);
  EXPECT_TRUE(dialog[u"NumericAllowParamsBox"].enabled);
  // Counted before the second SetSettings below, which would run the handler again.
  EXPECT_EQ(dialog[u"UnknownLaunchTypeComboBox"].changeHandlerRuns, 1);
  EXPECT_EQ(dialog[u"GroupBox11"].caption, u"Calculator (=)");
  EXPECT_EQ(dialog[u"AutoCalcCheckBox"].hint, u"No need to first type =");

  // Both switches are turned round, so each dependent box has to follow in the other direction as
  // well and cannot just keep its first state.
  s.autoshort = 1;
  s.launchfromkeypad = false;
  SetSettings(s, dialog, host);
  EXPECT_TRUE(dialog[u"AutoShortAlwaysBox"].enabled);
  EXPECT_TRUE(dialog[u"AutoShortListOnlyBox"].enabled);
  EXPECT_FALSE(dialog[u"NumericAllowParamsBox"].enabled);
}

TEST_F(SettingsBridgeTest, TakingBackUpdatesTheRunningProgram) {
  TSettings s;
  s.excludelist = u"temp;cache";
  s.excludetype = kExcludeListAndComplete;
  s.comboorder = u"Keywords,History,\"Indexed items\",\"File system\"";
  s.autoorder = u"History,Keywords";
  s.browserautoend = true;
  SetSettings(s, dialog, host);
  // The added blank shows that the exclude filter receives the trimmed text and not the raw
  // content of the field.
  dialog[u"ExcludeEdit"].text += u" ";
  // The returned settings are not needed; what counts is the effect on the running program.
  Grab();

  EXPECT_EQ(GetExcludeItems()->Settings().excludelist, u"temp;cache");
  EXPECT_EQ(GetExcludeItems()->Settings().excludetype, kExcludeListAndComplete);
  // Each source gets its place in the order text, counted from 0: keywords 0, history 1, indexed
  // items 2, file system 3. A source that the text does not name gets -1, like the indexed items
  // in the completion order.
  EXPECT_EQ(SourceOrders.list.keywords, 0);
  EXPECT_EQ(SourceOrders.list.fileSystem, 3);
  EXPECT_EQ(SourceOrders.completion.history, 0);
  EXPECT_EQ(SourceOrders.completion.indexedItems, -1);
  // browserautoend is passed on as the argument, and one take-back resets the start page exactly
  // once.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"startpage end"}));

  // Forgets the first call, so the next comparison sees only the reset made with default settings.
  host.calls.clear();
  SetSettings(TSettings{}, dialog, host);
  Grab();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"startpage"}));
}

}  // namespace
