/*
 * Drives the real notes window through TNotes, with a temporary folder as its data folder, so that
 * window messages, the notes file and the settings can be checked together. OpenNotes leads to
 * WinHost's CreateNotesWindow, which gives the new TNotesForm to the caller and keeps a raw
 * pointer to it. The tests reach the edit controls through that pointer, which is null until the
 * notes are first opened, so OpenNotes has to come before any use of the form.
 */
#include "settings/win/NotesForm.h"

#include <gtest/gtest.h>

#include "common/WinTest.h"

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

using qxtest::PumpUntil;

void Pump() {
  qxtest::PumpFor(200);
}

String Text(HWND h) {
  wchar_t buf[256] = {};
  ::GetWindowTextW(h, buf, 256);
  return FromW(buf);
}

struct WinHost : NotesHostPort {
  String dataFolder;
  TNotesForm* form = nullptr;
  StringList inputTexts;
  std::unique_ptr<NotesWindowPort> CreateNotesWindow(TNotes& notes) override {
    auto f = std::make_unique<TNotesForm>(notes, nullptr);
    // Taken before the unique_ptr is returned; from then on the form belongs to the caller and
    // this pointer only observes it.
    form = f.get();
    return f;
  }
  String DataFolder() override { return dataFolder; }
  String ExpandPathVariables(const String& t) override { return t; }
  void ShowInInput(const String& t) override { inputTexts.push_back(t); }
  bool ConfirmYesNo(const String&) override { return true; }
  int LauncherTop() override { return 50; }
  int LauncherLeft() override { return 60; }
  int ScreenWidth() override { return 1280; }
  int ScreenHeight() override { return 1024; }
};

class NotesFormTest : public ::testing::Test {
 protected:
  void SetUp() override { host.dataFolder = dir.str(); }
  qxtest::TempDir dir;
  TSettings settings;
  WinHost host;
  // Declared last because it is built from settings and host; members are destroyed in reverse
  // order, so both outlive it.
  TNotes notes{settings, host};
};

TEST_F(NotesFormTest, AddedNoteCreatesTheWindowHiddenUnderItsClassName) {
  // A non-empty text is added to the notes without showing the window; an empty one, as in the
  // next test, shows it.
  notes.OpenNotes(u"first note");
  ASSERT_TRUE(host.form);
  HWND h = host.form->Handle();
  EXPECT_FALSE(::IsWindowVisible(h));
  EXPECT_EQ(::FindWindowW(kNotesFormClass, L"Notes (Quorelix)"), h);
  EXPECT_EQ(ReadNotesFile(dir.file(u"notes.txt")), String(u"first note\r\n"));
  EXPECT_EQ(host.inputTexts, StringList{u"Notes updated"});
  EXPECT_EQ(host.form->Geometry().top, 50);
  EXPECT_EQ(host.form->Geometry().left, 60);
  RECT rc;
  ::GetClientRect(h, &rc);
  EXPECT_EQ(rc.right, ScaleDpi(585));
  EXPECT_EQ(rc.bottom, ScaleDpi(418));
}

TEST_F(NotesFormTest, MemoHoldsLongTextAndTheBarWorks) {
  notes.OpenNotes(u"");
  TNotesForm& f = *host.form;
  EXPECT_TRUE(::IsWindowVisible(f.Handle()));
  String big;
  // The lines make 53,890 characters, so "needle" starts at offset 53,890 and the whole text has
  // 53,896.
  for (int i = 0; i < 5000; ++i) big += u"line " + IntToStr(i) + u"\r\n";
  big += u"needle";
  f.SetMemoText(big);
  EXPECT_EQ(f.MemoText(), big);  // past the edit control's default limit

  ::SetWindowTextW(f.FindEdit(), L"NEEDLE");
  ::SendMessageW(f.FindEdit(), WM_CHAR, VK_RETURN, 0);  // Enter in the find box
  EXPECT_EQ(Text(f.FindResultLabel()), String(kFindNoMore));
  DWORD s = 0, e = 0;
  ::SendMessageW(f.Memo(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  // The search ignores case, and the caret lands in front of the match with nothing selected.
  EXPECT_EQ(s, big.size() - 6);
  EXPECT_EQ(e, s);

  ::SetWindowTextW(f.FindEdit(), L"absent");
  ::SendMessageW(f.Memo(), WM_KEYDOWN, VK_F3, 0);
  EXPECT_EQ(Text(f.FindResultLabel()), String(kFindNotFound));

  // Stay on top follows the box and the setting.
  ::SendMessageW(f.StayOnTopCheckBox(), BM_CLICK, 0, 0);
  EXPECT_TRUE(settings.notesstayontop);
  EXPECT_TRUE(::GetWindowLongW(f.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  // Esc hides; closing saves and hides without destroying.
  ::SendMessageW(f.Memo(), WM_CHAR, VK_ESCAPE, 0);
  EXPECT_FALSE(::IsWindowVisible(f.Handle()));
  // Hiding keeps the form, so f is still valid when the notes are shown again.
  notes.OpenNotes(u"");
  f.SetMemoText(u"typed");
  ::SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(f.Handle()));
  EXPECT_FALSE(::IsWindowVisible(f.Handle()));
  EXPECT_EQ(ReadNotesFile(dir.file(u"notes.txt")), String(u"typed\r\n"));
}

TEST_F(NotesFormTest, ExternalWriteReloadsAndOwnSaveDoesNot) {
  settings.notesmonitor = true;
  ASSERT_TRUE(WriteFileBytes(dir.file(u"notes.txt"), "start\r\n"));
  notes.OpenNotes(u"");
  TNotesForm& f = *host.form;
  ASSERT_TRUE(f.FolderMon() && f.FolderMon()->IsActive());
  Pump();

  f.SetMemoText(u"mine");
  notes.SaveNotes();
  // No change is expected, so there is no condition to poll for; a fixed wait gives a notification
  // time to arrive.
  Pump();
  EXPECT_EQ(f.MemoText(), u"mine");

  // Written around TNotes, so it counts as a foreign change; the memo shows it without the final
  // line break.
  ASSERT_TRUE(WriteFileBytes(dir.file(u"notes.txt"), "from another program\r\n"));
  EXPECT_TRUE(PumpUntil([&] { return f.MemoText() == u"from another program"; }));
}

}  // namespace
