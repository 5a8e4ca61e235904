#include "launcher/win/MainForm.h"

#include <cstring>

#include "launcher/Messages.h"
#include "launcher/win/CmdForm.h"
#include "launcher/win/ProgramEntry.h"
#include "launcher/win/SystemFolders.h"
#include "store/HandOff.h"
#include "support/tools.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

TMainForm* MainForm = nullptr;

namespace {

// Timer ids of the main window reserved for the engine's steps.
constexpr UINT_PTR kMultiCommandTimer = 0x4F00;
constexpr UINT_PTR kFirstDelayTimer = 0x5000;
constexpr UINT_PTR kDelayTimerCount = 0x0F00;
constexpr int kInputId = 100;

COLORREF Colour(int32_t value) { return static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(value))); }

}  // namespace

void TMainForm::TDelaySteps::RunAfter(int milliseconds, std::function<void()> step) {
  const UINT_PTR id = kFirstDelayTimer + next_;
  next_ = (next_ + 1) % kDelayTimerCount;
  const UINT ms = milliseconds > 0 ? static_cast<UINT>(milliseconds) : USER_TIMER_MINIMUM;
  host_.StartTimer(id, ms, [this, id, step = std::move(step)] {
    // Stop first: the step may schedule another one.
    host_.StopTimer(id);
    step();
  });
}

TMainForm::TMainForm(const OwnArguments& own)
    : own_(own),
      internal_(InterpreterPorts{this}),
      multiScheduler_(*this, kMultiCommandTimer),
      delays_(*this) {
  ExecutePorts ports;
  ports.ui = this;
  ports.shell = &shell_;
  ports.browser = &browser_;
  ports.sound = &sound_;
  ports.dash = &dash_;
  ports.internal = &internal_;
  ports.calculator = &calculator_;
  ports.macros = &macros_;
  ports.multiScheduler = &multiScheduler_;
  ports.delays = &delays_;
  engine_ = std::make_unique<TExecuteEngine>(ExecuteData{}, ports);
}

TMainForm::~TMainForm() {
  engine_->Runner().Cancel();
  if (inputBrush_) ::DeleteObject(inputBrush_);
  if (MainForm == this) MainForm = nullptr;
}

bool TMainForm::Create() {
  MainForm = this;
  MyInit();
  const int w = ScaleDpi(460), h = ScaleDpi(64);
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) / 4;
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kMainWindowClass), kMainWindowTitle,
                    WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0, Application().Handle(), x, y, w, h))
    return false;
  FormCreate();
  return true;
}

void TMainForm::FormCreate() {
  CreateInputLine();
  RememberShowHide();
}

// --- The input line ------------------------------------------------------------

void TMainForm::CreateInputLine() {
  RECT r;
  ::GetClientRect(Handle(), &r);
  const int margin = ScaleDpi(8);
  wordEdit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, margin, margin,
                                r.right - 2 * margin, r.bottom - 2 * margin, Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInputId)),
                                Application().Instance_(), nullptr);
  if (!wordEdit_) return;
  ::SendMessageW(wordEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ::SetWindowLongPtrW(wordEdit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(wordEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMainForm::WordEditProc)));
  inputBrush_ = ::CreateSolidBrush(Colour(Settings.textbackcolor));
}

LRESULT CALLBACK TMainForm::WordEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TMainForm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  try {
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wp == VK_RETURN) {
      // Alt+Enter arrives as a system key; Shift and Alt are read now, as held on Enter.
      self->InputEnter(::GetKeyState(VK_SHIFT) < 0, msg == WM_SYSKEYDOWN || ::GetKeyState(VK_MENU) < 0);
      return 0;
    }
    if ((msg == WM_CHAR || msg == WM_SYSCHAR) && (wp == L'\r' || wp == L'\n')) return 0;
  } catch (...) {
    return 0;
  }
  return ::CallWindowProcW(self->editDefProc_, hwnd, msg, wp, lp);
}

void TMainForm::InputEnter(bool shift, bool alt) {
  DoExecuteArgs args;
  args.mycmdline = InputText();
  args.forcerunas = shift;
  args.forcebrowser = alt;
  args.iskeydown = true;
  RunTopLevel([this, args] { DoExecute(args); });
}

