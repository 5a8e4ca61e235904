// The input assist popup over real edit controls: opening after the wait,
// cycling modes from the popup, choosing into the line or the editor.
#include "common/WinTest.h"
#include "launcher/win/InputAssist_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Setup.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

using qxtest::PumpUntil;

void Pump(DWORD ms) {
  qxtest::PumpFor(ms);
}

String TextOf(HWND h) {
  wchar_t buf[512] = {};
  const int n = GetWindowTextW(h, buf, 512);
  return FromW(buf, static_cast<size_t>(n));
}

// Holds a key down in this thread's key state while it lives.
struct HeldKey {
  int vk;
  explicit HeldKey(int k) : vk(k) { Set(0x80); }
  ~HeldKey() { Set(0); }
  void Set(BYTE v) {
    BYTE ks[256];
    GetKeyboardState(ks);
    ks[vk] = v;
    SetKeyboardState(ks);
  }
};

// A launcher stand-in: a real edit as the line and a multi-line edit as the
// command window's editor; what the popup asks of the launcher is recorded.
struct FakeHost : AssistHostPort {
  HWND line = nullptr;
  HWND editor = nullptr;
  std::vector<std::string> log;

  HWND LineHandle() override { return line; }
  bool IdleInfoShown() override { return false; }
  void SetNewWord(const String& text) override {
    SetFocus(line);
    SetWindowTextW(line, W(text));
    SendMessageW(line, EM_SETSEL, text.size(), text.size());
    log.push_back("line " + ToUtf8(text));
  }
  void Execute(const String& l, bool elevated, bool addToHistory) override {
    log.push_back("exec " + ToUtf8(l) + (elevated ? " elevated" : "") + (addToHistory ? "" : " nohistory"));
  }
  HWND EditorHandle() override { return editor; }
  String EditorText() override { return editor ? TextOf(editor) : String(); }
  void SetEditorText(const String& text) override {
    SetFocus(editor);
    SetWindowTextW(editor, W(text));
    log.push_back("editor " + ToUtf8(text));
  }
  void SubmitEditor() override { log.push_back("submit"); }
};

struct AssistWin : ::testing::Test {
  TSettings savedSettings;
  HWND window = nullptr;
  TKeywordList keywords;
  TShellItemList history;
  FakeHost* host = nullptr;
  std::unique_ptr<TWinInputAssist> assist;

  void SetUp() override {
    ASSERT_TRUE(Application().Initialize(GetModuleHandleW(nullptr)));
    savedSettings = Settings;
    window = CreateWindowExW(0, L"STATIC", L"launcher", WS_POPUP | WS_VISIBLE, 100, 100, 420, 200, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    auto h = std::make_unique<FakeHost>();
    host = h.get();
    host->line = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300, 24, window,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(host->line);
    Add(u"wiki", u"https://wikipedia.org/wiki/$P$", u"web");
    Add(u"wikidata", u"https://wikidata.org/$P$", u"web");
    Add(u"calc", u"calc.exe", u"tools");
    Add(u"notes", u"notepad.exe", u"tools");
    keywords.Changed();
    history.Add(u"https://example.com");  // newest first
    history.Add(u"calc");
    history.Add(u"wiki cats");
    assist = std::make_unique<TWinInputAssist>(std::move(h), keywords, history);
  }
  void TearDown() override {
    assist.reset();
    if (window) DestroyWindow(window);
    Settings = savedSettings;
  }
  void Add(const char16_t* name, const char16_t* cmd, const char16_t* group) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = name;
    w->command = cmd;
    w->group = group;
    keywords.Add(std::move(w));
  }
  void Type(const String& text) {
    SetWindowTextW(host->line, W(text));
    SendMessageW(host->line, EM_SETSEL, text.size(), text.size());
  }
  TAutocompletePopup* Popup() { return assist->Popup(); }
  bool Shown() { return Popup() && Popup()->Visible(); }
  std::vector<String> Items() {
    std::vector<String> r;
    if (!Popup()) return r;
    for (int i = 0; i < Popup()->ListBox().Count(); ++i) r.push_back(Popup()->ListBox().Item(i));
    return r;
  }
  void Key(WPARAM vk) { SendMessageW(Popup()->ListBox().Handle(), WM_KEYDOWN, vk, 0); }
};

