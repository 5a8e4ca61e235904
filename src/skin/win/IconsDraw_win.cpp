// Icon extraction through the shell, window icons and the window order above an element.
#include "skin/win/IconsDraw_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include "ui/WinText.h"

namespace qx {

namespace {

// The shell's own type name buffer holds 80 characters including the terminator, so its names fit
// within this limit.
constexpr size_t kMaxTypeName = 80;

// Gets icon and type name in one shell call. The caller of SHGetFileInfoW must destroy the icon,
// which UniqueIcon takes over; on failure typeName is left as it was.
UniqueIcon ShellFileIcon(const String& path, bool small, UINT extra, String& typeName, DWORD attributes = 0) {
  SHFILEINFOW info{};
  const UINT flags = SHGFI_ICON | SHGFI_TYPENAME | (small ? SHGFI_SMALLICON : SHGFI_LARGEICON) | extra;
  if (!SHGetFileInfoW(W(path), attributes, &info, sizeof(info), flags)) return UniqueIcon();
  typeName = FromW(info.szTypeName).substr(0, kMaxTypeName);
  return UniqueIcon(info.hIcon);
}

UniqueIcon IconFromFile(const String& file, int index, bool small) {
  HICON icon = nullptr;
  // One size is requested, so there is no second handle to destroy. ExtractIconExW reports a
  // failure as 0 or as UINT(-1), and both give a null icon.
  const UINT got = small ? ExtractIconExW(W(file), index, nullptr, &icon, 1)
                         : ExtractIconExW(W(file), index, &icon, nullptr, 1);
  if (got == 0 || got == UINT(-1)) return UniqueIcon();
  return UniqueIcon(icon);
}

// CopyImage without flags leaves the source alive; the by-value parameter then frees it, so only
// the 13 x 13 copy remains.
UniqueIcon Shrunk(UniqueIcon icon) {
  if (!icon) return icon;
  return UniqueIcon(static_cast<HICON>(CopyImage(icon.get(), IMAGE_ICON, 13, 13, 0)));
}

// A program carries its own icon: the shell may answer for its file type
// alone (the plain page every program shares), so the file is asked first.
// Only a program without icon resources falls back to the shell's answer.
bool IsProgramFile(const String& path) { return EndsText(u".exe", path); }

UniqueIcon ProgramIcon(const String& path, bool small, String& typeName) {
  UniqueIcon own = IconFromFile(path, 0, small);
  if (!own) return ShellFileIcon(path, small, 0, typeName);
  // The type name alone: by file type, without reading the file again.
  SHFILEINFOW info{};
  if (SHGetFileInfoW(W(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
    typeName = FromW(info.szTypeName).substr(0, kMaxTypeName);
  return own;
}

String SystemFolder() {
  wchar_t buf[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length written, so the buffer is used
  // only below that.
  return n > 0 && n < MAX_PATH ? FromW(buf, n) : String(u"C:\\Windows\\system32");
}

}  // namespace

// Cases are tried from the most specific to the general: an explicit icon index, the marker paths,
// shortcuts, existing programs, then whatever the shell answers. An explicit index leaves typeName
// empty.
UniqueIcon ExtractPathIcon(bool small, const String& pathIn, int iconIndex, String& typeName) {
  typeName.clear();
  String path = pathIn;
  // Resolves parent steps, so "C:\\Apps\\..\\Tools" becomes "C:\\Tools". If the full path does not
  // fit, the text is used unchanged.
  if (path.find(u"\\..") != String::npos || path.find(u"/..") != String::npos) {
    wchar_t full[MAX_PATH * 2] = {};
    const DWORD n = GetFullPathNameW(W(path), MAX_PATH * 2, full, nullptr);
    if (n > 0 && n < MAX_PATH * 2) path = FromW(full, n);
  }
  // Index 0 means no particular icon was asked for, so the file's first icon needs the separate
  // code kFirstFileIcon, turned into 0 here.
  if (iconIndex > 0 || iconIndex == kFirstFileIcon)
    return IconFromFile(path, iconIndex == kFirstFileIcon ? 0 : iconIndex, small);
  if (path == kNetworkMarker) {
    typeName = u"Network path";
    return IconFromFile(SystemFolder() + u"\\SHELL32.dll", 85, small);
  }
  // Dropping the first character turns a marker such as "*.htm" into ".htm". With
  // SHGFI_USEFILEATTRIBUTES the shell answers by extension, so no such file has to exist.
  if (path == kWebTypeMarker || path == kMailTypeMarker)
    return ShellFileIcon(path.substr(1), small, SHGFI_USEFILEATTRIBUTES, typeName, FILE_ATTRIBUTE_NORMAL);
  constexpr UINT kOverlay = SHGFI_ADDOVERLAYS | SHGFI_LINKOVERLAY;
  if (EndsText(u".lnk", path)) return ShellFileIcon(path, small, kOverlay, typeName);
  if (IsProgramFile(path) && GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES)
    return ProgramIcon(path, small, typeName);
  UniqueIcon icon = ShellFileIcon(path, small, 0, typeName);
  // Catches items the shell calls a shortcut although their path has no ".lnk" ending. The
  // assignment frees the icon loaded first.
  if (icon && typeName == u"Shortcut") icon = ShellFileIcon(path, small, kOverlay, typeName);
  return icon;
}

UniqueIcon GetPathIcon(const String& path, int iconIndex, String& typeName, int size) {
  if (size <= kIconSizeTiny) return Shrunk(ExtractPathIcon(true, path, iconIndex, typeName));
  return ExtractPathIcon(size == kIconSizeSmall, path, iconIndex, typeName);
}

// The handle still belongs to the window or its class, so callers must copy it and never destroy
// it.
HICON WindowIcon(HWND window, bool big) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0, SMTO_ABORTIFHUNG, 200, &result) &&
      result)
    return reinterpret_cast<HICON>(result);
  return reinterpret_cast<HICON>(GetClassLongPtrW(window, big ? GCLP_HICON : GCLP_HICONSM));
}

// The three sources differ in ownership, but the result is in each case an icon the caller owns.
// Type names are fetched along the way and dropped.
UniqueIcon LoadRequestedIcon(const TIconRequest& r) {
  String typeName;
  switch (r.kind) {
    case TIconKind::None:
      return UniqueIcon();
    case TIconKind::Path:
      return GetPathIcon(r.path, r.index, typeName, r.size);
    case TIconKind::Window: {
      // The window keeps its own icon: hand out a copy.
      if (HICON own = WindowIcon(reinterpret_cast<HWND>(r.window), r.size > kIconSizeSmall)) {
        UniqueIcon copy(CopyIcon(own));
        return r.size <= kIconSizeTiny ? Shrunk(std::move(copy)) : std::move(copy);
      }
      return GetPathIcon(r.path, 0, typeName, r.size);
    }
    case TIconKind::SystemImage: {
      // A program among the shell items shows its own icon, as by its path.
      if (IsProgramFile(r.path) && GetFileAttributesW(W(r.path)) != INVALID_FILE_ATTRIBUTES)
        if (UniqueIcon own = IconFromFile(r.path, 0, r.size <= kIconSizeSmall))
          return r.size <= kIconSizeTiny ? Shrunk(std::move(own)) : std::move(own);
      SHFILEINFOW info{};
      const UINT which = r.size > kIconSizeSmall ? SHGFI_LARGEICON : SHGFI_SMALLICON;
      // The path only serves to obtain the shell's shared image list; the picture is chosen by
      // r.index, not by info. The list belongs to the system and must not be destroyed.
      auto list = reinterpret_cast<HIMAGELIST>(
          SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | which));
      if (!list || r.index < 0) return UniqueIcon();
      UniqueIcon icon(ImageList_GetIcon(list, r.index, ILD_NORMAL));
      return r.size <= kIconSizeTiny ? Shrunk(std::move(icon)) : std::move(icon);
    }
  }
  return UniqueIcon();
}

int CountVisibleWindowsAbove(HWND c) {
  if (!c || !IsWindow(c) || !IsWindowVisible(c)) return -1;
  int n = 0;
  // Walks upwards from c, counting visible windows only: three windows above with one hidden give
  // 2.
  for (HWND h = GetWindow(c, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
    if (IsWindowVisible(h)) ++n;
  return n;
}

// This tests window order, not keyboard focus. A hidden or missing window yields -1 and so is not
// taken for the front one.
bool CustomElementHasFocus(HWND c) { return CountVisibleWindowsAbove(c) == 0; }

}  // namespace qx
