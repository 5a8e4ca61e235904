#include "support/win/HookManager.h"


#include "support/Messages.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The system calls a low-level hook on the thread that installed it, so the
// hook procedure finds its state through this thread's own pointer.
thread_local TKeyboardHookThread* tRunningHookThread = nullptr;

// The system drops a low-level hook that keeps it waiting too long, and after
// repeated time-outs removes it for good. Showing the launcher therefore never
// waits longer than this for the main window.
constexpr UINT kShowTimeoutMs = 200;

// Main thread only, like gLibrary: the hook thread reaches neither.
std::unique_ptr<THookManager> gHookManager;

using SetHookHandleFn = void(WINAPI*)(HHOOK);
struct {
  UniqueModule module;
  HOOKPROC hookProc = nullptr;
  SetHookHandleFn setHookHandle = nullptr;
  HHOOK hook = nullptr;
  bool loaded = false;
} gLibrary;

String ProgramFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const size_t slash = buf.find_last_of(L"\\/");
  return slash == std::wstring::npos ? String() : FromW(buf.substr(0, slash + 1));
}

}  // namespace

// --- Output ------------------------------------------------------------------

void TSystemHookOutput::Inject(const TInjectedKey* keys, size_t count) {
  INPUT inputs[6] = {};
  if (count > 6) count = 6;
  for (size_t i = 0; i < count; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = static_cast<WORD>(keys[i].vk);
    inputs[i].ki.dwFlags = keys[i].up ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
}

void TSystemHookOutput::ShowLauncher() {
  HWND target = target_;
  if (!target) target = FindWindowW(W(String(kMainWindowClass)), W(String(kMainWindowTitle)));
  if (!target) return;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(target, WM_MYHOTOPEN, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kShowTimeoutMs, &result);
}

// --- Hook thread -------------------------------------------------------------

TKeyboardHookThread::TKeyboardHookThread(int hookMode, uint32_t threshold, THookOutput& output)
    : FHookMode(hookMode), machine_(hookMode, threshold), output_(output) {
  ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thread_.reset(CreateThread(nullptr, 0, &ThreadProc, this, 0, &threadId_));
  // Wait until the thread has its message queue: a stop request posted before
  // that would be lost and the stop would wait for ever.
  if (thread_ && ready_) {
    const HANDLE waits[2] = {ready_.get(), thread_.get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  }
}

TKeyboardHookThread::~TKeyboardHookThread() { Terminate(); }

void TKeyboardHookThread::Terminate() {
  if (!thread_) return;
  terminated_ = true;
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

DWORD WINAPI TKeyboardHookThread::ThreadProc(void* self) {
  static_cast<TKeyboardHookThread*>(self)->Execute();
  return 0;
}

void TKeyboardHookThread::Execute() {
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
  tRunningHookThread = this;
  FHook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0);
  hookInstalled_ = FHook != nullptr;
  SetEvent(ready_.get());
  // Without a hook the loop still runs: the mode is then silently off.
  while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (FHook) UnhookWindowsHookEx(FHook);
  FHook = nullptr;
  hookInstalled_ = false;
  tRunningHookThread = nullptr;
}

LRESULT CALLBACK TKeyboardHookThread::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  TKeyboardHookThread* self = tRunningHookThread;
  if (code == HC_ACTION && self && (wParam == WM_KEYDOWN || wParam == WM_KEYUP)) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const TWinKeyDecision d =
        wParam == WM_KEYDOWN ? self->machine_.KeyDown(key->vkCode) : self->machine_.KeyUp(key->vkCode, GetTickCount());
    self->Perform(d);
    if (d.swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void TKeyboardHookThread::Perform(const TWinKeyDecision& d) {
  TInjectedKey keys[6];
  for (uint8_t i = 0; i < d.count; ++i) {
    switch (d.actions[i]) {
      case TWinKeyAction::SuppressStartMenu:
        output_.Inject(keys, SuppressStartMenuKeys(d.winKey, keys));
        break;
      case TWinKeyAction::SendCtrlEsc:
        output_.Inject(keys, CtrlEscKeys(d.shiftKey, d.winKey, keys));
        break;
      case TWinKeyAction::ShowLauncher:
        output_.ShowLauncher();
        break;
    }
  }
}

// --- Manager -------------------------------------------------------------------

void THookManager::StartHook(int hookMode, uint32_t twiceTime, THookOutput* output) {
  if (FThread) return;
  // Used by the hook thread; it holds only a window handle fixed at start.
  static TSystemHookOutput systemOutput;
  FThread = std::make_unique<TKeyboardHookThread>(hookMode, twiceTime, output ? *output : systemOutput);
}

void THookManager::StopHook() { FThread.reset(); }

// --- Entry points ------------------------------------------------------------------

bool LoadHookLibrary(int hookMode) {
  const char* exportName = hookMode == kHookModeWinR   ? "GlobalKeyBoardHook"
                           : hookMode == kHookModeWinZ ? "GlobalKeyBoardHookZ"
                                                       : nullptr;
  if (!exportName) return false;
  const String folder = ProgramFolder();
  if (folder.empty()) return false;
  // A global hook maps the library into every program on the desktop, so it
  // is taken from the program's own folder only, never from the search path
  // where a planted copy could be found first.
  const String path = folder + u"keysnare.dll";
  DWORD oldMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  UniqueModule module(
      LoadLibraryExW(W(path), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  SetThreadErrorMode(oldMode, nullptr);
  if (!module) return false;
  auto hookProc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module.get(), exportName)));
  auto setHandle =
      reinterpret_cast<SetHookHandleFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), "SetHookHandle")));
  if (!hookProc || !setHandle) return false;  // the module is freed here
  gLibrary.module = std::move(module);
  gLibrary.hookProc = hookProc;
  gLibrary.setHookHandle = setHandle;
  gLibrary.loaded = true;
  return true;
}

bool StartKeyboardHook(int hookMode, uint32_t twiceTime) {
  if (IsThreadHookMode(hookMode)) {
    gHookManager.reset();
    gHookManager = std::make_unique<THookManager>();
    gHookManager->StartHook(hookMode, twiceTime);
    return true;
  }
  if (!IsLibraryHookMode(hookMode)) return false;
  if (!gLibrary.loaded && !LoadHookLibrary(hookMode)) return false;
  // A second start must not leave the first global hook behind, unreachable.
  if (gLibrary.hook) UnhookWindowsHookEx(gLibrary.hook);
  gLibrary.hook = SetWindowsHookExW(WH_GETMESSAGE, gLibrary.hookProc, gLibrary.module.get(), 0);
  gLibrary.setHookHandle(gLibrary.hook);
  return gLibrary.hook != nullptr;
}

bool StopKeyboardHooks() {
  bool result = false;
  if (gHookManager) {
    gHookManager.reset();
    result = true;
  }
  if (gLibrary.loaded) {
    result = gLibrary.hook != nullptr && UnhookWindowsHookEx(gLibrary.hook) != FALSE;
    gLibrary.hook = nullptr;
    gLibrary.hookProc = nullptr;
    gLibrary.setHookHandle = nullptr;
    gLibrary.module.reset();
    gLibrary.loaded = false;
  }
  return result;
}


}  // namespace qx
