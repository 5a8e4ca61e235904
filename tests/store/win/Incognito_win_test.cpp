/*
 * Checks that clearing a browser data folder copes with a file that stays locked: the first clear
 * runs out of attempts and leaves the work pending, and a second one, after the handle is closed,
 * removes the folder. WaitForClear stands between each start and its checks, since the clear may
 * still be running when ClearIncognitoFolder returns.
 */
#include "store/win/Incognito_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// The real file access with instant retries.
class InstantPort : public TWin32IncognitoFolderPort {
 public:
  int sleeps = 0;
  // Counts instead of pausing, so the retries pass at once and their number can be checked.
  void Sleep(int) override { ++sleeps; }
};

}  // namespace

TEST(IncognitoWin, ClearingWaitsForAFileHeldOpen) {
  qxtest::TempDir temp;
  const String folder = temp.file(u"incognito");
  ASSERT_TRUE(ForceDirectories(folder + u"\\EBWebView\\Default"));
  ASSERT_TRUE(WriteFileBytes(folder + u"\\EBWebView\\Default\\Cookies", "data"));
  ASSERT_TRUE(WriteFileBytes(folder + u"\\top.txt", "x"));
  ::SetFileAttributesW(W(folder + u"\\top.txt"), FILE_ATTRIBUTE_READONLY);

  // Held open without delete sharing, as the browser does while it runs.
  HANDLE held = ::CreateFileW(W(folder + u"\\EBWebView\\Default\\Cookies"), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  auto port = std::make_shared<InstantPort>();
  TIncognitoFolder clearer(folder, port);
  clearer.IncognitoDataPending = true;
  ASSERT_TRUE(clearer.ClearIncognitoFolder(false, false));
  clearer.WaitForClear();
  // The whole allowance of attempts was used before the clear gave up.
  EXPECT_EQ(port->sleeps, TIncognitoFolder::kAttempts);
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_TRUE(FileExists(folder + u"\\EBWebView\\Default\\Cookies"));
  EXPECT_TRUE(clearer.IncognitoDataPending.load());  // the next executed line tries again
  EXPECT_FALSE(clearer.IncognitoClearRunning.load());

  ::CloseHandle(held);
  ASSERT_TRUE(clearer.ClearIncognitoFolder(false, false));
  clearer.WaitForClear();
  EXPECT_FALSE(DirectoryExists(folder));
  EXPECT_FALSE(clearer.IncognitoDataPending.load());
}
