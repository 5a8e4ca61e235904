/*
 * Lists the files and folders that match a wildcard pattern, each with its name and whether it is
 * a folder.
 */
#include "launcher/win/FolderLister.h"

#include <windows.h>

#include "support/win/tools_win.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Type h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Type h) { ::FindClose(h); }
};


}  // namespace

std::vector<FolderListPort::Entry> TWinFolderLister::FindEntries(const String& pattern) {
  std::vector<Entry> entries;
  QuietErrors quiet;
  WIN32_FIND_DATAW data{};
  UniqueHandle<FindHandleTraits> find(
      ::FindFirstFileExW(W(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  // No match and a failed search both end here, as an empty list.
  if (!find) return entries;
  do {
    String name = FromW(data.cFileName);
    // In a do-while loop continue goes on to the FindNextFileW test, so skipping the two dot
    // entries still advances the search.
    if (name == u"." || name == u"..") continue;
    entries.push_back({std::move(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(find.get(), &data));
  return entries;
}

}  // namespace qx
