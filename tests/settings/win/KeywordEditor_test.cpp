#include "settings/win/KeywordEditor_win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/WinControls.h"
#include "common/WinTest.h"

#include "support/Text.h"

#include "settings/win/KeywordPage_win.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/ListView.h"
#include "ui/RichEdit.h"

using namespace qx;

namespace {

struct Host : SetupFormHost {
  void OpenLink(TSetupLink) override {}
};

struct NoHotkeys : HotkeyPort {
  void AddHotkey(TExeWord&) override {}
  void RemoveHotkey(TExeWord&) override {}
};

// Records what the panel asks of the program.
struct FakeEditorHost : KeywordEditorHost {
  std::vector<TExeWord> tested;
  std::vector<bool> testedElevated;
  bool acceptHotkeys = true;
  std::vector<std::pair<int, int>> hotkeysAsked;
  StringList hotkeysRemoved;
  StringList told;
  int writes = 0;

  void RunKeywordTest(const TExeWord& word, bool elevated) override {
    TExeWord copy;
    copy.Clone(word);
    tested.push_back(copy);
    testedElevated.push_back(elevated);
  }
  bool AddOrUpdateKeywordHotkey(int key, int modifiers, TExeWord&) override {
    hotkeysAsked.emplace_back(key, modifiers);
    return acceptHotkeys;
  }
  void RemoveKeywordHotkey(TExeWord& word) override { hotkeysRemoved.push_back(word.keywords); }
  UniqueIcon KeywordIcon(const String&) override { return {}; }
  String IndexedItemPath(const String&) override { return {}; }
  std::optional<DropPort::TShortcut> ReadShortcut(const String&) override { return std::nullopt; }
  void WriteSettingsNow() override { ++writes; }
  void Inform(const String& text) override { told.push_back(text); }
  std::optional<String> AskText(const String&, const String&, const String&) override { return std::nullopt; }
};

struct Kw {
  const char16_t* names;
  const char16_t* command = u"";
  bool disabled = false;
  int perm = -1;
};

class KeywordEditorPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    view = form.ControlAs<TListView>(u"KeyWordListView");
    ASSERT_NE(view, nullptr);
  }

  void Open(std::initializer_list<Kw> words, bool autoApply) {
    for (const Kw& k : words) {
      auto w = std::make_unique<TExeWord>();
      w->keywords = k.names;
      w->command = k.command;
      w->disabled = k.disabled;
      w->permissionlevel = k.perm;
      list.Add(std::move(w));
    }
    panel = std::make_unique<TKeywordEditorPanel>(form, list, editorHost, settings);
    page = std::make_unique<TKeywordPage>(form, list, hotkeys, *panel, settings);
    panel->Attach(page->Editor(), [this] { LayoutKeywordPage(form); });
    panel->SetPanelVisible(!settings.hidekeywordpanel);
    page->Open();
    form.ControlAs<TCheckBox>(u"AutoApplyBox")->SetChecked(autoApply);
  }
  void TearDown() override {
    page.reset();
    panel.reset();
  }

  TControl& C(StringView name) {
    TControl* c = form.Control(name);
    EXPECT_NE(c, nullptr) << ToUtf8(String(name));
    return *c;
  }
  // The user types into a field: its text changes, then the key is released.
  void Type(StringView field, const String& text) {
    C(field).SetText(text);
    ::SendMessageW(C(field).Handle(), WM_KEYUP, 'A', 0);
  }
  void Click(StringView button) { ::SendMessageW(C(button).Handle(), BM_CLICK, 0, 0); }
  // A click on a label, as the system reports it to the label's parent.
  void ClickLabel(StringView name) {
    HWND label = C(name).Handle();
    ::SendMessageW(::GetParent(label), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(label), STN_CLICKED),
                   reinterpret_cast<LPARAM>(label));
  }
  // The text colour the page gives a control when it paints.
  COLORREF TextColorOf(StringView name, UINT msg) {
    HWND h = C(name).Handle();
    HDC dc = ::GetDC(h);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SendMessageW(::GetParent(h), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    const COLORREF color = ::GetTextColor(dc);
    ::ReleaseDC(h, dc);
    return color;
  }
  void PressWithKeys(StringView field, WORD vk, std::initializer_list<int> held) {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    BYTE saved[256];
    std::copy(std::begin(state), std::end(state), saved);
    for (int k : held) state[k] = 0x80;
    ::SetKeyboardState(state);
    ::SendMessageW(C(field).Handle(), WM_KEYDOWN, vk, 0);
    ::SetKeyboardState(saved);
  }

  Host host;
  TSetupForm form{host};
  TKeywordList list;
  NoHotkeys hotkeys;
  FakeEditorHost editorHost;
  TSettings settings;
  std::unique_ptr<TKeywordEditorPanel> panel;
  std::unique_ptr<TKeywordPage> page;
  TListView* view = nullptr;
};

