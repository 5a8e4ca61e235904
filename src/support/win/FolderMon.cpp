#include "support/win/FolderMon.h"

#include <vector>

#include "support/TextFile.h"
#include "ui/WinText.h"

namespace qx {

namespace {

constexpr UINT kMsgFolderChange = WM_APP + 0x110;
constexpr DWORD kBufferBytes = 32768;
// Starting and ending a worker take one system call each; the bound only
// guards the owner's thread against a call that never returns.
constexpr DWORD kDetachWaitMs = 5000;

thread_local HWND tDispatchWindow = nullptr;

}  // namespace

struct TFolderMonWorker::Report {
  TFolderMonWorker* worker;
  const TFolderItemInfo* info;
};

// --- Worker ----------------------------------------------------------------------

TFolderMonWorker::TFolderMonWorker(TFolderMon* owner) : Owner(owner) {}

TFolderMonWorker::~TFolderMonWorker() = default;

std::shared_ptr<TFolderMonWorker> TFolderMonWorker::Create(TFolderMon* AOwner) {
  if (!AOwner) throw EFolderMonError("Reference to TFolderMon instance must be specified");
  std::shared_ptr<TFolderMonWorker> w(new TFolderMonWorker(AOwner));
  w->FMonFilter = ChangeFilterBits(AOwner->MonitoredChanges());
  w->subFolders_ = AOwner->MonitorSubFolders();
  w->folderPath_ = AOwner->Folder();
  w->dispatch_ = DispatchWindow();
  w->stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  w->watching_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE folder = CreateFileW(W(AOwner->Folder()), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  w->FFolder.reset(folder);
  // The thread holds its own reference, so the worker outlives a monitor that
  // is freed while a report is on its way.
  auto ref = std::make_unique<std::shared_ptr<TFolderMonWorker>>(w);
  w->thread_.reset(CreateThread(nullptr, 0, &ThreadProc, ref.get(), 0, nullptr));
  if (!w->thread_) return w;  // no thread: the monitor stays active but silent
  ref.release();              // now the thread's
  // The system collects changes only from the first wait on: returning before
  // it is in place would lose the changes the caller makes right after.
  if (w->watching_) {
    const HANDLE waits[2] = {w->watching_.get(), w->thread_.get()};
    WaitForMultipleObjects(2, waits, FALSE, kDetachWaitMs);
  }
  return w;
}

DWORD WINAPI TFolderMonWorker::ThreadProc(void* param) {
  std::unique_ptr<std::shared_ptr<TFolderMonWorker>> ref(static_cast<std::shared_ptr<TFolderMonWorker>*>(param));
  (*ref)->Execute();
  return 0;
}

void TFolderMonWorker::Execute() {
  if (!FFolder || !stop_ || !dispatch_) return;  // nothing can be reported
  UniqueKernelHandle ioDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ioDone) return;
  std::vector<DWORD> buffer(kBufferBytes / sizeof(DWORD));  // records are DWORD-aligned
  while (!detached_) {
    OVERLAPPED ov = {};
    ov.hEvent = ioDone.get();
    if (!ReadDirectoryChangesW(FFolder.get(), buffer.data(), kBufferBytes, subFolders_, FMonFilter, nullptr, &ov,
                               nullptr))
      return;
    if (watching_) SetEvent(watching_.get());
    const HANDLE waits[2] = {ioDone.get(), stop_.get()};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    DWORD bytes = 0;
    if (woke != WAIT_OBJECT_0) {
      // The buffer must stay alive until the system has let go of it.
      CancelIoEx(FFolder.get(), &ov);
      GetOverlappedResult(FFolder.get(), &ov, &bytes, TRUE);
      return;
    }
    if (!GetOverlappedResult(FFolder.get(), &ov, &bytes, FALSE)) return;
    if (detached_) return;
    if (bytes == 0) {
      // Too many changes at once: they are lost; wait for the next. A folder
      // that is gone would answer every wait at once: end instead of spinning.
      if (!DirectoryExists(folderPath_)) return;
      continue;
    }
    for (const TFolderItemInfo& info : ParseFolderChanges(buffer.data(), bytes)) {
      if (detached_) return;
      Report report{this, &info};
      // Synchronous: the next record waits until the owner has handled this one.
      SendMessageW(dispatch_, kMsgFolderChange, 0, reinterpret_cast<LPARAM>(&report));
    }
  }
}

void TFolderMonWorker::Deliver(const TFolderItemInfo& info) {
  // The owner may have let this worker go while the report was on its way.
  if (!Owner || detached_) return;
  // A copy: the handler may free the monitor that holds the original.
  const TFolderMon::TFolderChangeEvent handler = Owner->OnFolderChange;
  if (!handler) return;
  const std::shared_ptr<TFolderMonWorker> keep = shared_from_this();
  dispatching_ = true;
  try {
    handler(*Owner, info);
  } catch (...) {
    // A report runs inside a window procedure: nothing may unwind through it.
  }
  dispatching_ = false;
}

void TFolderMonWorker::Detach() {
  Owner = nullptr;
  detached_ = true;
  if (stop_) SetEvent(stop_.get());
  // From inside one of this worker's own reports the thread is waiting for us
  // to return: it ends by itself right after.
  if (dispatching_ || !thread_) return;
  const ULONGLONG deadline = GetTickCount64() + kDetachWaitMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    const HANDLE thread = thread_.get();
    const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;
    // A report already sent by the worker: taking it lets the worker go on
    // to its end (the report itself is dropped, the owner being gone).
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

LRESULT CALLBACK TFolderMonWorker::DispatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kMsgFolderChange) {
    const auto* report = reinterpret_cast<const Report*>(lParam);
    report->worker->Deliver(*report->info);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND TFolderMonWorker::DispatchWindow() {
  // One message-only window per thread that activates monitors: reports are
  // handled on that thread, in its message loop.
  if (tDispatchWindow && IsWindow(tDispatchWindow)) return tDispatchWindow;
  static const wchar_t kClass[] = L"TFolderMonDispatch";
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DispatchProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);  // fails harmlessly when another thread registered it
  tDispatchWindow = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  return tDispatchWindow;
}

// --- Monitor ---------------------------------------------------------------------

TFolderMon::~TFolderMon() { Deactivate(); }

void TFolderMon::Activate() {
  if (FWorker) return;
  if (FMonitoredChanges.Empty()) throw EFolderMonError("Please specify event(s) to be monitored");
  if (FFolder.empty() || !DirectoryExists(FFolder)) throw EFolderMonError("Please supply valid/existing folder");
  FWorker = TFolderMonWorker::Create(this);
  if (OnActivated) OnActivated(*this);
}

void TFolderMon::Deactivate() {
  if (!FWorker) return;
  const std::shared_ptr<TFolderMonWorker> worker = std::move(FWorker);
  FWorker.reset();
  worker->Detach();
  if (OnDeactivated) OnDeactivated(*this);
}

void TFolderMon::SetFolder(const String& folder) {
  if (SameText(folder, FFolder)) return;
  if (IsActive())
    throw EFolderMonError(
        "Currently still actively monitoring a folder. Please deactivate before changing monitored folder.");
  FFolder = folder;
}

void TFolderMon::SetMonitoredChanges(TChangeTypes changes) {
  if (changes == FMonitoredChanges) return;
  if (IsActive()) throw EFolderMonError("The monitor must be deactivated before changing the monitored event(s)");
  FMonitoredChanges = changes;
}

void TFolderMon::SetMonitorSubFolders(bool sub) {
  if (sub == FMonitorSubFolders) return;
  if (IsActive()) throw EFolderMonError("Please deactivate the monitor first");
  FMonitorSubFolders = sub;
}

}  // namespace qx