void TMainForm::SetNewWord(const String& text, bool selectAll) {
  if (!wordEdit_) return;
  ::SetWindowTextW(wordEdit_, W(text));
  if (selectAll) SelectAllInput();
  else DropSelection();
}

void TMainForm::ShowTextInMemo(const String& text, bool focus) {
  // The command window has no text view yet; the text goes to the input line.
  SetNewWord(text, true);
}

String TMainForm::InputText() {
  if (!wordEdit_) return {};
  const int n = ::GetWindowTextLengthW(wordEdit_);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(wordEdit_, buf.data(), n + 1);
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

void TMainForm::FocusInput() {
  if (wordEdit_) ::SetFocus(wordEdit_);
}

void TMainForm::ResetInputColour() {
  inputFailed_ = false;
  if (wordEdit_) ::InvalidateRect(wordEdit_, nullptr, TRUE);
}

void TMainForm::PaintFailColour() {
  inputFailed_ = true;
  if (wordEdit_) ::InvalidateRect(wordEdit_, nullptr, TRUE);
}

void TMainForm::SelectAllInput() {
  if (wordEdit_) ::SendMessageW(wordEdit_, EM_SETSEL, 0, -1);
}

void TMainForm::DropSelection() {
  if (!wordEdit_) return;
  const int n = ::GetWindowTextLengthW(wordEdit_);
  ::SendMessageW(wordEdit_, EM_SETSEL, static_cast<WPARAM>(n), n);
}

void TMainForm::ResetCurrentSearch() {
  CurrentItem.reset();
  SetNewWord(u"", true);
}

void TMainForm::SetInputText(const String& text) {
  SetNewWord(text, false);
  FocusInput();
}

void TMainForm::AsyncLaunchFailed(const String& command) {
  // What a synchronous failure shows: the fail colour, and the fail sound.
  PaintFailColour();
  DropSelection();
  sound_.PlayEventSound(EventSound::Failure);
}

// --- Showing, hiding and the system -------------------------------------------

void TMainForm::RememberShowHide() { lastShowHide_ = ::GetTickCount(); }

unsigned TMainForm::MsSinceShowHide() { return ::GetTickCount() - lastShowHide_; }

bool TMainForm::IsAppActive() {
  DWORD pid = 0;
  HWND front = ::GetForegroundWindow();
  if (!front) return false;
  ::GetWindowThreadProcessId(front, &pid);
  return pid == ::GetCurrentProcessId();
}

void TMainForm::ShowLauncher(int lockMs) {
  if (Visible() && MsSinceShowHide() < static_cast<unsigned>(lockMs)) return;
  HWND front = ::GetForegroundWindow();
  if (front && !IsAppActive()) prevForeground_ = front;
  Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  FocusInput();
  RememberShowHide();
}

void TMainForm::HideLauncher(int lockMs) {
  if (!Visible()) return;
  Hide();
  RememberShowHide();
}

void TMainForm::ShowIfInactive() {
  if (!IsAppActive()) ShowLauncher(230);
}

bool TMainForm::CheckAutoHideLogic() {
  if (!Settings.hotkeyhide || !Visible()) return false;
  if (!Settings.hide && ::GetForegroundWindow() != Handle()) return false;
  HideLauncher(230);
  return true;
}

bool TMainForm::PopAtCursor() { return Settings.popatcursor; }

void TMainForm::SetPopUpPosition() {
  POINT pt;
  if (!::GetCursorPos(&pt)) return;
  RECT wr;
  ::GetWindowRect(Handle(), &wr);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const RECT& area = mi.rcWork;
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  int x = pt.x + 8, y = pt.y + 8;
  if (x + w > area.right) x = area.right - w;
  if (y + h > area.bottom) y = area.bottom - h;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  ::SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TMainForm::ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }
bool TMainForm::AltDown() { return ::GetKeyState(VK_MENU) < 0; }

void TMainForm::SetDefaultCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

void TMainForm::ProcessMessages() { Application().ProcessMessages(); }

bool TMainForm::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

void TMainForm::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

void TMainForm::CloseMainWindow() {
  if (Handle()) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::HideDropDownList() { engine_->HideDropDownList(); }

void TMainForm::ShowError(const String& text) { ShowMessage(text); }

void TMainForm::ShowMessage(const String& text) {
  ::MessageBoxW(Handle(), W(text), W(String(kApplicationTitle)), MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TMainForm::ShowResultBox(const String& caption, const String& prompt, const String& value) {
  ::MessageBoxW(Handle(), W(prompt + value), W(caption), MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TMainForm::SetClipboardText(const String& text) {
  if (!OpenClipboardRetry(Handle())) return;
  ::EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = ::GlobalLock(mem)) {
      std::memcpy(p, text.c_str(), bytes);
      ::GlobalUnlock(mem);
      if (!::SetClipboardData(CF_UNICODETEXT, mem)) ::GlobalFree(mem);
    } else {
      ::GlobalFree(mem);
    }
  }
  ::CloseClipboard();
}

bool TMainForm::ClipboardHolds(const String& text) {
  if (!::OpenClipboard(Handle())) return false;
  bool same = false;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      same = FromW(p) == text;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return same;
}

WindowHandle TMainForm::PrevForegroundWindow() { return reinterpret_cast<WindowHandle>(prevForeground_); }

bool TMainForm::WindowExists(WindowHandle window) {
  return window && ::IsWindow(reinterpret_cast<HWND>(window));
}

void TMainForm::ForceForeground(WindowHandle window) {
  if (window) ForceForegroundWindow(reinterpret_cast<HWND>(window));
}

void TMainForm::SendCtrlV() { qx::SendCtrlV(); }

// --- Executing -------------------------------------------------------------------

bool TMainForm::DoExecute(const DoExecuteArgs& args) {
  try {
    return engine_->DoExecute(args);
  } catch (...) {
    // Nothing may unwind through the window procedure.
    return false;
  }
}

void TMainForm::RunTopLevel(std::function<void()> job) {
  if (closing_) return;
  // A request handled while a line is running (from its message pump) waits
  // until that line is done.
  if (engine_->Executing()) {
    Application().Post([this, job = std::move(job)]() mutable { RunTopLevel(std::move(job)); });
    return;
  }
  engine_->Runner().RunWhenIdle(std::move(job));
}

// --- Requests from outside ------------------------------------------------------

String TMainForm::ReadHandOff(bool* found) {
  bool present = false;
  const String text = ReadHandOffFile(HandOffPath(TempFolder()), &present);
  if (found) *found = present;
  return text;
}

StringList TMainForm::ProgramArguments() { return qx::ProgramArguments(); }

String TMainForm::ParamsAfterSwitch(StringView sw) { return GetParamsAfterSwitch(sw); }

void TMainForm::Execute(const DoExecuteArgs& args) {
  RunTopLevel([this, args] { DoExecute(args); });
}

bool TMainForm::PathExists(const String& path) { return qx::PathExists(path); }

void TMainForm::GetDrag(const String& path) {
  // The keyword editor that offers it as a new keyword is not part of the
  // program yet; the request is kept.
  received_.push_back({WM_MYSENDTO, path});
}

LRESULT TMainForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MYSENDTO:
    case WM_MYOPEN:
    case WM_MYCOMMAND:
    case WM_MYHIDE:
    case WM_MYHOTOPEN:
    case WM_MYINPUT:
    case WM_MYINPUTSEL:
      if (!closing_) HandleInstanceMessage(*this, msg);
      return 0;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lp) == wordEdit_ && inputBrush_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, Colour(inputFailed_ ? Settings.failcolor : Settings.textcolor));
        ::SetBkColor(dc, Colour(Settings.textbackcolor));
        return reinterpret_cast<LRESULT>(inputBrush_);
      }
      return TForm::OnMessage(msg, wp, lp);
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) FocusInput();
      return TForm::OnMessage(msg, wp, lp);
    case WM_CLOSE:
      if (closing_) return 0;
      closing_ = true;
      engine_->Runner().Cancel();
      StopAllTimers();
      SaveSettings();
      DestroyHandle();
      Application().Terminate(0);
      return 0;
    default:
      return TForm::OnMessage(msg, wp, lp);
  }
}

}  // namespace qx
