#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "store/ClipHistory.h"
#include "store/win/ClipboardViewer_win.h"
#include "engine/win/TextDesktop_win.h"
#include "support/win/tools_win.h"

namespace qx {
namespace {

// A hidden top-level window whose chain messages go to its viewer.
class ViewerWindow {
 public:
  explicit ViewerWindow(TClipboardViewer::ChangeHandler onChange) : viewer(std::move(onChange)) {
    static const ATOM cls = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"QxClipViewerTest";
      return ::RegisterClassW(&wc);
    }();
    EXPECT_NE(cls, 0);
    hwnd = ::CreateWindowExW(0, L"QxClipViewerTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), this);
    EXPECT_NE(hwnd, nullptr);
  }
  ~ViewerWindow() {
    viewer.Leave();
    ::DestroyWindow(hwnd);
  }
  TClipboardViewer viewer;
  HWND hwnd = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ViewerWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->viewer.HandleMessage(msg, wp, lp, result)) return result;
    return ::DefWindowProcW(h, msg, wp, lp);
  }
};

// Lets pending messages run until done() holds or about two seconds passed.
template <class F>
bool PumpUntil(F done) {
  for (int i = 0; i < 200; ++i) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    if (done()) return true;
    ::Sleep(10);
  }
  return done();
}

TEST(ClipboardWin, TextRoundTripsWithLineBreaks) {
  ASSERT_TRUE(SetClipboardTextRetry(nullptr, u"one\r\ntwo \u20AC"));
  EXPECT_EQ(GetClipboardTextRetry(kClipReadPauseMs), u"one\r\ntwo \u20AC");
  TWinClipboardSource source;
  EXPECT_TRUE(source.HasText());
  EXPECT_FALSE(ClipboardContentExcluded());
}

TEST(ClipboardWin, ReadingWaitsForAnotherHolderAndGivesUpAfterFiveAttempts) {
  ASSERT_TRUE(SetClipboardTextRetry(nullptr, u"held"));
  auto holdFor = [](DWORD ms, std::atomic<bool>& opened) {
    return std::thread([ms, &opened] {
      // The clipboard is held by a window of another thread, as another
      // program's would be.
      HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      if (owner && ::OpenClipboard(owner)) {
        opened = true;
        ::Sleep(ms);
        ::CloseClipboard();
      }
      opened = true;
      if (owner) ::DestroyWindow(owner);
    });
  };
  {
    std::atomic<bool> opened{false};
    std::thread t = holdFor(60, opened);
    while (!opened) ::Sleep(1);
    EXPECT_EQ(GetClipboardTextRetry(100), u"held");  // up to 400 ms of pauses
    t.join();
  }
  {
    std::atomic<bool> opened{false};
    std::thread t = holdFor(1500, opened);
    while (!opened) ::Sleep(1);
    EXPECT_EQ(GetClipboardTextRetry(5), std::nullopt);  // 20 ms of pauses
    t.join();
  }
}

TEST(ClipboardWin, ChainRecordsChangesAndFollowsARemovedNeighbour) {
  int firstCalls = 0;
  TClipList history;
  TClipboardTracking tracking;
  TWinClipboardSource source;
  ViewerWindow first([&] { ++firstCalls; });
  ViewerWindow second([&] { RecordClipboardChange(source, history, tracking, {}, 1.0 + history.Count()); });

  ASSERT_TRUE(first.viewer.Join(first.hwnd));
  ASSERT_TRUE(second.viewer.Join(second.hwnd));
  EXPECT_EQ(second.viewer.NextClipboardViewer(), reinterpret_cast<intptr_t>(first.hwnd));
  PumpUntil([] { return false; });  // the joins' own notifications
  history.Clear();
  firstCalls = 0;

  ASSERT_TRUE(SetClipboardTextRetry(second.hwnd, u"line1\r\nline2"));
  ASSERT_TRUE(PumpUntil([&] { return history.Count() == 1 && firstCalls == 1; }))
      << history.Count() << " " << firstCalls;
  EXPECT_EQ(history.Strings(0), u"line1{BR}line2");
  EXPECT_EQ(tracking.LastClipboardText, u"line1{BR}line2");

  // The neighbour leaves: the second window now ends the chain.
  first.viewer.Leave();
  EXPECT_FALSE(first.viewer.InChain());
  ASSERT_TRUE(PumpUntil([&] { return second.viewer.NextClipboardViewer() == 0; }));
  ASSERT_TRUE(SetClipboardTextRetry(second.hwnd, u"after"));
  ASSERT_TRUE(PumpUntil([&] { return history.Count() == 2; }));
  EXPECT_EQ(history.Strings(1), u"after");
  EXPECT_EQ(firstCalls, 1);
}

TEST(ClipboardWin, ContentMarkedForNoHistoryIsNotRecorded) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ASSERT_TRUE(::EmptyClipboard());
  const wchar_t text[] = L"password";
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(::GlobalLock(mem), text, sizeof text);
  ::GlobalUnlock(mem);
  ::SetClipboardData(CF_UNICODETEXT, mem);
  HGLOBAL flag = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
  const DWORD zero = 0;
  std::memcpy(::GlobalLock(flag), &zero, sizeof zero);
  ::GlobalUnlock(flag);
  ::SetClipboardData(::RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), flag);
  ::CloseClipboard();

  EXPECT_TRUE(ClipboardContentExcluded());
  TWinClipboardSource source;
  TClipList history;
  TClipboardTracking tracking;
  EXPECT_FALSE(RecordClipboardChange(source, history, tracking, {}, 1));
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_EQ(tracking.LastClipboardText, u"password");
}

// What the program itself puts on the clipboard (a pasted text, a password, a
// rewritten text) is not a copy of the user's: it stays out of the history,
// and the user's next copy is recorded again.
TEST(ClipboardWin, OwnWritesAreNotRecorded) {
  TWinClipboardSource source;
  TClipList history;
  TClipboardTracking tracking;
  TWinClipboardText own;
  ASSERT_TRUE(own.WriteText(u"generated secret"));
  EXPECT_TRUE(ClipboardHoldsOwnWrite());
  EXPECT_FALSE(RecordClipboardChange(source, history, tracking, {}, 1));
  EXPECT_TRUE(history.IsEmpty());

  ASSERT_TRUE(SetClipboardTextRetry(nullptr, u"the user's copy"));
  EXPECT_FALSE(ClipboardHoldsOwnWrite());
  EXPECT_TRUE(RecordClipboardChange(source, history, tracking, {}, 2));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Strings(0), u"the user's copy");
}

}  // namespace
}  // namespace qx