TEST_F(AssistWin, CtrlSpaceShowsMatchesUnderTheLineAndEnterTakesOne) {
  Settings.textbackcolor = 0x202020;
  Settings.textcolor = 0xE0E0E0;
  Type(u"wik");
  assist->Start(AssistTarget::InputLine);
  // Nothing shows before the wait is over and the main thread took it back.
  EXPECT_FALSE(Shown());
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  EXPECT_EQ(Popup()->ContextText(), u"> match:wik");
  EXPECT_EQ(Items(), (std::vector<String>{u"wiki", u"wikidata"}));
  RECT line, popup;
  GetWindowRect(host->line, &line);
  GetWindowRect(Popup()->Handle(), &popup);
  EXPECT_EQ(popup.left, line.left);
  EXPECT_EQ(popup.top, line.bottom);
  const auto shade = static_cast<COLORREF>(ContrastShade(ResolveColor(0x202020), 23));
  EXPECT_EQ(Popup()->BackgroundColor(), shade);
  EXPECT_EQ(Popup()->BorderColor(), shade);
  EXPECT_EQ(Popup()->FontColor(), static_cast<COLORREF>(ResolveColor(0xE0E0E0)));
  EXPECT_EQ(Popup()->FontSize(), Settings.assistfontsize);

  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  // A keyword that takes a parameter comes with a blank for it; nothing runs.
  EXPECT_EQ(TextOf(host->line), u"wikidata ");
  EXPECT_EQ(host->log, (std::vector<std::string>{"line wikidata "}));
  EXPECT_FALSE(Shown());
}

TEST_F(AssistWin, CtrlSpaceInThePopupMovesToTheNextMode) {
  Type(u"");
  assist->Start(AssistTarget::InputLine);
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  EXPECT_EQ(Popup()->ContextText(), u"> history:keywords");
  EXPECT_EQ(Items(), (std::vector<String>{u"calc", u"wiki"}));
  {
    HeldKey ctrl(VK_CONTROL);
    Key(VK_SPACE);
  }
  ASSERT_TRUE(PumpUntil([&] { return Popup()->ContextText() == u"> history:url"; }));
  EXPECT_EQ(Items(), (std::vector<String>{u"https://example.com"}));
  EXPECT_TRUE(Shown());
  // A right click on the popup moves on too.
  SendMessageW(Popup()->Handle(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Popup()->ContextText(), u"> history:path");
  EXPECT_EQ(Popup()->ExtraContextText(), u"No results found.");

  // Escape closes it and leaves the line as it was.
  Key(VK_ESCAPE);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(host->log.empty());
}

// The key that opens the popup clears the idle-information state before the
// popup is built: the state from the moment of the key still counts, so the
// information in the line is no typed text.
TEST_F(AssistWin, IdleInformationInTheLineCountsAsAnEmptyLine) {
  Type(u"wik");
  assist->Start(AssistTarget::InputLine, true);
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  EXPECT_EQ(Popup()->ContextText(), u"> history:keywords");
  EXPECT_EQ(Items(), (std::vector<String>{u"calc", u"wiki"}));
  // Choosing empties the line first: the information is not kept in front.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(TextOf(host->line), u"calc");
  EXPECT_EQ(host->log, (std::vector<std::string>{"line ", "line calc"}));

  // Without the information the same text is a typed word.
  Type(u"wik");
  assist->Start(AssistTarget::InputLine, false);
  ASSERT_TRUE(PumpUntil([&] { return Shown() && Popup()->ContextText() == u"> match:wik"; }));
}

TEST_F(AssistWin, EnterSettingRunsAKeywordWithoutParameters) {
  Settings.inputassistenter = 2;
  Type(u"ca");
  assist->Start(AssistTarget::InputLine);
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  ASSERT_EQ(Items(), (std::vector<String>{u"calc"}));
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(host->log, (std::vector<std::string>{"line calc", "exec calc"}));
}

TEST_F(AssistWin, EditorGetsThePopupBelowItsTopAndTheChosenText) {
  host->editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 60, 300, 100, window,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(host->editor);
  Settings.inputassistenter = 3;
  assist->Start(AssistTarget::Editor);
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  RECT editor, popup;
  GetWindowRect(host->editor, &editor);
  GetWindowRect(Popup()->Handle(), &popup);
  EXPECT_EQ(popup.left, editor.left);
  EXPECT_EQ(popup.top, editor.top + ScaleDpi(25));
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(TextOf(host->editor), u"calc");
  EXPECT_EQ(host->log, (std::vector<std::string>{"editor calc", "submit"}));
}

TEST_F(AssistWin, NothingOpensInIncognitoOrWhenTheAdapterIsGone) {
  Settings.incognito = true;
  Settings.incognitoconfig = u"i";
  assist->Start(AssistTarget::InputLine);
  Pump(150);
  EXPECT_FALSE(Shown());

  // The wait may end after the launcher let go of the adapter.
  Settings.incognito = false;
  assist->Start(AssistTarget::InputLine);
  assist.reset();
  Pump(150);
  EXPECT_EQ(FindWindowW(L"TAutocompletePopup", nullptr), nullptr);
}

TEST_F(AssistWin, HidingTheLauncherHidesThePopup) {
  assist->Start(AssistTarget::InputLine);
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  assist->HideAssistPopup();
  EXPECT_FALSE(Shown());
  // The wait ends after the line went away: no popup for a hidden launcher.
  assist->Start(AssistTarget::InputLine);
  ShowWindow(window, SW_HIDE);
  Pump(150);
  EXPECT_FALSE(Shown());
}

}  // namespace
