/*
 * Drives the visual settings page through its real form while a scripted set of dialogs answers
 * its questions and a recording host notes what it asks of the launcher. A test sets the global
 * Settings, copies them to the controls with SetSettings, presses a control by name, and then
 * compares Settings, the controls, the shown messages and the recorded calls. The fixture saves
 * Settings before each test and puts them back afterwards, since the page writes to that shared
 * object.
 */
#include "settings/win/VisualPage_win.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "skin/SkinPackage.h"
#include "settings/win/SetupPages_win.h"
#include "store/GlobalLists.h"
#include "support/TextFile.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/TrackBar.h"

using namespace qx;

namespace {

// One object plays all three host roles, so calls holds a single list in the order the page made
// them. Methods that record nothing give fixed, harmless answers.
struct Host : SetupFormHost, SettingsBridgeHost, VisualPageHost {
  StringList calls;
  bool scaled = false;
  void OpenLink(TSetupLink) override {}
  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return std::nullopt; }
  void ResetStartPage(bool) override {}
  bool ScaledBuild() override { return scaled; }
  void LeaveTopmost() override { calls.push_back(u"leave"); }
  void PreviewDesign() override { calls.push_back(u"design"); }
  void SetBlend(bool active) override { calls.push_back(active ? u"blend active" : u"blend inactive"); }
  void ApplyNewSkin(const String& file) override { calls.push_back(u"skin " + file); }
  uint32_t ListTextColor() override { return 0x00FF00; }
  void ClearList() override { calls.push_back(u"clear"); }
  bool DownloadFile(const String&, const String&) override { return false; }
};

// Answers the page's dialogs from a script.
struct Dialogs : VisualDialogs {
  // An empty optional stands for a dialog the user cancelled, which is also the state at the start
  // of each test.
  std::optional<int32_t> color;
  std::optional<TDialogFont> font;
  std::optional<String> openFile, saveFile;
  std::optional<TVisualSaveGroups> groups;
  std::deque<int> answers;
  std::optional<String> typed;
  StringList messages;
  std::optional<int32_t> PickColor(HWND, int32_t) override { return color; }
  std::optional<TDialogFont> PickFont(HWND, const TDialogFont&, int, int) override { return font; }
  std::optional<String> OpenSkinFile(HWND, const String&) override { return openFile; }
  std::optional<String> SaveSkinFile(HWND, const String&) override { return saveFile; }
  std::optional<TVisualSaveGroups> ChooseSaveGroups(HWND) override { return groups; }
  void ShowMessage(HWND, const String& text) override { messages.push_back(text); }
  int Ask(HWND, const String&, const String&, TMsgDlgType, const StringList&, int, int cancel) override {
    // Scripted answers are used up from the front. Once they run out, the caller's own cancel
    // value is returned, so a question the script did not foresee counts as cancelled.
    if (answers.empty()) return cancel;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<String> Prompt(HWND, const String&, const String&, const String&) override { return typed; }
};

class VisualPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Settings;
    Settings = TSettings{};
    // The window must exist before SetSettings can fill its controls. Wire comes last, when the
    // controls already hold the settings.
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    SetSettings(Settings, controls, host);
    page.Wire();
  }
  void TearDown() override { Settings = saved; }
  // Tries the name as a button, then a label, then a check box. The last two count only with a
  // handler set. For a check box just the handler runs; its state stays as it was. An unknown name
  // fails the test but does not stop it.
  void Click(const char16_t* name) {
    if (auto* b = form.ControlAs<TButton>(name)) b->Click();
    else if (auto* l = form.ControlAs<TLabel>(name); l && l->OnClick) l->OnClick();
    else if (auto* c = form.ControlAs<TCheckBox>(name); c && c->OnClick) c->OnClick();
    else FAIL() << ToUtf8(name);
  }
  void ChooseType(int index) {
    auto* box = form.ControlAs<TComboBox>(u"SkintypeComboBox");
    // Choosing takes two steps here: the index is set first, then the handler that reads it is
    // called by hand.
    box->SetItemIndex(index);
    box->OnChange();
  }

  TSettings saved;
  // The order of these members matters: form, controls and page are built from the ones above them
  // and are destroyed before them.
  Host host;
  Dialogs dialogs;
  TSetupForm form{host};
  TSetupControls controls{form};
  TVisualPage page{form, controls, host, host, dialogs};
  qxtest::TempDir dir;
};

