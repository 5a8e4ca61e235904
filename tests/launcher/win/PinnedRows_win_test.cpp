// Files dropped on a real edit window: the drop message as the shell posts
// it, real shortcuts read through the shell, and what the user is told.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "launcher/win/PinnedRows_win.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Com.h"
#include "ui/WinText.h"

using namespace qx;
using qxtest::TempDir;

namespace {

// The memory block a shell drop hands over: the header, then the wide paths,
// each ended by a zero, and one more zero at the end.
HGLOBAL MakeDrop(const std::vector<String>& paths) {
  size_t chars = 1;
  for (const String& p : paths) chars += p.size() + 1;
  HGLOBAL mem = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(::GlobalLock(mem));
  header->pFiles = sizeof(DROPFILES);
  header->pt = {5, 5};
  header->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
  for (const String& p : paths) {
    std::memcpy(out, p.data(), p.size() * sizeof(wchar_t));
    out += p.size() + 1;
  }
  ::GlobalUnlock(mem);
  return mem;
}

bool MakeShortcut(const String& link, const String& target, const String& workdir, const String& args) {
  ComPtr<IShellLinkW> sl;
  ComPtr<IPersistFile> file;
  return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      sl.put_void())) &&
         SUCCEEDED(sl->SetPath(W(target))) && SUCCEEDED(sl->SetWorkingDirectory(W(workdir))) &&
         SUCCEEDED(sl->SetArguments(W(args))) && SUCCEEDED(sl->QueryInterface(IID_IPersistFile, file.put_void())) &&
         SUCCEEDED(file->Save(W(link), TRUE));
}

void WriteFile(const String& path, const char* text) {
  std::ofstream(std::filesystem::path(std::wstring(path.begin(), path.end())), std::ios::binary) << text;
}

class DroppedFilesWin : public testing::Test {
 protected:
  void SetUp() override {
    com_.emplace(COINIT_APARTMENTTHREADED);
    edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 24, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit_, nullptr);
    drops_.AcceptDropsOn(edit_);
    ASSERT_EQ(drops_.Target().DestinationControl(), edit_);
  }
  void TearDown() override {
    ::DestroyWindow(edit_);
    com_.reset();
  }

  // Posts the drop as the shell does and waits for what the user is told.
  std::vector<std::string> Drop(const std::vector<String>& paths, HWND on = nullptr) {
    told_.clear();
    EXPECT_TRUE(::PostMessageW(on ? on : edit_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0));
    qxtest::PumpUntil([&] { return !told_.empty(); }, 3000);
    // Anything said twice would arrive within the same handling.
    qxtest::PumpFor(100);
    return told_;
  }

  std::optional<ComApartment> com_;
  TempDir dir_;
  std::vector<std::string> told_;
  // What the user is told and the keywords handed to the editor, in order.
  TWinDroppedFiles drops_{[this](const String& text) { told_.push_back(ToUtf8(text)); },
                          [this](std::unique_ptr<TExeWord> w) {
                            told_.push_back(ToUtf8(u"editor: " + w->keywords + u" | " + w->command + u" | " +
                                                   w->path + u" | " + w->parameters + u" | " + w->comment));
                          }};
  HWND edit_ = nullptr;
};

// The keyword the editor is opened on.
std::string Opened(const String& keyword, const String& command, const String& comment, const String& path = u"",
                   const String& parameters = u"") {
  return ToUtf8(u"editor: " + keyword + u" | " + command + u" | " + path + u" | " + parameters + u" | " + comment);
}

}  // namespace

TEST_F(DroppedFilesWin, FilesFoldersAndExchangeFilesBecomeKeywordsNamedAfterThem) {
  const String file = dir_.file(u"My Notes.txt");
  const String second = dir_.file(u"other.txt");
  const String folder = dir_.file(u"Work Files");
  const String exchange = dir_.file(u"Set.QKW");
  WriteFile(file, "x");
  WriteFile(second, "x");
  WriteFile(exchange, "[W]\r\nkeywords=a\r\n");
  std::filesystem::create_directory(std::filesystem::path(std::wstring(folder.begin(), folder.end())));

  struct Case {
    const char* what;
    std::vector<String> dropped;
    String keyword, command, comment;
  } cases[] = {
      {"a file", {file}, u"mynotes", file, u"My Notes"},
      // Only the first of several dropped files is taken.
      {"two files", {file, second}, u"mynotes", file, u"My Notes"},
      {"a folder", {folder}, u"workfiles", folder, u"Work Files"},
      // Only the settings dialog imports an exchange file; the input line makes a keyword of it.
      {"an exchange file", {exchange}, u"set", exchange, u"Set"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drop(c.dropped), std::vector<std::string>{Opened(c.keyword, c.command, c.comment)}) << c.what;
  }
}

TEST_F(DroppedFilesWin, TheAlphaWindowIsASecondTargetUntilItGoes) {
  const String file = dir_.file(u"Report.txt");
  WriteFile(file, "x");
  HWND alpha = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 24, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(alpha, nullptr);
  drops_.AcceptAlphaDropsOn(alpha);
  EXPECT_TRUE(drops_.AlphaDropsAccepted());
  EXPECT_EQ(Drop({file}, alpha), std::vector<std::string>{Opened(u"report", file, u"Report")});
  // The line stays a target beside it.
  EXPECT_EQ(Drop({file}), std::vector<std::string>{Opened(u"report", file, u"Report")});
  drops_.AcceptAlphaDropsOn(nullptr);
  EXPECT_FALSE(drops_.AlphaDropsAccepted());
  EXPECT_EQ(::GetWindowLongPtrW(alpha, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  ::DestroyWindow(alpha);
}

TEST_F(DroppedFilesWin, ShortcutIsResolvedToItsTargetFolderAndArguments) {
  const String target = dir_.file(u"tool.exe");
  WriteFile(target, "MZ");
  const String link = dir_.file(u"My Tool.lnk");
  ASSERT_TRUE(MakeShortcut(link, target, dir_.file(u"work"), u"--fast \"a b\""));

  const auto read = drops_.ReadShortcut(link);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(ToUtf8(read->target), ToUtf8(target));
  EXPECT_EQ(ToUtf8(read->workdir), ToUtf8(dir_.file(u"work")));
  EXPECT_EQ(ToUtf8(read->arguments), "--fast \"a b\"");

  EXPECT_EQ(Drop({link}), std::vector<std::string>{Opened(u"mytool", target, u"My Tool", dir_.file(u"work"),
                                                          u"--fast \"a b\"")});
}

TEST_F(DroppedFilesWin, UnreadableShortcutIsReportedOnce) {
  const String link = dir_.file(u"broken.lnk");
  WriteFile(link, "not a shortcut");
  EXPECT_EQ(Drop({link}), std::vector<std::string>{ToUtf8(u"The shortcut \"" + link + u"\" could not be read.")});
}

TEST_F(DroppedFilesWin, HandedOverFileIsReadLikeADroppedOne) {
  const String file = dir_.file(u"Report.pdf");
  WriteFile(file, "%PDF");
  told_.clear();
  drops_.Receive(file);
  EXPECT_EQ(told_, std::vector<std::string>{Opened(u"report", file, u"Report")});
}
