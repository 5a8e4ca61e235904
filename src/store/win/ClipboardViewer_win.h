// The main window's membership in the system clipboard viewer chain, and
// reading clipboard text with retries while another program holds the
// clipboard open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "store/ClipHistory.h"
#include "support/Text.h"

namespace qx {

inline constexpr int kClipboardAttempts = 5;

// The clipboard as the capture rules see it.
class TWinClipboardSource : public IClipboardSource {
 public:
  bool HasText() override;
  // The clipboard text (CF_UNICODETEXT), with up to 5 attempts and pauseMs
  // between failed ones; nullopt when it stayed unreadable or holds no text.
  std::optional<String> ReadTextRetry(int pauseMs) override;
  // Whether the last reading found formats by which a clipboard owner (a
  // password manager, for example) asks histories to leave its content alone,
  // or the program's own write.
  bool ExcludedFromHistory() override;

 private:
  bool declined_ = false;  // found by the last reading
};

// One window in the viewer chain. NextClipboardViewer is the window that
// follows it: 0 when none, -1 while this window is not in the chain.
class TClipboardViewer {
 public:
  static constexpr intptr_t kNotInChain = -1;

  // Called for each clipboard change, after it was passed down the chain.
  using ChangeHandler = std::function<void()>;
  explicit TClipboardViewer(ChangeHandler onChange) : onChange_(std::move(onChange)) {}
  ~TClipboardViewer();  // leaves the chain
  TClipboardViewer(const TClipboardViewer&) = delete;
  TClipboardViewer& operator=(const TClipboardViewer&) = delete;

  intptr_t NextClipboardViewer() const { return next_; }
  bool InChain() const { return next_ != kNotInChain; }

  // Joins the chain (leaving it first when already in it); false on failure.
  bool Join(HWND window);
  void Leave();

  // The window procedure's handlers; each returns the message result.
  LRESULT WMDrawClipboard(WPARAM wParam, LPARAM lParam);
  LRESULT WMChangeCBChain(WPARAM wParam, LPARAM lParam);
  // Handles the two chain messages; false for any other message.
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  HWND NextWindow() const { return reinterpret_cast<HWND>(next_); }
  // The window that follows this one; never this window itself, whose
  // messages would otherwise go round in a loop.
  void SetNext(HWND next) { next_ = next == window_ ? 0 : reinterpret_cast<intptr_t>(next); }
  bool HasNext() const { return next_ != 0 && next_ != kNotInChain; }

  ChangeHandler onChange_;
  HWND window_ = nullptr;
  intptr_t next_ = kNotInChain;
};

}  // namespace qx
