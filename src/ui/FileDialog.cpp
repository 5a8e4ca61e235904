/*
 * Turns a TFileDialog into the system's OPENFILENAMEW, shows the open or save dialog and returns
 * the chosen path. The structure only points at the strings, so they must live until the dialog
 * closes.
 */
#include "ui/FileDialog.h"

#include <algorithm>
#include <string>

#include "ui/WinText.h"

namespace qx {

std::optional<String> ShowFileDialog(const TFileDialog& dialog) {
  // The dialog reads the filter as parts ended by NUL, the list by one more.
  std::wstring filter(W(dialog.filter), dialog.filter.size());
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  // "Text|*.txt" becomes two parts, each ended by a NUL; the terminator from c_str() is the second
  // one that ends the list.
  filter.push_back(L'\0');
  std::wstring file(W(dialog.fileName), dialog.fileName.size());
  // The same buffer carries the offered name in and the chosen path out, so it is made large
  // enough for long paths.
  file.resize(std::max<size_t>(file.size() + 1, 32768), L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog.owner;
  ofn.lpstrFilter = dialog.filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = dialog.title.empty() ? nullptr : W(dialog.title);
  ofn.lpstrInitialDir = dialog.folder.empty() ? nullptr : W(dialog.folder);
  ofn.lpstrDefExt = dialog.defaultExt.empty() ? nullptr : W(dialog.defaultExt);
  ofn.Flags = static_cast<DWORD>(dialog.flags) | OFN_EXPLORER;
  const BOOL ok = dialog.save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  // A failure of the dialog ends here too and looks like a cancel to the caller.
  if (!ok) return std::nullopt;
  return FromW(file.c_str());
}

}  // namespace qx
