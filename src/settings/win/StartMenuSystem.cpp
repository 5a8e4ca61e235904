// Start-menu import services over the shell: SHGetFolderPath, FindFirstFile and IShellLink.
#include "settings/win/StartMenuSystem.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Com.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Asks for the folder's current location, so a redirected Start menu is found. A failed call gives
// an empty string.
String FolderPath(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return {};
  return FromW(buf);
}

}  // namespace

String TWinStartMenuPort::UserStartMenu() { return FolderPath(CSIDL_STARTMENU); }
String TWinStartMenuPort::CommonStartMenu() { return FolderPath(CSIDL_COMMON_STARTMENU); }

// An empty result can mean an empty folder or one that could not be opened. The entries "." and
// ".." are passed on as folders, so a recursive walk has to skip them.
std::vector<TStartMenuEntry> TWinStartMenuPort::ListFolder(const String& folder) {
  std::vector<TStartMenuEntry> out;
  WIN32_FIND_DATAW fd;
  const String pattern = folder + u"\\*.*";
  HANDLE h = FindFirstFileW(W(pattern), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    out.push_back({FromW(fd.cFileName), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

bool TWinStartMenuPort::ReadShortcut(const String& path, bool allowInstallerRepair, TShortcutInfo& out) {
  // Declared outside the inner block so that link and file are released before the apartment
  // object goes away.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   link.put_void())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.put_void())) &&
        SUCCEEDED(file->Load(W(path), STGM_READ))) {
      // Resolving stays silent, does not search the disk and does not rewrite the shortcut.
      // SLR_INVOKE_MSI can start an installer, so it is added only when the caller allows it.
      DWORD flags = SLR_NO_UI | SLR_ANY_MATCH | SLR_NOUPDATE | SLR_NOSEARCH;
      if (allowInstallerRepair) flags |= SLR_INVOKE_MSI;
      link->Resolve(nullptr, flags);
      // Targets and arguments may be longer than MAX_PATH; sized generously so
      // nothing is cut off silently.
      std::wstring buf(32768, L'\0');
      PIDLIST_ABSOLUTE pidl = nullptr;
      // Cleared only once the shortcut has loaded, so a false return leaves the caller's value as
      // it was.
      out = {};
      // The target is read through the item list, which fits paths longer than MAX_PATH. An item
      // with no file system path leaves the target empty, and the list is ours to free.
      if (SUCCEEDED(link->GetIDList(&pidl)) && pidl) {
        if (SHGetPathFromIDListEx(pidl, buf.data(), static_cast<DWORD>(buf.size()), GPFIDL_DEFAULT))
          out.target = FromW(buf.c_str());
        CoTaskMemFree(pidl);
      }
      if (SUCCEEDED(link->GetWorkingDirectory(buf.data(), static_cast<int>(buf.size()))))
        out.workdir = FromW(buf.c_str());
      if (SUCCEEDED(link->GetArguments(buf.data(), static_cast<int>(buf.size())))) out.args = FromW(buf.c_str());
      ok = true;
    }
  }
  return ok;
}

void TWinStartMenuPort::RefreshPackagedApps(const String& appsFolder, bool removeAll) {
  RefreshUwpApps(appsFolder, false, removeAll);
}

void TWinStartMenuPort::PumpMessages() { Application().ProcessMessages(); }

void TWinStartMenuPort::SetBusy(bool busy) { SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }

// The qx:: prefix reaches the free function; without it the method would call itself.
bool TWinStartMenuPort::FileExists(const String& path) { return qx::FileExists(path); }

bool TWinStartMenuPort::EnsureFolder(const String& path) { return ForceDirectories(path); }

// FALSE is the fail-if-exists argument, so an existing file is overwritten.
bool TWinStartMenuPort::CopyFileReplacing(const String& from, const String& to) {
  return CopyFileW(W(from), W(to), FALSE) != 0;
}

}  // namespace qx