// Selecting a row loads every field and shows the panel; losing the selection
// disables it at once and hides it once the queued request runs.
TEST_F(KeywordEditorPanel, SelectionLoadsTheFieldsAndShowsThePanel) {
  Open({{u"mail", u"thunder.exe"}, {u"notes", u"notepad.exe", true, 2}}, true);
  TExeWord& notes = *list[1];
  notes.parameters = u"todo.txt";
  notes.path = u"c:\\work";
  notes.comment = u"my notes";
  notes.open = 2;
  notes.runas = true;
  notes.addtohistory = false;
  notes.group = u"office";
  notes.key = 'N';
  notes.keymod = 3;
  EXPECT_FALSE(C(u"KeyWordGroupBox").Visible());

  view->SetItemIndex(1);
  EXPECT_EQ(panel->EditedKeyword(), &notes);
  EXPECT_TRUE(C(u"KeyWordGroupBox").Visible());
  EXPECT_TRUE(C(u"KeywordsEdit").Enabled());
  EXPECT_EQ(C(u"KeywordsEdit").Text(), u"notes");
  EXPECT_EQ(C(u"CommandEdit").Text(), u"notepad.exe");
  EXPECT_EQ(C(u"ParametersEdit").Text(), u"todo.txt");
  EXPECT_EQ(C(u"PathEdit").Text(), u"c:\\work");
  EXPECT_EQ(C(u"CommentEdit").Text(), u"my notes");
  EXPECT_EQ(C(u"GroupsBox").Text(), u"office");
  EXPECT_EQ(form.ControlAs<TComboBox>(u"OpenAsCombo")->ItemIndex(), 2);
  EXPECT_TRUE(form.ControlAs<TCheckBox>(u"RunAsCheckBox")->Checked());
  EXPECT_FALSE(form.ControlAs<TCheckBox>(u"AddToHistoryBox")->Checked());
  EXPECT_FALSE(form.ControlAs<TCheckBox>(u"OnlyOneInstanceBox")->Checked());
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"ALT+CTRL+N");
  EXPECT_EQ(panel->curHotkey, 'N');
  EXPECT_EQ(panel->curHotkeyModifier, 3);
  EXPECT_TRUE(C(u"PermissionLabel").Visible());
  EXPECT_TRUE(C(u"KeywordDisabledLabel").Visible());
  // The list gave the panel its room.
  EXPECT_LE(C(u"KeyWordListView").BoundsRect().bottom, C(u"KeyWordGroupBox").BoundsRect().top);

  view->SetItemIndex(0);
  EXPECT_EQ(C(u"KeywordsEdit").Text(), u"mail");
  EXPECT_FALSE(C(u"PermissionLabel").Visible());
  EXPECT_FALSE(C(u"KeywordDisabledLabel").Visible());
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"None");
  qxtest::PumpFor(100);
  EXPECT_TRUE(C(u"KeyWordGroupBox").Visible()) << "a row is selected again";

  view->ClearSelection();
  EXPECT_FALSE(C(u"KeywordsEdit").Enabled());
  EXPECT_TRUE(qxtest::PumpUntil([&] { return !C(u"KeyWordGroupBox").Visible(); }, 2000));
  EXPECT_FALSE(C(u"KeywordsEdit").Visible());
}

// With "Auto apply" typing reaches the keyword and its row at once; without
// it only Apply stores, and Apply also ends a filter and writes the file.
TEST_F(KeywordEditorPanel, AutoApplyAndApply) {
  Open({{u"mail", u"thunder.exe"}, {u"notes", u"notepad.exe"}}, true);
  view->SetItemIndex(1);
  Type(u"CommandEdit", u"wordpad.exe");
  EXPECT_EQ(list[1]->command, u"wordpad.exe");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 1, 2), u"wordpad.exe");

  form.ControlAs<TCheckBox>(u"AutoApplyBox")->SetChecked(false);
  C(u"FilterEdit").SetText(u"note");
  ::SendMessageW(C(u"FilterEdit").Handle(), WM_KEYUP, 'E', 0);
  ASSERT_TRUE(page->Editor().FilterActive());
  ASSERT_EQ(view->Count(), 1);
  view->SetItemIndex(0);
  Type(u"CommandEdit", u"write.exe");
  Type(u"KeywordsEdit", u"memo");
  EXPECT_EQ(list[1]->command, u"wordpad.exe");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 2), u"wordpad.exe");
  EXPECT_EQ(editorHost.writes, 0);

  Click(u"ApplyButton");
  EXPECT_EQ(list[1]->command, u"write.exe");
  EXPECT_EQ(list[1]->keywords, u"memo");
  EXPECT_FALSE(page->Editor().FilterActive());
  EXPECT_EQ(C(u"FilterEdit").Text(), u"");
  EXPECT_EQ(view->Count(), 2);
  // The remembered row index is selected again.
  EXPECT_EQ(view->ItemIndex(), 0);
  EXPECT_EQ(editorHost.writes, 1);
}

