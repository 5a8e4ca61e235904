#include "settings/win/NotesPage_win.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "settings/NotesFakes.h"
#include "settings/win/SetupPages_win.h"
#include "store/GlobalLists.h"
#include "support/TextFile.h"
#include "ui/CheckBox.h"

using namespace qx;

namespace {

struct PageHost : SetupFormHost, SettingsBridgeHost, NotesPageHost {
  TNotes* notes = nullptr;
  void OpenLink(TSetupLink) override {}
  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override {
    if (!notes || !notes->Window()) return std::nullopt;
    return notes->Window()->Geometry();
  }
  void ResetStartPage(bool) override {}
  TNotes& Notes() override { return *notes; }
};

// Answers the page's dialogs from a script.
struct Dialogs : NotesPageDialogs {
  std::optional<int32_t> color;
  std::optional<TDialogFont> font;
  int fontMaxSize = 0;
  std::optional<String> file;
  String startFolder = u"<not asked>";
  TNotesLocationChoice choice = TNotesLocationChoice::Cancel;
  int choicesAsked = 0;
  StringList messages;
  std::optional<int32_t> PickColor(HWND, int32_t) override { return color; }
  std::optional<TDialogFont> PickFont(HWND, const TDialogFont&, int maxSize) override {
    fontMaxSize = maxSize;
    return font;
  }
  std::optional<String> OpenNotesFile(HWND, const String& folder) override {
    startFolder = folder;
    return file;
  }
  TNotesLocationChoice AskLocationChoice(HWND) override {
    ++choicesAsked;
    return choice;
  }
  void ShowMessage(HWND, const String& text) override { messages.push_back(text); }
};

class NotesPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Settings;
    Settings = TSettings{};
    notesHost.dataFolder = dir.str();
    host.notes = &notes;
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    SetSettings(Settings, controls, host);
    page.Wire();
  }
  void TearDown() override { Settings = saved; }
  void Click(const char16_t* name) {
    if (auto* b = form.ControlAs<TButton>(name)) b->Click();
    else if (auto* l = form.ControlAs<TLabel>(name); l && l->OnClick) l->OnClick();
    else FAIL() << ToUtf8(name);
  }
  // A box clicked by the user: its state flips, then its handler runs.
  void ClickBox(const char16_t* name) {
    auto* box = form.ControlAs<TCheckBox>(name);
    ASSERT_TRUE(box && box->OnClick);
    box->SetChecked(!box->Checked());
    box->OnClick();
  }
  qxtest::FakeWindow& Window() {
    notes.OpenNotes(u"");
    return *notesHost.window;
  }
  String NotesText(const String& file) { return ReadNotesFile(file).value_or(u"<missing>"); }

  TSettings saved;
  qxtest::TempDir dir;
  qxtest::FakeHost notesHost;
  TNotes notes{Settings, notesHost};
  PageHost host;
  Dialogs dialogs;
  TSetupForm form{host};
  TSetupControls controls{form};
  TNotesPage page{form, controls, host, host, dialogs};
};

// Colours, font and ClearType reach the settings and the open notes window
// at once; a cancelled picker changes neither.
TEST_F(NotesPageTest, DesignChoicesArePreviewedOnTheNotesWindow) {
  qxtest::FakeWindow& w = Window();
  w.design.reset();
  Click(u"NotesTextColorButton");  // cancelled
  EXPECT_FALSE(w.design);
  EXPECT_EQ(Settings.notestextcolor, 15855875);

  dialogs.color = 0x112233;
  Click(u"NotesTextColorButton");
  ASSERT_TRUE(w.design);
  EXPECT_EQ(Settings.notestextcolor, 0x112233);
  EXPECT_EQ(w.design->textColor, 0x112233);
  dialogs.color = 0x445566;
  Click(u"NotesTextBackgroundColorButton");
  EXPECT_EQ(Settings.notestextbackcolor, 0x445566);
  EXPECT_EQ(w.design->backColor, 0x445566);

  dialogs.font = TDialogFont{u"Courier New", 14, false, 0};
  Click(u"NotesFontButton");
  EXPECT_EQ(dialogs.fontMaxSize, 20);
  EXPECT_EQ(Settings.notesfontname, u"Courier New");
  EXPECT_EQ(w.design->fontName, u"Courier New");
  EXPECT_EQ(w.design->fontSize, 14);

  ClickBox(u"NotesClearTypeCheckBox");
  EXPECT_TRUE(Settings.notescleartype);
  EXPECT_TRUE(w.design->clearType);
}

