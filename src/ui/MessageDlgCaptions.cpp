/*
 * Shows a modal message box with the caller's own button captions and returns the index of the
 * chosen one. The text and buttons are measured first, as the window's size follows from them;
 * then a TMessageForm gets its controls, the owner is disabled and the modal loop runs. Buttons,
 * Esc and the close box all go through Finish, which stores the result and sets the done flag the
 * loop waits for. The form is on the stack and the button handlers refer to it, so they must not
 * outlive the call.
 */
#include "ui/MessageDlgCaptions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Handle.h"
#include "ui/Label.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// A button's id is this plus its index. Ids counted from 0 would give the third button 2, which is
// IDCANCEL.
constexpr int kFirstButtonId = 100;

class TMessageForm : public TForm {
 public:
  int result = -1;
  bool done = false;
  // Not clamped as defaultButton is, so a caller can pass -1 to tell Esc and closing apart from
  // every button.
  int cancelButton = -1;
  int defaultButton = 0;
  std::vector<std::unique_ptr<TButton>> buttons;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CLOSE:
        Finish(cancelButton);
        // The message stops here, so the default handling does not destroy the window while the
        // loop still uses it.
        return 0;
      case DM_GETDEFID:
        // The dialog manager asks for this when Enter is pressed: with defaultButton 1 the answer
        // names id 101.
        return MAKELRESULT(kFirstButtonId + defaultButton, DC_HASDEFID);
      case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL && lp == 0) {  // Esc through the dialog manager
          Finish(cancelButton);
          return 0;
        }
        // Button clicks carry the button's window in lp and go on to TForm, which hands them to
        // the button object and so to OnClick.
        break;
    }
    return TForm::OnMessage(msg, wp, lp);
  }

 public:
  void Finish(int index) {
    result = index;
    done = true;
  }
};

LPCWSTR IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Warning: return IDI_WARNING;
    case TMsgDlgType::Error: return IDI_ERROR;
    case TMsgDlgType::Information: return IDI_INFORMATION;
    case TMsgDlgType::Confirmation: return IDI_QUESTION;
    case TMsgDlgType::Custom: break;
  }
  return nullptr;
}

SIZE TextSize(HDC dc, const String& text, int maxWidth, UINT flags) {
  // DT_CALCRECT draws nothing; it changes r to the size the text needs.
  RECT r{0, 0, maxWidth, 0};
  ::DrawTextW(dc, W(text), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
  return {r.right, r.bottom};
}

}  // namespace

int MessageDlgCaptions(HWND owner, const String& caption, const String& text, TMsgDlgType type,
                       const StringList& buttons, int defaultButton, int cancelButton, bool stayOnTop) {
  // Without buttons, std::clamp below would get an upper bound of -1 under its lower bound 0,
  // which is undefined.
  if (buttons.empty()) return -1;
  NONCLIENTMETRICSW ncm{sizeof ncm};
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  // The controls only borrow the font. Declared before form and label, it is destroyed after them.
  UniqueGdiObject font(::CreateFontIndirectW(&ncm.lfMessageFont));

  // Measure: the text wraps at about half a screen; buttons share one width.
  HDC dc = ::GetDC(nullptr);
  // Measured in the font the controls get later; in another one the sizes would not fit.
  HGDIOBJ old = ::SelectObject(dc, font.get());
  const int margin = ScaleDpi(12), gap = ScaleDpi(8);
  const SIZE textSize = TextSize(dc, text, ::GetSystemMetrics(SM_CXSCREEN) / 2, DT_WORDBREAK | DT_NOPREFIX);
  int buttonW = ScaleDpi(75);
  for (const String& b : buttons) buttonW = std::max<int>(buttonW, TextSize(dc, b, 10000, DT_SINGLELINE).cx + gap * 2);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  const int buttonH = ScaleDpi(25);
  HICON icon = IconOf(type) ? ::LoadIconW(nullptr, IconOf(type)) : nullptr;
  const int iconW = icon ? ::GetSystemMetrics(SM_CXICON) + margin : 0;
  // The last button has no gap after it: three buttons of 75 with gaps of 8 take 3 * 83 - 8 = 241.
  const int rowW = static_cast<int>(buttons.size()) * (buttonW + gap) - gap;
  const int clientW = std::max<int>(iconW + textSize.cx, rowW) + margin * 2;
  const int textH = std::max<int>(textSize.cy, icon ? ::GetSystemMetrics(SM_CYICON) : 0);
  const int clientH = margin + textH + margin + buttonH + margin;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | (stayOnTop ? WS_EX_TOPMOST : 0);
  RECT r{0, 0, clientW, clientH};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // The frame pushes left and top below zero, so the window's size is the difference, not right
  // and bottom alone.
  const int w = r.right - r.left, h = r.bottom - r.top;
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &area);

  TMessageForm form;
  form.cancelButton = cancelButton;
  // It later indexes form.buttons, so it must be in range.
  form.defaultButton = std::clamp(defaultButton, 0, static_cast<int>(buttons.size()) - 1);
  if (!form.CreateHandle(kMessageFormClass, caption, style, exStyle, owner,
                         area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, w,
                         h))
    return -1;
  HWND self = form.Handle();
  if (icon) {
    HWND i = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, 0, 0, self,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(i, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  TLabel label;
  label.Create(self, 0, margin + iconW, margin, textSize.cx, textSize.cy, SS_NOPREFIX);
  label.SetFont(static_cast<HFONT>(font.get()));
  label.SetText(text);
  int x = (clientW - rowW) / 2;
  const int y = margin + textH + margin;
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto b = std::make_unique<TButton>();
    b->Create(self, kFirstButtonId + static_cast<int>(i), x, y, buttonW, buttonH);
    b->SetFont(static_cast<HFONT>(font.get()));
    b->SetText(buttons[i]);
    // i is copied, as each button needs its own index after the loop has moved on.
    b->OnClick = [&form, i] { form.Finish(static_cast<int>(i)); };
    form.buttons.push_back(std::move(b));
    x += buttonW + gap;
  }
  form.buttons[static_cast<size_t>(form.defaultButton)]->SetDefault(true);

  // An owner that was already disabled, perhaps under another modal window, must not be enabled at
  // the end.
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  form.Show(SW_SHOW);
  ::SetForegroundWindow(self);
  form.buttons[static_cast<size_t>(form.defaultButton)]->SetFocus();
  RunModalLoop(self, [&form] { return form.done; });
  // The owner takes the activation back before the box goes.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  form.Hide();
  // A quit message or a lost window ends the loop without done; that counts as cancelling.
  return form.done ? form.result : cancelButton;
}

}  // namespace qx