TEST_F(KeywordEditorPanel, NameCheckOnEveryKeyRelease) {
  Open({{u"edited"}, {u"mail,post"}, {u"old", u"", true}}, false);
  view->SetItemIndex(0);
  const COLORREF red = RGB(255, 0, 0);
  const struct {
    const char16_t* typed;
    const char16_t* status;
    bool textRed;
  } cases[] = {
      {u"a b", u"(spaces not supported)", true},
      {u"Post", u"(duplicate detected)", false},
      {u"x,mail", u"(duplicate detected)", false},
      {u"old", u"", false},  // a disabled keyword's name is free
      {u"fresh", u"", false},
  };
  for (const auto& c : cases) {
    Type(u"KeywordsEdit", c.typed);
    EXPECT_EQ(C(u"KeywordStatusLabel").Text(), c.status);
    if (*c.status) {
      EXPECT_EQ(TextColorOf(u"KeywordStatusLabel", WM_CTLCOLORSTATIC), red);
    }
    EXPECT_EQ(TextColorOf(u"KeywordsEdit", WM_CTLCOLOREDIT) == red, c.textRed) << String(c.typed).size();
  }
  // Nothing was stored: "Auto apply" is off.
  EXPECT_EQ(list[0]->keywords, u"edited");
}

TEST_F(KeywordEditorPanel, PermissionLabelClickThenApplyDropsTheLevel) {
  Open({{u"web", u"", false, 3}}, false);
  view->SetItemIndex(0);
  ASSERT_TRUE(C(u"PermissionLabel").Visible());
  ClickLabel(u"PermissionLabel");
  EXPECT_FALSE(C(u"PermissionLabel").Visible());
  EXPECT_EQ(list[0]->permissionlevel, 3);
  Click(u"ApplyButton");
  EXPECT_EQ(list[0]->permissionlevel, -1);
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 7), u"");
}

// Test runs a keyword made of the fields as they stand; the list keeps its own.
TEST_F(KeywordEditorPanel, TestRunsTheFieldsNotTheList) {
  Open({{u"calc", u"calc.exe"}}, false);
  list[0]->group = u"tools";
  view->SetItemIndex(0);
  C(u"CommandEdit").SetText(u"notepad.exe");
  C(u"ParametersEdit").SetText(u"a.txt");
  form.ControlAs<TCheckBox>(u"OnlyOneInstanceBox")->SetChecked(true);
  Click(u"TestButton");
  ASSERT_EQ(editorHost.tested.size(), 1u);
  const TExeWord& run = editorHost.tested[0];
  EXPECT_EQ(run.keywords, u"calc");
  EXPECT_EQ(run.command, u"notepad.exe");
  EXPECT_EQ(run.parameters, u"a.txt");
  EXPECT_TRUE(run.onlyone);
  EXPECT_EQ(run.group, u"");  // not one of the fields a test carries
  EXPECT_FALSE(editorHost.testedElevated[0]);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->command, u"calc.exe");
}

// A key with modifiers held registers at once; a refused one is reported and
// cleared; the key never reaches the field as text.
TEST_F(KeywordEditorPanel, HotkeyCaptureRegistersOrReportsTheFailure) {
  Open({{u"calc", u"calc.exe"}}, true);
  view->SetItemIndex(0);
  PressWithKeys(u"KHotkeyEdit", 'K', {VK_CONTROL, VK_SHIFT});
  ASSERT_EQ(editorHost.hotkeysAsked.size(), 1u);
  EXPECT_EQ(editorHost.hotkeysAsked[0], std::make_pair(int('K'), 6));
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"CTRL+SHIFT+K");
  EXPECT_EQ(list[0]->key, 'K');
  EXPECT_EQ(list[0]->keymod, 6);
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 5), u"CTRL+SHIFT+K");

  // A modifier alone shows what is held and registers nothing.
  PressWithKeys(u"KHotkeyEdit", VK_MENU, {VK_MENU});
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"ALT+");
  EXPECT_EQ(editorHost.hotkeysAsked.size(), 1u);

  editorHost.acceptHotkeys = false;
  PressWithKeys(u"KHotkeyEdit", VK_F2, {VK_MENU});
  EXPECT_EQ(editorHost.told, StringList{u"Unable to assign ALT+F2 as hotkey."});
  EXPECT_EQ(editorHost.hotkeysRemoved, StringList{u"calc"});
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"None");
  EXPECT_EQ(list[0]->key, -1);

  // The clear label withdraws the hotkey too.
  ClickLabel(u"ClearHotkeyLabel");
  EXPECT_EQ(editorHost.hotkeysRemoved.size(), 2u);
}

