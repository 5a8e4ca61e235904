/*
 * Runs windows whose messages are handled by a TForm object. WndProc stores the object's address
 * in the window at WM_NCCREATE, finds it there for later messages and forgets it at WM_NCDESTROY.
 * OnMessage tries the form's timers first, then the child controls, then the system's default.
 * RunModalLoop pumps messages for a dialog until its caller's condition holds.
 */
#include "ui/Form.h"

#include <set>
#include <string>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/WinText.h"

namespace qx {

TForm::~TForm() { DestroyHandle(); }

bool TForm::CreateHandle(const wchar_t* className, const String& caption, DWORD style, DWORD exStyle,
                         HWND owner, int x, int y, int w, int h) {
  if (handle_) return true;
  // A window class is registered once per name and shared by the forms that use it, so the set
  // outlives each form.
  static std::set<std::wstring> registered;
  HINSTANCE inst = Application().Instance_() ? Application().Instance_() : ::GetModuleHandleW(nullptr);
  if (!registered.count(className)) {
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &TForm::WndProc;
    wc.hInstance = inst;
    wc.hIcon = ::LoadIconW(inst, MAKEINTRESOURCEW(1));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system expects a colour index plus one where a brush handle would stand.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    registered.insert(className);
  }
  ::CreateWindowExW(exStyle, className, W(caption), style, x, y, w, h, owner, nullptr, inst, this);
  // WndProc sets handle_ during creation, and a window that fails later in its creation clears it
  // again through WM_NCDESTROY.
  return handle_ != nullptr;
}

void TForm::DestroyHandle() {
  if (!handle_) return;
  // Timers are killed while the handle is still valid.
  StopAllTimers();
  HWND h = handle_;
  ::DestroyWindow(h);
  handle_ = nullptr;
}

void TForm::SetCaption(const String& caption) {
  if (handle_) ::SetWindowTextW(handle_, W(caption));
}

void TForm::StartTimer(UINT_PTR id, UINT ms, std::function<void()> fn) {
  // Starting an ID that is already running replaces its handler and restarts its interval.
  timers_[id] = std::move(fn);
  if (handle_) ::SetTimer(handle_, id, ms, nullptr);
}

void TForm::StopTimer(UINT_PTR id) {
  if (handle_) ::KillTimer(handle_, id);
  timers_.erase(id);
}

void TForm::StopAllTimers() {
  for (auto& t : timers_)
    if (handle_) ::KillTimer(handle_, t.first);
  timers_.clear();
}

LRESULT TForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    // A WM_TIMER can still be in the queue after its timer was stopped; it finds no entry here and
    // runs no handler.
    auto it = timers_.find(static_cast<UINT_PTR>(wp));
    if (it != timers_.end()) {
      auto fn = it->second;  // the handler may stop its own timer
      if (fn) fn();
      return 0;
    }
  }
  LRESULT result = 0;
  if (DispatchControlMessage(handle_, msg, wp, lp, result)) return result;
  return ::DefWindowProcW(handle_, msg, wp, lp);
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TForm* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->handle_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
  // known yet.
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = 0;
  try {
    // OnCreate runs with handle_ already set, so it can create child controls.
    if (msg == WM_CREATE) self->OnCreate();
    result = self->OnMessage(msg, wp, lp);
  } catch (...) {
    // A failing handler must not take the process down through user32.
    result = ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // The object is still used after OnMessage returns, so a handler must not delete the form
    // while it deals with a message of this window.
    self->handle_ = nullptr;
  }
  return result;
}

bool RunModalLoop(HWND dialog, const std::function<bool()>& done, const std::function<bool(const MSG&)>& preview) {
  MSG msg;
  // The condition is tested only between messages: code that makes it true outside a message
  // handler must also post a message to wake the loop.
  while (!done() && ::IsWindow(dialog)) {
    // No window filter is given, so the thread's other windows and timers keep working; the loop
    // disables no owner.
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      return false;
    }
    if (got == -1) break;
    if (preview && preview(msg)) continue;
    // IsDialogMessageW handles Tab, Enter and Esc and dispatches what it accepts, so such a
    // message must not be dispatched again.
    if (!::IsDialogMessageW(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

void SetTopmost(HWND window, bool value) {
  ::SetWindowPos(window, value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace qx