// "Reset window position" puts the window at the launcher's place and makes
// the remembered geometry "x"; "not remembered" stays so.
TEST_F(NotesPageTest, ResetPositionAndMonitorBox) {
  Settings.notessizepos = u"700,500,1,2";
  qxtest::FakeWindow& w = Window();
  EXPECT_EQ(w.geometry, (TNotesGeometry{700, 500, 1, 2}));
  Click(u"Button20");
  EXPECT_EQ(w.geometry, (TNotesGeometry{700, 500, 100, 200}));
  EXPECT_EQ(Settings.notessizepos, u"x");
  Settings.notessizepos.clear();
  Click(u"Button20");
  EXPECT_EQ(Settings.notessizepos, u"");

  EXPECT_FALSE(w.monitoring);
  ClickBox(u"NotesMonitorCheckBox");
  EXPECT_TRUE(Settings.notesmonitor);
  EXPECT_EQ(w.monitoring, dir.str());
  ClickBox(u"NotesMonitorCheckBox");
  EXPECT_FALSE(Settings.notesmonitor);
  EXPECT_FALSE(w.monitoring);
}

// "Change" moves the notes to the chosen file; the page then shows the file,
// and closing the dialog keeps it as the location.
TEST_F(NotesPageTest, ChangeMovesTheNotesAndTheDialogKeepsTheNewPlace) {
  ASSERT_TRUE(WriteNotesFile(dir.file(u"notes.txt"), u"current"));
  ASSERT_TRUE(WriteNotesFile(dir.file(u"other.txt"), u"former"));
  qxtest::FakeWindow& w = Window();
  EXPECT_EQ(w.memo, u"current");

  Click(u"NotesChangeButton");  // no file chosen
  EXPECT_EQ(dialogs.choicesAsked, 0);
  dialogs.file = dir.file(u"other.txt");
  Click(u"NotesChangeButton");  // Cancel
  EXPECT_EQ(dialogs.startFolder, u"");  // default location: the system's folder
  EXPECT_EQ(dialogs.choicesAsked, 1);
  EXPECT_TRUE(Settings.noteslocation.empty());
  EXPECT_EQ(NotesText(dir.file(u"other.txt")), u"former\r\n");

  dialogs.choice = TNotesLocationChoice::Merge;
  Click(u"NotesChangeButton");
  EXPECT_EQ(Settings.noteslocation, dir.file(u"other.txt"));
  EXPECT_EQ(NotesText(dir.file(u"other.txt")), u"current\r\nformer\r\n");
  EXPECT_EQ(w.memo, u"current\r\nformer");
  EXPECT_FALSE(controls.Checked(u"NotesDefaultLocationCheckBox"));
  EXPECT_EQ(controls.Text(u"NotesLocationEdit"), dir.file(u"other.txt"));
  EXPECT_TRUE(dialogs.messages.empty());

  GrabSettings(controls, Settings, host);
  EXPECT_EQ(Settings.noteslocation, dir.file(u"other.txt"));
  EXPECT_EQ(Settings.notessizepos, u"585,418,100,200");  // remembered from the window

  // The next "Change" starts in the custom file's folder.
  dialogs.file.reset();
  Click(u"NotesChangeButton");
  EXPECT_EQ(dialogs.startFolder, dir.str());
}

// A file that cannot be written leaves the location as it was and says so.
TEST_F(NotesPageTest, ChangeToAPlaceThatCannotBeWrittenIsTold) {
  Window().memo = u"keep me";
  dialogs.file = dir.file(u"no such folder\\notes.txt");
  dialogs.choice = TNotesLocationChoice::Overwrite;
  Click(u"NotesChangeButton");
  EXPECT_TRUE(Settings.noteslocation.empty());
  EXPECT_TRUE(controls.Checked(u"NotesDefaultLocationCheckBox"));
  EXPECT_EQ(controls.Text(u"NotesLocationEdit"), u"");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find(dir.file(u"no such folder\\notes.txt")), String::npos);
  EXPECT_EQ(NotesText(dir.file(u"notes.txt")), u"keep me\r\n");  // saved before the attempt
}

// Back to the default location: the custom notes are copied into the data
// folder's "notes.txt" and the location box is emptied.
TEST_F(NotesPageTest, DefaultLocationBoxBringsTheNotesHome) {
  const String custom = dir.file(u"custom.txt");
  ASSERT_TRUE(WriteNotesFile(custom, u"from custom"));
  Settings.noteslocation = custom;
  SetSettings(Settings, controls, host);
  EXPECT_FALSE(controls.Checked(u"NotesDefaultLocationCheckBox"));
  Window().memo = u"edited";

  ClickBox(u"NotesDefaultLocationCheckBox");
  EXPECT_TRUE(Settings.noteslocation.empty());
  EXPECT_EQ(controls.Text(u"NotesLocationEdit"), u"");
  EXPECT_EQ(NotesText(dir.file(u"notes.txt")), u"edited\r\n");
  GrabSettings(controls, Settings, host);
  EXPECT_TRUE(Settings.noteslocation.empty());
}

}  // namespace
