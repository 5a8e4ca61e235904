/*
 * Hosts a web page control in a top-level window of its own, trying an embedded control first and
 * a fallback second. Opening creates the window, puts a control on it and navigates. The embedded
 * control reports the end of its creation later, and a failure there moves the same address to the
 * fallback. Accelerator keys are handled only once that creation has succeeded. Closing releases
 * the key handler and the controls before the window handle, then tells the owner, which frees the
 * object.
 */
#include "cmdwindow/win/BrowserForm_win.h"

namespace qx {

namespace {

constexpr DWORD kSizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_CLIPCHILDREN;

}  // namespace

TBrowserForm::TBrowserForm(BrowserFormOwner& owner, ExternalKeyPort& keys) : owner_(owner), keyPort_(keys) {}

TBrowserForm::~TBrowserForm() {
  // The page controls go before the window they live on.
  keys_.reset();
  control_.reset();
  retired_.reset();
  DestroyHandle();
}

bool TBrowserForm::Open(const String& url, bool fullScreen, bool fallbackInUse) {
  url_ = url;
  if (!CreateHandle(kBrowserFormClass, url, kSizeableStyle, 0, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                    kBrowserFormWidth, kBrowserFormHeight))
    return false;
  if (!fallbackInUse) {
    std::unique_ptr<EmbeddedBrowserControl> made = owner_.CreateEmbedded(Handle(), events_);
    if (made) {
      // A returned control is only a start: creating_ stays set until the completion event tells
      // whether it can be used.
      embedded_ = creating_ = true;
      control_ = std::move(made);
    }
  }
  if (!control_) control_ = owner_.CreateFallback(Handle(), events_);
  if (!control_) {
    DestroyHandle();
    return false;
  }
  focusBrowser = true;
  control_->ShowAligned();
  control_->Navigate(url);
  if (fullScreen) SetFullScreen(true);
  ShowPage();
  return true;
}

void TBrowserForm::ShowPage() {
  if (!Visible()) Show(::IsZoomed(Handle()) ? SW_SHOWMAXIMIZED : SW_SHOW);
  if (control_ && control_->CanFocus()) control_->Focus();
}

void TBrowserForm::EdgeBrowserCreateWebViewCompletedExternal(bool succeeded) {
  if (!embedded_ || !creating_) return;
  creating_ = false;
  if (succeeded) {
    keys_ = std::make_unique<TAcceleratorKeyHandlerExternal>(keyPort_);
    return;
  }
  if (!SwitchToFallback()) {
    owner_.Notify(kBrowserUnavailable);
    CloseAsync();
  }
}

bool TBrowserForm::SwitchToFallback() {
  // The failed control is inside its own event: it goes with the window.
  if (control_) control_->HideOffScreen();
  retired_ = std::move(control_);
  embedded_ = false;
  control_ = owner_.CreateFallback(Handle(), events_);
  if (!control_) return false;
  focusBrowser = true;
  control_->ShowAligned();
  control_->Navigate(url_);
  if (control_->CanFocus()) control_->Focus();
  return true;
}

void TBrowserForm::NavigationCompleted(bool succeeded) {
  if (!succeeded || !control_) return;
  if (focusBrowser && Visible() && !::IsIconic(Handle()) && control_->Visible() && control_->CanFocus())
    control_->Focus();
  // The wish for focus is spent by the first successful navigation even if the window couldn't
  // take it, so later pages don't pull the focus. A failed navigation leaves it set.
  focusBrowser = false;
}

bool TBrowserForm::AcceleratorKey(BrowserKeyKind kind, int vk) {
  if (!keys_) return false;
  // The window that owns the control is this one, while it still exists.
  return keys_->Invoke(kind, vk, HandleAllocated() && !closed_ ? this : nullptr);
}

String TBrowserForm::Url() { return control_ ? control_->Location() : String(); }

bool TBrowserForm::Maximized() { return HandleAllocated() && ::IsZoomed(Handle()); }

void TBrowserForm::CloseAsync() {
  // Posting lets a control's event handler return before WM_CLOSE destroys that control.
  if (HandleAllocated()) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TBrowserForm::SetFullScreen(bool fullScreen) {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  LONG_PTR style = ::GetWindowLongPtrW(h, GWL_STYLE);
  // These bits describe the window's present state and must survive the swap of style sets.
  const LONG_PTR keep = style & (WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  style = (fullScreen ? kFullScreenStyle : kSizeableStyle) | keep;
  ::SetWindowLongPtrW(h, GWL_STYLE, style);
  ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  if (fullScreen)
    ::ShowWindow(h, SW_SHOWMAXIMIZED);
  else
    ::ShowWindow(h, SW_RESTORE);
  if (control_) control_->ShowAligned();
}

void TBrowserForm::Closing() {
  if (closed_) return;
  // Set before the teardown, so a WM_CLOSE arriving during it returns at once.
  closed_ = true;
  keys_.reset();
  control_.reset();
  retired_.reset();
  DestroyHandle();
  // Must stay last: the owner frees the object, so no member may be touched afterwards.
  owner_.FormClosed(*this);
}

LRESULT TBrowserForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (control_ && wp != SIZE_MINIMIZED) control_->ShowAligned();
      return 0;
    case WM_CLOSE:
      // Close action "free": the window goes, and its owner frees the object.
      Closing();
      return 0;
    default: break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

}  // namespace qx
