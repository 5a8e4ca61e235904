// The small controls: each reports the user's action through its parent form
// to its own object, and shows the state it is given.
#include "ControlHost.h"

#include <commctrl.h>

#include "common/WinControls.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/ListBox.h"
#include "ui/WinText.h"

using namespace qx;
using namespace qx::test;

namespace {
using Controls = ControlTest;
}

TEST_F(Controls, BaseCreatesAVisibleChildWithTheParentsFontAndBinds) {
  TButton b;
  ASSERT_TRUE(b.Create(Parent(), 7, 10, 20, 80, 25));
  EXPECT_EQ(::GetParent(b.Handle()), Parent());
  EXPECT_EQ(b.Id(), 7);
  // The host window is never shown here, so this must be the control's own state and not whether
  // it can be seen on the screen.
  EXPECT_TRUE(b.Visible());
  EXPECT_EQ(TControl::FromHandle(b.Handle()), &b);
  // The parent is a form, not a control, so there is no object to find.
  EXPECT_EQ(TControl::FromHandle(Parent()), nullptr);
  const RECT r = b.BoundsRect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 80);
  // The doubled ampersand is how a button shows a single one. The text must come back with both,
  // just as it was set.
  b.SetText(u"Zur\u00fcck && weiter");
  EXPECT_EQ(b.Text(), u"Zur\u00fcck && weiter");
  b.SetVisible(false);
  EXPECT_FALSE(b.Visible());
  b.SetEnabled(false);
  EXPECT_FALSE(b.Enabled());
  HFONT f = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  b.SetFont(f);
  EXPECT_EQ(b.Font(), f);
}

TEST_F(Controls, DestroyingTheParentFirstLeavesTheObjectEmpty) {
  TButton b;
  ASSERT_TRUE(b.Create(Parent(), 1, 0, 0, 50, 20));
  // Windows destroys the child along with its parent while the button object lives on, so the
  // object has to let go of its handle.
  host.DestroyHandle();
  EXPECT_FALSE(b.HandleAllocated());
  EXPECT_EQ(b.Text(), u"");  // no window: empty answers, no crash
}

TEST_F(Controls, ButtonClickReachesOnClick) {
  TButton b;
  ASSERT_TRUE(b.Create(Parent(), 1, 0, 0, 80, 25));
  int clicks = 0;
  b.OnClick = [&] { ++clicks; };
  Click(b.Handle(), 5, 5);
  EXPECT_EQ(clicks, 1);
  // A click made in code calls the handler just as the mouse does.
  b.Click();
  EXPECT_EQ(clicks, 2);
  // Other notifications of the button are no clicks.
  ::SendMessageW(Parent(), WM_COMMAND, MAKEWPARAM(1, BN_SETFOCUS), reinterpret_cast<LPARAM>(b.Handle()));
  // The message carried the button's own id and handle, so only the notification code could tell
  // it from a click.
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, CheckBoxTogglesOnClickAndSpaceButNotInCode) {
  TCheckBox c;
  ASSERT_TRUE(c.Create(Parent(), 2, 0, 0, 120, 20));
  std::vector<bool> seen;
  c.OnClick = [&] { seen.push_back(c.Checked()); };
  Click(c.Handle(), 5, 5);
  Key(c.Handle(), VK_SPACE);
  // The handler reads the new state, so the box has already changed when OnClick runs: on by the
  // click, off again by Space.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  c.SetChecked(true);
  EXPECT_TRUE(c.Checked());
  // Still two entries: setting the state in code does not call OnClick.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Controls, LabelReportsClicks) {
  TLabel l;
  ASSERT_TRUE(l.Create(Parent(), 3, 0, 0, 120, 20));
  l.SetText(u"more info");
  int clicks = 0;
  l.OnClick = [&] { ++clicks; };
  Click(l.Handle(), 3, 3);
  EXPECT_EQ(clicks, 1);
  TGroupBox g;
  ASSERT_TRUE(g.Create(Parent(), 0, 0, 30, 200, 100));
  g.SetText(u"Group");
  EXPECT_EQ(g.Text(), u"Group");
}

