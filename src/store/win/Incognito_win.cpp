// Deleting the private browser-data folder with the Win32 file API.
#include "store/win/Incognito_win.h"

#include <windows.h>

#include "ui/WinText.h"

namespace qx {
namespace {

struct FindCloser {
  HANDLE h;
  ~FindCloser() {
    if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
  }
};

// Results of the deletions are ignored: a file that is locked stays, and so do its parent folders,
// because RemoveDirectoryW removes only empty ones.
void RemoveTree(const String& folder) {
  WIN32_FIND_DATAW fd;
  const String pattern = folder + u"\\*";
  FindCloser find{::FindFirstFileW(W(pattern), &fd)};
  if (find.h != INVALID_HANDLE_VALUE) {
    do {
      const String name = FromW(fd.cFileName);
      if (name == u"." || name == u"..") continue;
      const String full = folder + u"\\" + name;
      // DeleteFileW fails on read-only files. Only that bit is cleared: hidden and read-only, 0x3,
      // becomes 0x2.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(W(full), fd.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A junction or symbolic link leads elsewhere: remove the link only.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTree(full);
        ::RemoveDirectoryW(W(full));
      } else {
        ::DeleteFileW(W(full));
      }
    } while (::FindNextFileW(find.h, &fd));
  }
  ::RemoveDirectoryW(W(folder));
}

// Stops at three characters so that "C:\" keeps its slash, as "C:" alone means the drive's current
// folder; "C:\Data\\" becomes "C:\Data".
String WithoutTrailingSlash(String folder) {
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

}  // namespace

// A plain file of that name counts as no folder.
bool TWin32IncognitoFolderPort::FolderExists(const String& folder) {
  const DWORD attr = ::GetFileAttributesW(W(WithoutTrailingSlash(folder)));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

void TWin32IncognitoFolderPort::DeleteFolder(const String& folder) {
  const String root = WithoutTrailingSlash(folder);
  // An empty name would make RemoveTree search "\*", the root of the current drive.
  if (root.empty()) return;
  const DWORD attr = ::GetFileAttributesW(W(root));
  if (attr == INVALID_FILE_ATTRIBUTES) return;
  // RemoveTree tests only the entries it finds, not its own argument, so a linked root must be
  // caught here.
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) {
    ::RemoveDirectoryW(W(root));
    return;
  }
  RemoveTree(root);
}

void TWin32IncognitoFolderPort::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace qx
