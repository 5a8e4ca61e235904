// The shell side of the Start-menu import on real folders and shortcut files.
#include "settings/win/StartMenuSystem.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/Com.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// Writes a shortcut file through the shell; the calling thread must have COM started. The steps
// are chained with &&, so a failed creation stops before link is used, and a failed step leaves
// the later ones undone.
bool MakeLink(const String& file, const String& target, const String& args, const String& workdir) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> pf;
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       link.put_void()));
  ok = ok && SUCCEEDED(link->SetPath(W(target))) && SUCCEEDED(link->SetArguments(W(args))) &&
       SUCCEEDED(link->SetWorkingDirectory(W(workdir))) &&
       SUCCEEDED(link->QueryInterface(IID_IPersistFile, pf.put_void())) &&
       SUCCEEDED(pf->Save(W(file), TRUE));
  return ok;
}

TEST(WinStartMenuPort, ScansFoldersAndReadsShortcuts) {
  // Declared first, the apartment is destroyed last, after port has gone.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  qxtest::TempDir dir;
  String root = dir.str();
  // The paths below add their own backslash, so one at the end of root would be doubled.
  if (!root.empty() && (root.back() == u'\\' || root.back() == u'/')) root.pop_back();
  ASSERT_TRUE(ForceDirectories(root + u"\\Programs\\Tool"));
  ASSERT_TRUE(WriteFileBytes(root + u"\\tool.exe", std::string("MZ")));
  ASSERT_TRUE(WriteFileBytes(root + u"\\Programs\\readme.txt", std::string("x")));
  ASSERT_TRUE(MakeLink(root + u"\\Programs\\Tool\\Tool.lnk", root + u"\\tool.exe", u"-q --long", root));

  TWinStartMenuPort port;
  StringList found;
  ScanStartMenuFolder(port, root, true, found);
  // Three files lie under root but two are expected. Their order is left open, so either entry may
  // be the shortcut.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(SameText(found[0], root + u"\\Programs\\Tool\\Tool.lnk") ||
              SameText(found[1], root + u"\\Programs\\Tool\\Tool.lnk"));

  TShortcutInfo info;
  ASSERT_TRUE(port.ReadShortcut(root + u"\\Programs\\Tool\\Tool.lnk", false, info));
  EXPECT_TRUE(SameText(info.target, root + u"\\tool.exe")) << ToUtf8(info.target);
  EXPECT_EQ(info.args, u"-q --long");
  EXPECT_TRUE(SameText(info.workdir, root));
  // A plain text file is refused, not read as a shortcut with empty fields.
  EXPECT_FALSE(port.ReadShortcut(root + u"\\Programs\\readme.txt", false, info));

  ASSERT_TRUE(port.CopyFileReplacing(root + u"\\tool.exe", root + u"\\copy.exe"));
  EXPECT_TRUE(port.FileExists(root + u"\\copy.exe"));
}

}  // namespace
