#include "launcher/win/IconWarmer_win.h"

#include <windows.h>

#include "cmdwindow/win/RowIconLookup_win.h"
#include "skin/win/IconsDraw_win.h"
#include "support/MyShellCtrlsCore.h"

namespace qx {

namespace {

// One decision handed to the main thread; shared so that a worker that gives
// up at closing leaves nothing dangling. icon is written on the main thread
// before done is set, and read by the worker only after it saw done.
struct TPendingLook {
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TIconRequest icon;
  ~TPendingLook() {
    if (done) ::CloseHandle(done);
  }
};

constexpr DWORD kClosingPollMs = 50;

}  // namespace

TIconWarmer::TIconWarmer(WorkerHostPort& host, Decide decide)
    : host_(host), decide_(std::make_shared<const Decide>(std::move(decide))) {}

void TIconWarmer::WarmIcon(const TIconWarmRequest& request) {
  auto pending = std::make_shared<TPendingLook>();
  if (!pending->done) return;
  host_.PostToMainThread([pending, decide = decide_, request] {
    if (!ShutdownStopRequested.load()) pending->icon = (*decide)(request);
    ::SetEvent(pending->done);
  });
  while (::WaitForSingleObject(pending->done, kClosingPollMs) == WAIT_TIMEOUT) {
    if (ShutdownStopRequested.load()) return;
  }
  if (pending->icon.kind == TIconKind::None) return;
  // The extraction fills the system's cache; the icon itself is not kept.
  if (LoadRequestedIcon(pending->icon)) extracted_.fetch_add(1);
}

TIconWarmer::Decide RowIconDecision(std::shared_ptr<TRowIconLookup> lookup) {
  return [lookup](const TIconWarmRequest& request) {
    TIconLookupContext ctx = lookup->Context();
    const int caret = static_cast<int>(request.text.size());
    return GetItemTitleAndIcon(request.text, caret, request.enabledOnly, false, nullptr, request.allowNetwork,
                               request.size, ctx)
        .icon;
  };
}

}  // namespace qx
