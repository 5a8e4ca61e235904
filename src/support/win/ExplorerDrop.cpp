/*
 * Subclasses one window at a time and turns each WM_DROPFILES it receives into a filtered list of
 * paths. SetDestinationControl installs SubclassProc with this object as its reference data, and a
 * drop then runs HandleDrop, which raises the events. The subclass holds a raw pointer to the
 * object, so the destructor releases the window, while a window destroyed first clears the link
 * itself.
 */
#include "support/win/ExplorerDrop.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "support/ListControls.h"
#include "support/TextFile.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {
// Identifies our subclass among others on the same window.
constexpr UINT_PTR kSubclassId = 0x51584450;  // "QXDP"
}  // namespace

TExplorerDrop::~TExplorerDrop() { Release(); }

void TExplorerDrop::Release() {
  if (!control_) return;
  if (::IsWindow(control_)) {
    ::DragAcceptFiles(control_, FALSE);
    RemoveSubclass(control_, &TExplorerDrop::SubclassProc, kSubclassId);
  }
  control_ = nullptr;
}

void TExplorerDrop::SetDestinationControl(HWND control) {
  if (control == control_) return;
  Release();
  if (!control) {
    enabled_ = false;
    return;
  }
  if (!SetSubclass(control, &TExplorerDrop::SubclassProc, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(this)))
    return;
  control_ = control;
  SetEnabled(true);
}

void TExplorerDrop::SetEnabled(bool enabled) {
  if (!control_) return;
  enabled_ = enabled;
  ::DragAcceptFiles(control_, enabled ? TRUE : FALSE);
}

void TExplorerDrop::HandleDrop(HDROP drop) {
  if (OnBeginDrop) OnBeginDrop(*this);
  fileNames_.clear();
  // Index 0xFFFFFFFF asks for the number of dropped paths.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  POINT pt{};
  ::DragQueryPoint(drop, &pt);
  std::vector<String> dropped;
  dropped.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    // Paths may be longer than MAX_PATH: ask for the length first.
    const UINT len = ::DragQueryFileW(drop, i, nullptr, 0);
    // The length excludes the terminating null: a path of 300 characters needs a buffer of 301,
    // and 300 are kept.
    std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, buf.data(), len + 1);
    dropped.push_back(FromW(buf.data(), got));
  }
  // fileNames_ stays empty until the filter returns, so a folder handler finds no names in it yet.
  fileNames_ = FilterDroppedPaths(
      dropped, allowFolders_, [](const String& p) { return FileExists(p); },
      [this](const String& p) {
        if (OnFolderNotAllowed) OnFolderNotAllowed(*this, p);
      });
  fileCount_ = static_cast<int>(fileNames_.size());
  // Raised even when the filter leaves nothing, then with a count of 0.
  if (OnDropped) OnDropped(*this, fileNames_, fileCount_, pt.x, pt.y);
}

LRESULT CALLBACK TExplorerDrop::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                             DWORD_PTR ref) {
  auto* self = reinterpret_cast<TExplorerDrop*>(ref);
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wp);
    // DragFinish must run whether or not a handler throws, as it frees the drop's memory.
    try {
      self->HandleDrop(drop);
    } catch (...) {
      // A failing handler must not unwind through the system's dispatcher.
    }
    ::DragFinish(drop);
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    // The window goes away before the target: forget it so nothing touches a
    // dead handle later.
    RemoveSubclass(hwnd, &TExplorerDrop::SubclassProc, kSubclassId);
    self->control_ = nullptr;
    self->enabled_ = false;
  }
  return DefSubclass(hwnd, msg, wp, lp);
}

}  // namespace qx
