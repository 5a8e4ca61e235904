// Access to the Windows shell namespace: roots and their children, names,
// icons, running an item, its context menu, and the folder listings behind the
// index scanners. Every thread that calls in must have joined COM.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"
#include "ui/Com.h"

namespace qx {

// --- Owners of shell objects ---------------------------------------------------------
// Item-ID lists come from the shell's allocator and go back to it.
struct PidlFree {
  void operator()(ITEMIDLIST* p) const { ::CoTaskMemFree(p); }
};
using UniquePidl = std::unique_ptr<ITEMIDLIST, PidlFree>;
UniquePidl ClonePidl(LPCITEMIDLIST pidl);
// The list's bytes, its two terminating zero bytes included.
std::string PidlBytes(LPCITEMIDLIST pidl);

// The desktop folder, a reference of the caller's own: a reference kept for
// the life of a thread would be released after the thread has left COM.
ComPtr<IShellFolder> DesktopFolder();

// What the shell routines take from the settings.
struct TShellOptions {
  bool includeHidden = true;        // "includehidden"
  bool noIconLookup = false;        // "nolistprogramsiconcache"
  int openmode = 1;                 // "openmode": 1 runs items owned by the window in front
  HWND appWindow = nullptr;         // the owner otherwise
  int indexmode = 0;                // "indexmode"
};

// Runs a prepared execute request; tests replace it to see what would run.
using ShellInvokeFn = BOOL (*)(SHELLEXECUTEINFOW* info);
void SetShellInvoke(ShellInvokeFn fn);  // nullptr restores ShellExecuteExW

// --- One namespace item --------------------------------------------------------------
class TMyShellFolder {
 public:
  // parent is not owned; without parent the desktop stands in (also when
  // ignoreParent is set, which keeps the level at 0).
  TMyShellFolder(const TMyShellFolder* parent, UniquePidl relative, ComPtr<IShellFolder> sf,
                 bool ignoreParent = false);

  LPCITEMIDLIST RelativeID() const { return relative_.get(); }
  LPCITEMIDLIST AbsoluteID() const { return absolute_.get(); }
  IShellFolder* ShellFolder() const { return sf_.get(); }
  const TMyShellFolder* Parent() const { return parent_; }
  int Level() const { return level_; }

  String DisplayName() const;   // as shown in its folder
  String PathName() const;      // for-parsing name; the display name for virtual items
  String ForParsingName() const;
  bool IsFolder() const;
  int ImageIndex(bool large) const;  // -1 when the shell has none
  ComPtr<IShellFolder> ParentShellFolder() const;
  // Runs the item's default verb ("runas" when asked); non-zero on success.
  int ExecuteDefault(bool runas, const TShellOptions& options) const;

 private:
  const TMyShellFolder* parent_ = nullptr;
  UniquePidl relative_;
  UniquePidl absolute_;
  ComPtr<IShellFolder> sf_;
  int level_ = 0;
};

// Opens a root: a special root name or a path ("C:" becomes "C:\"). Null when
// the text is empty or the shell cannot resolve it; error then holds
// 'Error setting path: "<root>"'.
std::unique_ptr<TMyShellFolder> OpenRootFolder(const String& root, bool ignoreParent, String* error = nullptr);

// --- The children of one root ------------------------------------------------------------
class TMyShellView {
 public:
  explicit TMyShellView(const TShellOptions& options = {}) : options_(options) {}
  String Root = u"rfDesktop";
  // Lists the root's children; on failure the root text goes back to the last
  // one that opened and error says why.
  bool Populate(String* error = nullptr);
  int Count() const { return static_cast<int>(folders_.size()); }
  TMyShellFolder* GetFolder(int index) const { return folders_[static_cast<size_t>(index)].get(); }
  TMyShellFolder* RootFolder() const { return root_.get(); }

 private:
  TShellOptions options_;
  String oldRoot_;
  std::unique_ptr<TMyShellFolder> root_;
  std::vector<std::unique_ptr<TMyShellFolder>> folders_;
};

// --- Routines on shell items -----------------------------------------------------------------
// Adds the "Places" entry of a root; errors are swallowed.
void AddPlacesItem(const String& root, ScanSink& target, const TShellOptions& options);
// Looks up the item's large or small icon index (and its title) by its shell
// identity; errors are swallowed.
void LoadShellItemIcons(const TShellItemRef& item, bool large, int32_t& index, String& title);
// 33 when the item was found and run, 0 otherwise.
int ExecuteShellItem(const TShellItemRef& item, bool runas, const TShellOptions& options);
// The for-parsing name of the item found among its root's children; empty when none.
String GetShellItemPath(const TShellItemRef& item, const TShellOptions& options);

// The launcher's pin routines, offered in the context menu.
struct PinMenuActions {
  virtual ~PinMenuActions() = default;
  virtual void TogglePinCurrent() = 0;
  virtual void MoveSelectedPinned(bool up) = 0;
};

// Inserts the pin entries before the menu's last item and a separator after
// them unless one follows already.
void AddPinEntries(HMENU menu, int pinIndex, int pinnedCount);
// Shows the item's shell menu with the pin entries at client point (x, y) of
// owner and carries out the choice; false when the shell gives no menu for it.
bool ShowShellContextMenu(HWND owner, const TMyShellFolder& item, int x, int y, int pinIndex,
                          int pinnedCount, PinMenuActions* pins);
// Finds the item among its root's children (byPath: by path alone) and shows
// its menu; false when it was not found or the shell gives no menu for it.
bool ShowShellItemContextMenu(const TShellItemRef& item, int x, int y, int pinIndex, int pinnedCount,
                              bool byPath, HWND owner, PinMenuActions* pins, const TShellOptions& options);
// The main and command windows forward menu-drawing and submenu messages here
// while a shell menu is open; true when the menu's extension handled it.
bool HandleShellMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// --- Folder listings for the index scanners -------------------------------------------------
class TWinShellScanPort : public ShellScanPort {
 public:
  bool ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons, bool describeFolders,
                  TFolderListing& out) override;
  void Pause(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
  // File listings only: the folders are read ahead on threads of their own.
  void ListAhead(std::span<const String> folders) override;
  // Between the two, the thread's listings share what they learn about icons.
  void BeginScan() override;
  void EndScan() override;
};

}  // namespace qx