// A colour, the font and the two boxes are taken into the settings and
// shown on the launcher at once; a cancelled colour changes nothing.
TEST_F(VisualPageTest, ChangesArePreviewedAtOnce) {
  dialogs.color = 0x123456;
  Click(u"TitleColorButton");
  EXPECT_EQ(Settings.titlecolor, 0x123456);
  dialogs.color.reset();
  Click(u"TextColorButton");
  // Two buttons were clicked but one call is recorded, so the cancelled colour previewed nothing.
  EXPECT_EQ(host.calls, StringList{u"design"});

  dialogs.font = TDialogFont{u"Courier New", 15, true, 0};
  Click(u"FontButton");
  EXPECT_EQ(Settings.fontname, u"Courier New");
  EXPECT_EQ(Settings.fontsize, 15);
  EXPECT_TRUE(Settings.fontbold);

  auto* icon = form.ControlAs<TCheckBox>(u"ShowIconForInputBox");
  // The state is flipped first because Click runs only the handler, which then takes the new state
  // into the settings.
  icon->SetChecked(!icon->Checked());
  Click(u"ShowIconForInputBox");
  EXPECT_EQ(Settings.showwordicon, icon->Checked());
  EXPECT_EQ(host.calls, (StringList{u"design", u"design", u"design"}));

  auto* bar = form.ControlAs<TTrackBar>(u"TransInactive");
  bar->SetPosition(100);
  bar->OnChange();
  EXPECT_EQ(Settings.transinactive, 100);
  EXPECT_EQ(host.calls.back(), u"blend inactive");
}

TEST_F(VisualPageTest, DisplayTypeRules) {
  Settings.skinname = dir.file(u"some.skn");
  SetSettings(Settings, controls, host);
  page.SkinTypeEnter();
  ChooseType(3);  // alpha from scale: refused
  EXPECT_EQ(dialogs.messages, StringList{kAlphaNeedsSkinMessage});
  // The refused choice does not stay in the box: index 3 was chosen and 4 is shown again.
  EXPECT_EQ(controls.ItemIndex(u"SkintypeComboBox"), 4);
  EXPECT_TRUE(host.calls.empty());

  ChooseType(1);  // small: the skin goes, previewed at once
  EXPECT_TRUE(Settings.skinname.empty());
  EXPECT_EQ(controls.Text(u"SkinNameEdit"), u"");
  EXPECT_EQ(Settings.skintype, 1);
  EXPECT_EQ(host.calls, StringList{u"design"});

  host.scaled = true;
  ChooseType(0);
  EXPECT_EQ(dialogs.messages.back(), kOnlyScaleMessage);
  // A scaled build refuses type 0 and the box shows 4, although 1 was the last accepted choice.
  EXPECT_EQ(controls.ItemIndex(u"SkintypeComboBox"), 4);
  EXPECT_EQ(host.calls.size(), 1u);
}

