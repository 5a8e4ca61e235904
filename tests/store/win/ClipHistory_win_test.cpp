#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "common/WinTest.h"
#include "store/ClipHistory.h"
#include "store/win/ClipboardViewer_win.h"
#include "engine/win/TextDesktop_win.h"
#include "support/win/tools_win.h"

namespace qx {
namespace {

// Puts text on the clipboard as another program (the user's copy) would.
bool CopyAsAnotherProgram(HWND owner, const String& text) {
  if (!::OpenClipboard(owner)) return false;
  bool ok = false;
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (::EmptyClipboard()) {
    if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      std::memcpy(::GlobalLock(mem), text.c_str(), bytes);
      ::GlobalUnlock(mem);
      ok = ::SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
      if (!ok) ::GlobalFree(mem);
    }
  }
  ::CloseClipboard();
  return ok;
}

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

// Lets pending messages run until done() holds or its bound passed.
template <class F>
bool PumpUntil(F done) {
  const ULONGLONG end = ::GetTickCount64() + qxtest::Patient(2000);
  while (::GetTickCount64() < end) {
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
  ASSERT_TRUE(CopyAsAnotherProgram(nullptr, u"one\r\ntwo \u20AC"));
  TWinClipboardSource source;
  EXPECT_TRUE(source.HasText());
  EXPECT_EQ(source.ReadTextRetry(kClipReadPauseMs), u"one\r\ntwo \u20AC");
  EXPECT_FALSE(source.ExcludedFromHistory());
}

TEST(ClipboardWin, ReadingWaitsForAnotherHolderAndGivesUpAfterFiveAttempts) {
  ASSERT_TRUE(CopyAsAnotherProgram(nullptr, u"held"));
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
    EXPECT_EQ(TWinClipboardSource().ReadTextRetry(100), u"held");  // up to 400 ms of pauses
    t.join();
  }
  {
    std::atomic<bool> opened{false};
    std::thread t = holdFor(1500, opened);
    while (!opened) ::Sleep(1);
    EXPECT_EQ(TWinClipboardSource().ReadTextRetry(5), std::nullopt);  // 20 ms of pauses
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
  qxtest::PumpFor(2000);  // the joins' own notifications
  history.Clear();
  firstCalls = 0;

  ASSERT_TRUE(CopyAsAnotherProgram(second.hwnd, u"line1\r\nline2"));
  ASSERT_TRUE(PumpUntil([&] { return history.Count() == 1 && firstCalls == 1; }))
      << history.Count() << " " << firstCalls;
  EXPECT_EQ(history.Strings(0), u"line1{BR}line2");
  EXPECT_EQ(tracking.LastClipboardText, u"line1{BR}line2");

  // The neighbour leaves: the second window now ends the chain.
  first.viewer.Leave();
  EXPECT_FALSE(first.viewer.InChain());
  ASSERT_TRUE(PumpUntil([&] { return second.viewer.NextClipboardViewer() == 0; }));
  ASSERT_TRUE(CopyAsAnotherProgram(second.hwnd, u"after"));
  ASSERT_TRUE(PumpUntil([&] { return history.Count() == 2; }));
  EXPECT_EQ(history.Strings(1), u"after");
  EXPECT_EQ(firstCalls, 1);
}

// A window that joins again while the system still holds it at the head of
// the chain (its own state lost, as after a failed join) is told itself as
// the next viewer: it must never pass messages to itself, or they loop.
TEST(ClipboardWin, ARejoinNeverMakesTheWindowItsOwnSuccessor) {
  int calls = 0;
  ViewerWindow w([&] { ++calls; });
  ASSERT_NE(::SetClipboardViewer(w.hwnd), w.hwnd);  // in the chain behind the viewer's back
  ASSERT_TRUE(w.viewer.Join(w.hwnd));
  EXPECT_NE(w.viewer.NextClipboardViewer(), reinterpret_cast<intptr_t>(w.hwnd));
  qxtest::PumpFor(500);
  calls = 0;
  ASSERT_TRUE(CopyAsAnotherProgram(w.hwnd, u"once"));
  ASSERT_TRUE(PumpUntil([&] { return calls >= 1; }));
  qxtest::PumpFor(300);
  EXPECT_EQ(calls, 1);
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

  TWinClipboardSource source;
  EXPECT_EQ(source.ReadTextRetry(kClipReadPauseMs), u"password");
  EXPECT_TRUE(source.ExcludedFromHistory());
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

  ASSERT_TRUE(CopyAsAnotherProgram(nullptr, u"the user's copy"));
  EXPECT_FALSE(ClipboardHoldsOwnWrite());
  EXPECT_TRUE(RecordClipboardChange(source, history, tracking, {}, 2));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Strings(0), u"the user's copy");
}

}  // namespace
}  // namespace qx
