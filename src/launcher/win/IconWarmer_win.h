// The icon worker's port: warms the system's icon cache for the history and
// the keywords, so the list shows their icons without waiting.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "skin/Icons.h"
#include "store/Workers.h"

namespace qx {

class TIconWarmer final : public IconWarmPort {
 public:
  // What a row with the request's text would show. It reads the keyword and
  // tag lists, which belong to the main thread, so it runs there.
  using Decide = std::function<TIconRequest(const TIconWarmRequest& request)>;
  TIconWarmer(WorkerHostPort& host, Decide decide);

  // Called on the icon worker: asks the main thread which icon the row would
  // show, then extracts it here and lets it go. Returns early once the
  // program closes.
  void WarmIcon(const TIconWarmRequest& request) override;

  // How many icons were extracted so far (any thread).
  int Extracted() const { return extracted_.load(); }

 private:
  WorkerHostPort& host_;
  // Called on the main thread only; the worker copies the pointer into each
  // posted call, so a call still queued keeps it alive.
  std::shared_ptr<const Decide> decide_;
  std::atomic<int> extracted_{0};
};

// The decision of the result list: the row's rule chain under the program's
// settings and skin, caret at the end, not as the input line, no object.
class TRowIconLookup;
TIconWarmer::Decide RowIconDecision(std::shared_ptr<TRowIconLookup> lookup);

}  // namespace qx
