/*
 * Asks which groups of visual settings to save, in a modal window built from child controls.
 * Execute creates the window if there is none yet, disables the owner and runs a message loop
 * until result_ leaves None; the button handlers and OnMessage are what set it. The check marks
 * are read after OK. The window is then hidden, not destroyed, so a second Execute on the same
 * object shows it again with the marks as they were left.
 */
#include "settings/win/VisualSaveForm.h"

#include "support/Messages.h"
#include "ui/Dpi.h"

namespace qx {

namespace {
constexpr int kClientWidth = 349;
constexpr int kClientHeight = 310;
enum : int { kIdLabel1 = 100, kIdGroups, kIdLabel2, kIdOk = IDOK, kIdCancel = IDCANCEL };
}  // namespace

// The window goes while the controls and font_ still exist; members are destroyed after this body
// has run.
TVisualSaveForm::~TVisualSaveForm() { DestroyHandle(); }

bool TVisualSaveForm::CreateDialogWindow(HWND owner) {
  if (HandleAllocated()) return true;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;  // no border icons
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
  // The constants give the client area, which the call below grows by the caption and frame.
  RECT r{0, 0, ScaleDpi(kClientWidth), ScaleDpi(kClientHeight)};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  RECT o{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (owner) ::GetWindowRect(owner, &o);
  // An owner spanning 100 to 900 and a window 360 wide give x = 100 + (800 - 360) / 2 = 320.
  const int x = o.left + ((o.right - o.left) - w) / 2;
  const int y = o.top + ((o.bottom - o.top) - h) / 2;
  if (!CreateHandle(kVisualSaveFormClass, kApplicationTitle, style, exStyle, owner, x, y, w, h)) return false;

  // A negative height asks for a character height without the internal leading. WM_SETFONT hands
  // over no ownership, so font_ has to live as long as the controls.
  font_.reset(::CreateFontW(-ScaleDpi(11), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
  const auto font = [this](TControl& c) {
    ::SendMessageW(c.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  };
  const auto s = [](int v) { return ScaleDpi(v); };
  label1_.Create(Handle(), kIdLabel1, s(8), s(8), s(333), s(16));
  label1_.SetText(u"Save the following visual settings:");
  checkListBox1_.Create(Handle(), kIdGroups, s(8), s(28), s(333), s(140), WS_TABSTOP | WS_VSCROLL, WS_EX_CLIENTEDGE);
  // The list index equals the index in kVisualSaveGroups; Execute relies on this when it reads the
  // marks back.
  for (const char16_t* caption : kVisualSaveGroups) checkListBox1_.AddChecked(caption, true);
  label2_.Create(Handle(), kIdLabel2, s(8), s(176), s(333), s(88), SS_SUNKEN);
  label2_.SetText(
      u"Settings that you don't select will just remain the same and ignored when loading your saved visual style. "
      u"So for example if you just want to save a color scheme you should only mark \"Color properties\".");
  button1_.Create(Handle(), kIdOk, s(185), s(276), s(75), s(25), WS_TABSTOP | BS_DEFPUSHBUTTON);
  button1_.SetText(u"OK");
  button2_.Create(Handle(), kIdCancel, s(266), s(276), s(75), s(25), WS_TABSTOP);
  button2_.SetText(u"Cancel");
  for (TControl* c : {static_cast<TControl*>(&label1_), static_cast<TControl*>(&checkListBox1_),
                      static_cast<TControl*>(&label2_), static_cast<TControl*>(&button1_),
                      static_cast<TControl*>(&button2_)})
    font(*c);
  button1_.OnClick = [this] { result_ = TResult::Ok; };
  button2_.OnClick = [this] { result_ = TResult::Cancel; };
  return true;
}

std::optional<TVisualSaveGroups> TVisualSaveForm::Execute(HWND owner) {
  if (!CreateDialogWindow(owner)) return std::nullopt;
  // An answer left from an earlier run would end the loop at once.
  result_ = TResult::None;
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  RunModalLoop(Handle(), [this] { return result_ != TResult::None; });
  // The owner is enabled before the window hides, since Windows would otherwise activate some
  // other window. An owner that was already disabled on entry stays so.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  Hide();
  if (result_ != TResult::Ok) return std::nullopt;
  TVisualSaveGroups groups{};
  for (int i = 0; i < kVisualSaveGroupCount; ++i) groups[size_t(i)] = checkListBox1_.Checked(i);
  return groups;
}

LRESULT TVisualSaveForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Esc and closing count as Cancel.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && lp == 0)) {
    result_ = TResult::Cancel;
    return 0;
  }
  return TForm::OnMessage(msg, wp, lp);
}

}  // namespace qx