// What "Save visual settings as skin" writes, "Browse" loads as the new skin;
// a missing file and a cancelled save change nothing.
TEST_F(VisualPageTest, SavedSkinIsLoadedBack) {
  // Colours keep red in the lowest byte, so 0x0A0B0C is red 0C, green 0B, blue 0A and is written
  // as #0C0B0A.
  Settings.textcolor = 0x0A0B0C;
  SetSettings(Settings, controls, host);
  dialogs.groups = TVisualSaveGroups{true, false, false, false, false, false, false, false};
  Click(u"Button1");  // no file chosen
  const String file = dir.file(u"mine.skn");
  EXPECT_FALSE(FileExists(file));
  dialogs.saveFile = file;
  Click(u"Button1");
  ASSERT_TRUE(FileExists(file));
  EXPECT_EQ(TMemIniFile(file).ReadString(kSkinSection, u"textcolor", u""), u"#0C0B0A");
  // This value matches the host's ListTextColor, not a setting made in the test.
  EXPECT_EQ(TMemIniFile(file).ReadString(kSkinSection, u"listtextcolor", u""), u"#00FF00");
  EXPECT_TRUE(dialogs.messages.empty());
  // A place that cannot be written is told, not taken for a saved skin.
  const String nowhere = dir.file(u"no such folder\\mine.skn");
  dialogs.saveFile = nowhere;
  Click(u"Button1");
  EXPECT_FALSE(FileExists(nowhere));
  EXPECT_EQ(dialogs.messages, StringList{u"Could not save the skin file (" + nowhere + u")."});
  dialogs.messages.clear();

  dialogs.openFile = dir.file(u"gone.skn");
  Click(u"Button8");
  EXPECT_EQ(dialogs.messages, StringList{SkinNotFoundMessage(dir.file(u"gone.skn"))});
  dialogs.openFile = file;
  Click(u"Button8");
  // The only recorded call is for the file that exists; the missing one gave a message and never
  // reached the host.
  EXPECT_EQ(host.calls, StringList{u"skin " + file});

  // A bare name of a request is looked for beside the current skin.
  Settings.skinname = file;
  // The name has neither folder nor extension; both are completed to give mine.skn in the folder
  // of the current skin.
  page.LoadSkin(u"mine");
  EXPECT_EQ(host.calls.back(), u"skin " + file);
}

TEST_F(VisualPageTest, ListWizardSetsRowsOrRestores) {
  Settings.maxvisible = 7;
  SetSettings(Settings, controls, host);
  dialogs.answers = {1, 0};  // Single, Continue
  dialogs.font = TDialogFont{u"Tahoma", 8, false, 0};
  // The number is taken from the front of the typed text, so "9 rows" gives 9.
  dialogs.typed = u"9 rows";
  page.ListWizard();
  EXPECT_EQ(Settings.listrowmode, 0);
  EXPECT_GE(Settings.listrowheight, 17);
  EXPECT_LT(Settings.listrowheight, 33);
  EXPECT_EQ(Settings.maxvisible, 9);
  EXPECT_EQ(controls.Text(u"MaxVisibleDropDownEdit"), u"9");
  EXPECT_EQ(Settings.listfontname, u"Tahoma");
  EXPECT_EQ(host.calls, (StringList{u"clear", u"design"}));

  // Cancel at the rows prompt puts everything back.
  const TSettings before = Settings;
  dialogs.answers = {2, 0};  // Name
  // This font differs from the first in name, size and weight, so a value that was not put back
  // would show.
  dialogs.font = TDialogFont{u"Arial", 20, true, 0};
  dialogs.typed.reset();
  page.ListWizard();
  EXPECT_EQ(Settings.listfontname, before.listfontname);
  EXPECT_EQ(Settings.listfontsize, before.listfontsize);
  EXPECT_EQ(Settings.listrowheight, before.listrowheight);
  EXPECT_EQ(Settings.maxvisible, before.maxvisible);
  EXPECT_EQ(controls.Text(u"MaxVisibleDropDownEdit"), u"9");
  EXPECT_TRUE(controls.Checked(u"ShowListTitleBox"));
  EXPECT_FALSE(controls.Checked(u"ShowListBoldBox"));
  // Both calls come from the first run; the cancelled one neither clears the list nor previews.
  EXPECT_EQ(host.calls.size(), 2u);
}

}  // namespace
