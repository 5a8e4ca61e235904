// Typing into the real program as a user does: keys through the system's input
// queue into its focused input line, the line read back from the window, Enter
// running the keyword, and a screenshot of what the user sees.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// An edit on a thread of its own, as another program's window would be, that
// records the key messages it gets.
class RecordingEdit {
 public:
  RecordingEdit() {
    thread_ = std::thread([this] { Run(); });
    WaitUntil([this] { return ready_.load(); }, 5000);
  }
  ~RecordingEdit() {
    if (frame_) ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND Edit() const { return edit_; }
  struct Key {
    UINT msg;
    WPARAM wp;
    UINT scan;
  };
  static std::vector<Key> Keys() {
    std::lock_guard lock(mutex_);
    return keys_;
  }
  static void ClearKeys() {
    std::lock_guard lock(mutex_);
    keys_.clear();
  }

 private:
  void Run() {
    frame_ = ::CreateWindowExW(0, L"STATIC", L"typing target", WS_POPUP | WS_VISIBLE, 100, 100, 300, 60, nullptr,
                               nullptr, nullptr, nullptr);
    edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 290, 24, frame_, nullptr,
                              nullptr, nullptr);
    editProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingEdit::Proc)));
    // STATIC frames do not close themselves.
    frameProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingEdit::FrameProc)));
    ready_ = true;
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) {
      std::lock_guard lock(mutex_);
      keys_.push_back({msg, wp, static_cast<UINT>((lp >> 16) & 0xFF)});
    }
    return ::CallWindowProcW(editProc_, h, msg, wp, lp);
  }
  static LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
      ::DestroyWindow(h);
      ::PostQuitMessage(0);
      return 0;
    }
    return ::CallWindowProcW(frameProc_, h, msg, wp, lp);
  }
  static inline std::mutex mutex_;
  static inline std::vector<Key> keys_;
  static inline WNDPROC editProc_ = nullptr;
  static inline WNDPROC frameProc_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND frame_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace

TEST(TypingHarness, KeysArriveAsFromAKeyboard) {
  RecordingEdit target;
  ASSERT_NE(target.Edit(), nullptr);
  RecordingEdit::ClearKeys();
  // Lower and upper case, a shifted symbol, a blank, and a character no key of
  // the layout makes. Each character has been handled when TypeText returns:
  // the text read back right after it already holds it.
  const std::wstring text = L"aB! \u20AC";
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_TRUE(TypeText(target.Edit(), text.substr(i, 1)));
    ASSERT_EQ(WindowText(target.Edit()), text.substr(0, i + 1));
  }

  size_t downs = 0, chars = 0, ups = 0;
  bool shifted = false;
  for (const auto& k : RecordingEdit::Keys()) {
    if (k.msg == WM_KEYDOWN) ++downs;
    if (k.msg == WM_CHAR) ++chars;
    if (k.msg == WM_KEYUP) ++ups;
    if (k.msg == WM_KEYDOWN && k.wp == VK_SHIFT) shifted = true;
    // Every key that has a key code comes with the keyboard's scan code.
    if ((k.msg == WM_KEYDOWN || k.msg == WM_KEYUP) && k.wp != VK_PACKET) {
      EXPECT_NE(k.scan, 0u) << "vk " << k.wp;
    }
  }
  EXPECT_EQ(chars, 5u);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(downs, ups);
  EXPECT_GE(downs, 7u);  // five characters and Shift twice

  // Keys go to the window that has the focus: Shift+Home selects the line
  // before the caret, Delete removes it.
  ASSERT_TRUE(PressKey(VK_LEFT));
  ASSERT_TRUE(PressKey(VK_HOME, kShift));
  ASSERT_TRUE(PressKey(VK_DELETE));
  EXPECT_EQ(WindowText(target.Edit()), L"\u20AC");
}

TEST(TypingE2e, TypedKeywordArrivesAndEnterRunsIt) {
  ASSERT_TRUE(fs::exists(RecorderExe()));
  LauncherProcess p(SettingsText().Keyword("kw", RecorderCommand(), "$P$").Shown());
  const fs::path out = RecorderReport(p);
  HWND main = nullptr;
  {
    const RecorderOutput recording(p);
    main = StartAndWait(p);
  }
  ASSERT_NE(main, nullptr) << p.StartError();
  HWND edit = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));

  ASSERT_TRUE(TypeText(edit, L"kw one"));
  // Whatever the line offers after the typed text, the typed text is there.
  const std::wstring typed = WindowText(edit);
  EXPECT_EQ(typed.rfind(L"kw one", 0), 0u) << Utf8(typed);
  SaveScreenshot("typing-kw-one");

  ASSERT_TRUE(PressKey(VK_RETURN));
  std::string report;
  EXPECT_TRUE(WaitUntil([&] { return (report = ReadAll(out)).find("end\n") != std::string::npos; })) << report;
  EXPECT_NE(report.find("argc=1\narg=one\n"), std::string::npos) << report;
}