// A file dropped on the list becomes a new keyword; on the panel it fills the
// edited keyword and names it only while it is still "new...".
TEST_F(KeywordEditorPanel, DroppedFilesFillTheEditor) {
  Open({{u"calc", u"calc.exe"}}, true);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx-editor-drop";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "My Report.txt";
  std::ofstream(file) << "x";
  const String path = String(file.u16string());

  panel->DropOnList(path);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1]->keywords, u"myreport");
  EXPECT_EQ(list[1]->command, path);
  EXPECT_EQ(list[1]->comment, u"My Report");
  EXPECT_EQ(panel->EditedKeyword(), list[1]);

  view->SetItemIndex(0);
  panel->DropOnPanel(path);
  EXPECT_EQ(list[0]->command, path);
  EXPECT_EQ(list[0]->keywords, u"calc");  // a named keyword keeps its name
  std::filesystem::remove_all(dir);
}

// A keyword handed to the dialog joins the list selected, its name focused.
TEST_F(KeywordEditorPanel, HandedOverKeywordIsAddedAndNamed) {
  Open({{u"calc", u"calc.exe"}}, true);
  auto word = std::make_unique<TExeWord>();
  word->keywords = u"new...";
  word->command = u"c:\\tool.exe";
  TExeWord* raw = word.get();
  form.Show();
  panel->TakeKeyword(std::move(word));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], raw);
  EXPECT_EQ(panel->EditedKeyword(), raw);
  EXPECT_EQ(C(u"CommandEdit").Text(), u"c:\\tool.exe");
  EXPECT_EQ(view->ItemIndex(), 1);
  EXPECT_TRUE(C(u"KeywordsEdit").Focused());
  EXPECT_TRUE(form.KeywordEditorHasSelection());
}

}  // namespace

namespace {

// "X" clears the selection; the panel then hides unless "hidekeywordpanel"
// is off, where it stays, disabled.
TEST_F(KeywordEditorPanel, CloseButtonClearsTheSelection) {
  settings.hidekeywordpanel = false;
  Open({{u"calc"}, {u"mail"}}, true);
  EXPECT_TRUE(C(u"KeyWordGroupBox").Visible());
  EXPECT_FALSE(C(u"KeywordsEdit").Enabled());
  view->SetItemIndex(1);
  EXPECT_TRUE(C(u"KeywordsEdit").Enabled());
  Click(u"ClosePanelButton");
  EXPECT_EQ(view->SelCount(), 0);
  qxtest::PumpFor(100);
  EXPECT_TRUE(C(u"KeyWordGroupBox").Visible());
  EXPECT_FALSE(C(u"KeywordsEdit").Enabled());
}

// Deleting the edited keyword leaves an empty editor that touches nothing.
TEST_F(KeywordEditorPanel, DeletingTheLastKeywordEmptiesTheEditor) {
  Open({{u"calc", u"calc.exe"}}, true);
  list[0]->key = 'C';
  list[0]->keymod = 2;
  view->SetItemIndex(0);
  page->Run(TKeywordCommand::Delete);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(panel->EditedKeyword(), nullptr);
  EXPECT_EQ(C(u"KeywordsEdit").Text(), u"");
  EXPECT_EQ(C(u"CommandEdit").Text(), u"");
  EXPECT_EQ(C(u"KHotkeyEdit").Text(), u"None");
  EXPECT_TRUE(form.ControlAs<TCheckBox>(u"AddToHistoryBox")->Checked());
  EXPECT_FALSE(C(u"KeywordsEdit").Enabled());
  ClickLabel(u"ClearHotkeyLabel");
  EXPECT_TRUE(editorHost.hotkeysRemoved.empty());
  EXPECT_TRUE(qxtest::PumpUntil([&] { return !C(u"KeyWordGroupBox").Visible(); }, 2000));
}

}  // namespace
