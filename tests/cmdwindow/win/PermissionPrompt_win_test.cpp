// A page's request answered through the real permission dialog: the dialog
// shows the question with its buttons, Enter takes the refusing default,
// and a click on a granting button lets the request through.
#include "cmdwindow/win/PermissionPrompt_win.h"

#include <functional>
#include <memory>
#include <vector>

#include "cmdwindow/BrowserFakes.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "ui/Control.h"
#include "ui/MessageDlgCaptions.h"
#include "ui/WinText.h"
#include "ui/win/ControlHost.h"

using namespace qx;
using namespace qx::test;

namespace {

using Calls = std::vector<String>;

// The defaults are chosen so that an expectation can't pass by accident: box stays null when no
// dialog was found, and ownerEnabled starts true, so a false value shows that the dialog was
// really inspected.
struct ShownDialog {
  HWND box = nullptr;
  String caption;
  String text;
  std::vector<HWND> buttons;
  StringList captions;
  bool topmost = false;
  bool ownerEnabled = true;
};

// Runs act on the permission dialog once it shows; what it showed is kept.
void WhenShown(HWND owner, ShownDialog& seen, std::function<void(const ShownDialog&)> act) {
  // Must be called before the request is made. The dialog is modal, so the request returns only
  // once it is answered; the posted function runs inside the dialog's own message loop. It keeps a
  // reference to seen, which must still be alive when the function runs.
  Application().Post([owner, &seen, act] {
    seen.box = ::FindWindowW(kMessageFormClass, L"Permission required");
    // Without a dialog act is not run, so act may rely on a valid box.
    if (!seen.box) return;
    seen.caption = WindowText(seen.box);
    seen.topmost = (::GetWindowLongW(seen.box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    seen.ownerEnabled = owner && ::IsWindowEnabled(owner);
    // Children come in z-order, and buttons and captions are filled side by side, so the same
    // index in both means the same button. The tests pick buttons by that index.
    for (HWND c = ::GetWindow(seen.box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[16] = {};
      ::GetClassNameW(c, cls, 16);
      if (lstrcmpiW(cls, L"Button") == 0) {
        seen.buttons.push_back(c);
        seen.captions.push_back(WindowText(c));
      } else if (lstrcmpiW(cls, L"Static") == 0 && !WindowText(c).empty()) {
        seen.text = WindowText(c);
      }
    }
    act(seen);
  });
}

// The key goes to whichever control has the focus, so the dialog's own default decides the answer.
// It is posted, not sent, and is handled after act has returned. With no focus the first button
// gets it, which needs a non-empty list.
void PressEnter(const ShownDialog& d) {
  ::PostMessageW(::GetFocus() ? ::GetFocus() : d.buttons.front(), WM_KEYDOWN, VK_RETURN, 1);
}

class PermissionPromptWin : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    state.BrowserConnect = true;
    state.BrowserUrl = u"https://app.example.com/";
    browser.engine.location = u"https://app.example.com/page";
    keyword.keywords = u"app";
    browser.liveKeywords.insert(&keyword);
    prompt = std::make_unique<TWinPermissionPrompt>(Parent());
    protocol = std::make_unique<TPageProtocol>(state, settings, launcher, browser, *prompt);
  }
  Calls& Scripts() { return browser.engine.scripts; }

  TBrowserState state;
  TSettings settings;
  qxtest::FakePageLauncher launcher;
  qxtest::FakePageBrowser browser;
  TExeWord keyword;
  std::unique_ptr<TWinPermissionPrompt> prompt;
  // Declared last and so destroyed first, before the prompt and the fakes it was constructed with.
  std::unique_ptr<TPageProtocol> protocol;
};

// The id comes back in the reply, hence the u"7" in the expected scripts.
const String kOpenUrl = u"{\"method\":\"open_url\",\"id\":7,\"params\":{\"url\":\"https://x.org/\"}}";

}  // namespace

// BrowserKeyword is left unset here, which leads to the two-button dialog for an unknown source.
TEST_F(PermissionPromptWin, UnknownSourceEnterRefusesAndAllowLetsTheRequestThrough) {
  ShownDialog seen;
  WhenShown(Parent(), seen, PressEnter);
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  ASSERT_NE(seen.box, nullptr);
  EXPECT_EQ(seen.captions, (StringList{u"Allow", u"Don't allow"}));
  EXPECT_EQ(seen.text, UnknownSourcePromptText(kLevelOpenUrl, u"The URL that will be opened:\r\n\"https://x.org/\""));
  EXPECT_FALSE(seen.ownerEnabled);  // modal to the program's window
  EXPECT_FALSE(seen.topmost);
  EXPECT_EQ(Scripts(), Calls{ErrorReplyScript(kForbiddenCode, kForbiddenMessage, u"7")});
  EXPECT_TRUE(launcher.calls.empty());

  // Drops the refusal, so the next comparison sees the second reply alone.
  Scripts().clear();
  ShownDialog second;
  WhenShown(Parent(), second, [](const ShownDialog& d) { ::SendMessageW(d.buttons[0], BM_CLICK, 0, 0); });
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  EXPECT_EQ(Scripts(), Calls{SuccessReplyScript(u"7")});
  EXPECT_EQ(launcher.calls, Calls{u"openurl=https://x.org/"});
  EXPECT_EQ(::FindWindowW(kMessageFormClass, nullptr), nullptr);  // gone after answering
}

TEST_F(PermissionPromptWin, KeywordDialogDefaultsToDontAllowAndAlwaysAllowIsRemembered) {
  state.BrowserKeyword = &keyword;
  // Makes the dialog topmost; the test above leaves the setting alone and expects an ordinary
  // window.
  settings.stayontop = true;
  ShownDialog seen;
  WhenShown(Parent(), seen, PressEnter);
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  ASSERT_NE(seen.box, nullptr);
  EXPECT_EQ(seen.captions, (StringList{u" Allow once ", u" Always allow ", u" Don't allow "}));
  EXPECT_EQ(seen.text, KeywordPromptText(kLevelOpenUrl, u"app", u"The URL that will be opened:\r\n\"https://x.org/\""));
  EXPECT_TRUE(seen.topmost);
  EXPECT_EQ(Scripts(), Calls{ErrorReplyScript(kForbiddenCode, kForbiddenMessage, u"7")});
  // Refusing stores nothing: the level is still -1, so the following requests ask again.
  EXPECT_EQ(keyword.permissionlevel, -1);

  // Closing the dialog refuses too.
  Scripts().clear();
  ShownDialog closed;
  WhenShown(Parent(), closed, [](const ShownDialog& d) { ::PostMessageW(d.box, WM_CLOSE, 0, 0); });
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  ASSERT_NE(closed.box, nullptr);
  EXPECT_EQ(Scripts(), Calls{ErrorReplyScript(kForbiddenCode, kForbiddenMessage, u"7")});

  Scripts().clear();
  ShownDialog always;
  // Index 1 is " Always allow ", which also stores the level on the keyword.
  WhenShown(Parent(), always, [](const ShownDialog& d) { ::SendMessageW(d.buttons[1], BM_CLICK, 0, 0); });
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  EXPECT_EQ(Scripts(), Calls{SuccessReplyScript(u"7")});
  EXPECT_EQ(keyword.permissionlevel, kLevelOpenUrl);

  // Remembered: the next request of that level asks nothing.
  Scripts().clear();
  ShownDialog none;
  WhenShown(Parent(), none, PressEnter);
  protocol->EdgeBrowserWebMessageReceived(kOpenUrl);
  // No dialog ran a message loop this time, so the posted function is still queued. It has to run
  // now, while none exists; it finds no window and leaves box null.
  Application().ProcessMessages();
  EXPECT_EQ(none.box, nullptr);
  EXPECT_EQ(Scripts(), Calls{SuccessReplyScript(u"7")});
}