TEST_F(Controls, EditReportsTypingAndKeepsItsLimit) {
  TEdit e;
  ASSERT_TRUE(e.Create(Parent(), 4, 0, 0, 100, 22));
  int changes = 0;
  e.OnChange = [&] { ++changes; };
  e.SetMaxLength(3);
  EXPECT_EQ(::SendMessageW(e.Handle(), EM_GETLIMITTEXT, 0, 0), 3);
  for (wchar_t ch : {L'1', L'2', L'3', L'4'}) Type(e.Handle(), ch);
  // The fourth character is over the limit of 3 and is dropped.
  EXPECT_EQ(e.Text(), u"123");
  // Only a lower bound, so that extra change reports do not fail the test.
  EXPECT_GE(changes, 3);
  // The second argument is a length, not an end position: one character from index 1, the "2", is
  // selected.
  e.SetSel(1, 1);
  EXPECT_EQ(qxtest::SelStart(e.Handle()), 1);
  EXPECT_EQ(qxtest::SelLength(e.Handle()), 1);
  e.SetReadOnly(true);
  EXPECT_TRUE(::GetWindowLongW(e.Handle(), GWL_STYLE) & ES_READONLY);
  // With a character selected, a typed one would replace it if the edit were not read-only.
  Type(e.Handle(), L'9');
  EXPECT_EQ(e.Text(), u"123");
}

TEST_F(Controls, MemoKeepsLineBreaksAndLongText) {
  TEdit m(true);
  ASSERT_TRUE(m.Create(Parent(), 5, 0, 0, 200, 100));
  EXPECT_TRUE(m.MultiLine());
  const String line(100, u'x');
  String text;
  // 400 lines of 100 characters and a line break of 2 make 40,800 characters.
  for (int i = 0; i < 400; ++i) text += line + u"\r\n";  // beyond the system's 30000
  m.SetText(text);
  EXPECT_EQ(m.Text(), text);
  // The system's limit holds for typing but not for text set by a program, so only this step shows
  // that it was raised.
  Type(m.Handle(), L'z');  // typing goes on past the old limit
  EXPECT_EQ(m.Text().size(), text.size() + 1);
}

TEST_F(Controls, ComboBoxListAndEditableStyles) {
  TComboBox list;
  // For a combo box the height includes the list that drops down, hence 200 for a control of one
  // line.
  ASSERT_TRUE(list.Create(Parent(), 6, 0, 0, 150, 200));
  list.SetItems({u"None", u"Cool Slate", u"Warm Minimalism"});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(2), u"Warm Minimalism");  // not sorted
  EXPECT_EQ(list.ItemIndex(), -1);
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  list.SetItemIndex(1);
  // Choosing an entry in code is silent; only the user's key press below reports a change.
  EXPECT_EQ(changes, 0);
  Key(list.Handle(), VK_DOWN);  // the user moves to the next entry
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_EQ(list.Text(), u"Warm Minimalism");
  EXPECT_EQ(changes, 1);

  TComboBox edit(TComboBox::TStyle::DropDown);
  ASSERT_TRUE(edit.Create(Parent(), 7, 0, 30, 150, 200));
  edit.SetItems({u"a", u"b"});
  int editChanges = 0;
  edit.OnChange = [&] { ++editChanges; };
  // Typing goes to this inner window, while the change is reported by the combo box object.
  HWND inner = ::GetWindow(edit.Handle(), GW_CHILD);  // the combo's own edit
  ASSERT_NE(inner, nullptr);
  Type(inner, L'z');
  EXPECT_EQ(edit.Text(), u"z");
  // The typed text is no entry of the list, so nothing is selected, and the list itself does not
  // grow.
  EXPECT_EQ(edit.ItemIndex(), -1);
  EXPECT_EQ(editChanges, 1);
  EXPECT_EQ(edit.Items(), (StringList{u"a", u"b"}));
}

TEST_F(Controls, ListBoxClicksAndKeysSelect) {
  TListBox l;
  ASSERT_TRUE(l.Create(Parent(), 10, 0, 0, 150, 120));
  l.SetItems({u"first", u"second", u"third"});
  std::vector<int> seen;
  l.OnClick = [&] { seen.push_back(l.ItemIndex()); };
  RECT r{};
  ::SendMessageW(l.Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  Click(l.Handle(), r.left + 5, r.top + 2);
  Key(l.Handle(), VK_DOWN);
  // The arrow key reports through OnClick as well: the mouse picks row 1, then Down moves on to
  // row 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(l.Insert(0, u"zero"), 0);
  // After the insertion index 3 is "third", which was at 2 before.
  l.Delete(3);
  EXPECT_EQ(l.Items(), (StringList{u"zero", u"first", u"second"}));
}
