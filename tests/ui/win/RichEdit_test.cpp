// The rich edit: texts and line breaks, coloured spans, change
// notifications, plain pasting, undo suspension.
#include "ControlHost.h"
#include "common/WinControls.h"
#include "common/WinTest.h"
#include "ui/RichEdit.h"
#include "ui/WinText.h"

using namespace qx;
using namespace qx::test;

namespace {

constexpr COLORREF kViolet = RGB(148, 0, 211);

class RichEditTest : public ControlTest {
 protected:
  // The library has to be loaded before Create, because loading it registers the rich edit window
  // class.
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(TRichEdit::LoadLibraryOnce());
    ASSERT_TRUE(edit.Create(Parent(), 60, 0, 0, 300, 120));
  }
  // Sets one key in the thread's keyboard state, where 0x80 marks a key as down. A key message
  // does not say that Ctrl or Shift is held, so this supplies it. Each press needs a matching
  // release, or later keys are taken as combinations.
  static void SetKeyDown(int vk, bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  TRichEdit edit;
};

}  // namespace

TEST_F(RichEditTest, TextKeepsLineBreaksAndSelectionIsReplaced) {
  edit.SetText(u"ab\r\ncd\u00e9\r\nf");
  EXPECT_EQ(edit.Text(), u"ab\r\ncd\u00e9\r\nf");
  EXPECT_EQ(edit.TextLength(), 8);  // a line break counts once
  // SetSel takes a start and a length. Each break counts as one position, so "ab" and its break
  // fill 0 to 2 and the second line starts at 3.
  edit.SetSel(3, 3);
  EXPECT_EQ(edit.SelStart(), 3);
  EXPECT_EQ(edit.SelLength(), 3);
  EXPECT_EQ(qxtest::RichSelText(edit.Handle()), u"cd\u00e9");
  edit.ReplaceSel(u"XY");
  EXPECT_EQ(edit.Text(), u"ab\r\nXY\r\nf");
}

TEST_F(RichEditTest, ColouringASpanLeavesTheRestAndTheSelection) {
  edit.SetText(u"run $P$ || next");
  edit.SetSel(2, 1);
  // In this text "$P$" fills positions 4 to 6 and "||" positions 8 and 9. Position 7, the space
  // between them, must keep the plain colour.
  edit.SetRangeColor(4, 3, kViolet);
  edit.SetRangeColor(8, 2, RGB(50, 205, 50));
  const COLORREF plain = qxtest::RichColorAt(edit.Handle(), 0);
  EXPECT_NE(plain, kViolet);
  for (int i = 4; i < 7; ++i) EXPECT_EQ(qxtest::RichColorAt(edit.Handle(), i), kViolet) << i;
  EXPECT_EQ(qxtest::RichColorAt(edit.Handle(), 7), plain);
  EXPECT_EQ(qxtest::RichColorAt(edit.Handle(), 9), RGB(50, 205, 50));
  EXPECT_EQ(edit.SelStart(), 2);
  EXPECT_EQ(edit.SelLength(), 1);
  edit.SetRangeColor(-1, 3, kViolet);  // ignored
  // An empty span changes nothing; in particular it must not colour the character at 0.
  edit.SetRangeColor(0, 0, kViolet);
  EXPECT_EQ(qxtest::RichColorAt(edit.Handle(), 0), plain);
}

TEST_F(RichEditTest, EventMaskDecidesWhichChangesAreReported) {
  EXPECT_EQ(::SendMessageW(edit.Handle(), EM_GETEVENTMASK, 0, 0) & ENM_CHANGE, ENM_CHANGE);
  int changes = 0, moves = 0;
  edit.OnChange = [&] { ++changes; };
  edit.OnSelectionChange = [&] { ++moves; };
  Type(edit.Handle(), L'a');
  EXPECT_EQ(changes, 1);
  // Selection moves are not in the mask at first, so typing reports only the change, although the
  // caret moves too.
  EXPECT_EQ(moves, 0);
  ::SendMessageW(edit.Handle(), EM_SETEVENTMASK, 0, ENM_SELCHANGE);
  Type(edit.Handle(), L'b');
  // The new mask replaced the old one as a whole, so changes are no longer reported and the count
  // stays at 1.
  EXPECT_EQ(changes, 1);
  EXPECT_GE(moves, 1);
  EXPECT_EQ(edit.Text(), u"ab");
}

TEST_F(RichEditTest, KeyHandlersSwallowWhatTheyAnswer) {
  // Returning true swallows the character; the letters return false and reach the edit.
  edit.OnKeyPress = [](wchar_t ch) { return ch == L'\r'; };  // Enter typed is dropped
  Type(edit.Handle(), L'a');
  Type(edit.Handle(), L'\r');
  Type(edit.Handle(), L'b');
  EXPECT_EQ(edit.Text(), u"ab");
}

TEST_F(RichEditTest, PlainPasteTakesTheClipboardText) {
  ASSERT_TRUE(qxtest::PutClipboardText(u"one\r\ntwo"));
  edit.SetText(u"[]");
  edit.SetSel(1, 0);
  edit.SetPlainPaste(true);
  SetKeyDown(VK_CONTROL, true);
  Key(edit.Handle(), 'V');
  SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(edit.Text(), u"[one\r\ntwo]");
  // A handler decides what goes in (here: without line breaks).
  String got;
  // With OnPaste set, the edit inserts nothing itself; the text changes only through the handler's
  // ReplaceSel.
  edit.OnPaste = [&](const String& text) {
    got = text;
    String flat;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') flat += c;
    edit.ReplaceSel(flat);
  };
  edit.SetText(u"");
  ::SendMessageW(edit.Handle(), WM_PASTE, 0, 0);
  SetKeyDown(VK_SHIFT, true);
  Key(edit.Handle(), VK_INSERT);
  SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(got, u"one\r\ntwo");
  // WM_PASTE and Shift+Insert each went through the handler once, so the flattened text stands
  // there twice.
  EXPECT_EQ(edit.Text(), u"onetwoonetwo");
  EXPECT_TRUE(qxtest::CanUndo(edit.Handle()));  // pasting can be undone
}

TEST_F(RichEditTest, SuspendedUndoKeepsColouringOutOfTheHistory) {
  edit.SetText(u"x $P$");
  ::SendMessageW(edit.Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
  ASSERT_TRUE(edit.SuspendUndo());
  // Each suspension needs its own resume: after two calls, the first ResumeUndo leaves recording
  // off and the second turns it on.
  ASSERT_TRUE(edit.SuspendUndo());  // nested
  edit.SetRangeColor(2, 3, kViolet);
  edit.ResumeUndo();
  edit.SetRangeColor(0, 1, kViolet);  // still suspended
  edit.ResumeUndo();
  // The undo buffer was emptied after SetText, so anything to undo here could come only from the
  // colouring.
  EXPECT_FALSE(qxtest::CanUndo(edit.Handle()));
  EXPECT_EQ(qxtest::RichColorAt(edit.Handle(), 2), kViolet);
  // Recording is back: typing can be undone.
  edit.SetSel(5, 0);
  Type(edit.Handle(), L'!');
  EXPECT_TRUE(qxtest::CanUndo(edit.Handle()));
  // Only the typed "!" is taken back, which shows that the colouring left no step of its own.
  qxtest::Undo(edit.Handle());
  EXPECT_EQ(edit.Text(), u"x $P$");
}
