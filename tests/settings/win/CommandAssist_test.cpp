// The command fields' writing help on real rich edits: keys, the suggestion
// pop-up and what choosing inserts, colouring, plain pasting and undo.
#include "settings/win/CommandAssist_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "common/WinControls.h"
#include "common/WinTest.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

constexpr COLORREF kViolet = RGB(148, 0, 211);
constexpr COLORREF kGreen = RGB(50, 205, 50);

class THost : public TForm {
 public:
  bool Create() {
    return CreateHandle(L"TQxCommandAssistHost", u"Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        nullptr, 0, 0, 640, 300);
  }
};

// What the pop-up showed, read from its window while it is open; then it is
// dismissed, or the item number pick (from 1) is chosen with the keys.
struct TMenuProbe {
  bool opened = false;
  StringList items;
  RECT rect{};
  int ownerDrawn = 0;       // items the program paints itself
  COLORREF firstBar = 0;    // the left edge of the first item on the screen
  int pick = 0;
};
TMenuProbe* g_probe = nullptr;

HWND VisibleMenuWindow() {
  HWND w = nullptr;
  while ((w = ::FindWindowExW(nullptr, w, L"#32768", nullptr)))
    if (::IsWindowVisible(w)) return w;
  return nullptr;
}

void CALLBACK ProbeMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = VisibleMenuWindow();
  if (!menu || !g_probe || g_probe->opened) return;
  ::KillTimer(nullptr, id);
  g_probe->opened = true;
  HMENU h = reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0));
  for (int i = 0; i < ::GetMenuItemCount(h); ++i) {
    wchar_t buf[256] = {};
    ::GetMenuStringW(h, static_cast<UINT>(i), buf, 256, MF_BYPOSITION);
    g_probe->items.push_back(FromW(buf));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(h, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_OWNERDRAW) ++g_probe->ownerDrawn;
  }
  // The first item as the menu paints it into a bitmap of its client area.
  RECT first{}, client{};
  ::GetClientRect(menu, &client);
  if (::GetMenuItemRect(nullptr, h, 0, &first) && client.right > 0 && client.bottom > 0) {
    qxtest::MemoryBitmap bmp(client.right, client.bottom);
    bmp.FillAll(RGB(1, 2, 3));
    ::SendMessageW(menu, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.dc), PRF_CLIENT);
    POINT at{first.left, (first.top + first.bottom) / 2};
    ::ScreenToClient(menu, &at);
    if (at.x >= 0 && at.y >= 0 && at.x < bmp.w && at.y < bmp.h) g_probe->firstBar = bmp.At(at.x, at.y);
  }
  ::GetWindowRect(menu, &g_probe->rect);
  if (g_probe->pick == 0) {
    ::EndMenu();
    return;
  }
  for (int i = 0; i < g_probe->pick; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
  ::PostMessageW(menu, WM_CHAR, L'\r', 1);
}

void AddWord(TKeywordList& list, const char16_t* names, const char16_t* comment, const char16_t* group,
             bool disabled = false) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = names;
  w->comment = comment;
  w->group = group;
  w->disabled = disabled;
  list.Add(std::move(w));
}

bool StartsWithNoCase(const String& s, StringView prefix) {
  if (s.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), s.begin(),
                    [](char16_t a, char16_t b) { return ::towupper(a) == ::towupper(b); });
}

class CommandAssistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(Application().Initialize(::GetModuleHandleW(nullptr)));
    InstallWinTools();  // system colours, as the program has them
    ASSERT_TRUE(TRichEdit::LoadLibraryOnce());
  }
  void SetUp() override {
    AddWord(keywords, u"mail,m", u"Post & letters", u"office");
    AddWord(keywords, u"old", u"Look in the vault", u"web", true);
    AddWord(keywords, u"maps", u"Find a street", u"web");
    AddWord(keywords, u"news", u"Daily news from the whole wide world and beyond it", u"home");
    ASSERT_TRUE(host.Create());
    ASSERT_TRUE(command.Create(host.Handle(), 101, 10, 10, 600, 26));
    ASSERT_TRUE(parameters.Create(host.Handle(), 102, 10, 50, 600, 26));
    ASSERT_TRUE(path.Create(host.Handle(), 103, 10, 90, 600, 26));
  }
  void TearDown() override {
    assist.reset();
    g_probe = nullptr;
  }
  // The assist as the panel makes it once its fields exist.
  void Start() {
    assist = std::make_unique<TCommandAssist>(host.Handle(), settings, keywords);
    assist->Attach(command, TCommandField::Command);
    assist->Attach(parameters, TCommandField::Parameters);
    assist->Attach(path, TCommandField::StartIn);
    assist->OnInserted = [this] { ++inserted; };
  }

  static void SetKeyDown(int vk, bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  // A key as the system delivers it to the focused field: down, its character
  // when it has one, up.
  static void Press(TRichEdit& edit, WPARAM vk, wchar_t ch = 0) {
    ::SendMessageW(edit.Handle(), WM_KEYDOWN, vk, 1);
    if (ch) ::SendMessageW(edit.Handle(), WM_CHAR, ch, 1);
    ::SendMessageW(edit.Handle(), WM_KEYUP, vk, 0xC0000001);
  }
  static void Type(TRichEdit& edit, StringView text) {
    for (char16_t c : text) {
      const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(c));
      Press(edit, scan == -1 ? 0 : LOBYTE(scan), static_cast<wchar_t>(c));
    }
  }
  // Ctrl+Space in the field with the probe watching the pop-up it opens.
  void CtrlSpace(TRichEdit& edit, TMenuProbe& probe) {
    g_probe = &probe;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ProbeMenu);
    SetKeyDown(VK_CONTROL, true);
    ::SendMessageW(edit.Handle(), WM_KEYDOWN, VK_CONTROL, 1);
    ::SendMessageW(edit.Handle(), WM_KEYDOWN, VK_SPACE, 1);
    SetKeyDown(VK_CONTROL, false);
    ::SendMessageW(edit.Handle(), WM_CHAR, L' ', 1);  // the pop-up runs in here
    ::SendMessageW(edit.Handle(), WM_KEYUP, VK_SPACE, 0xC0000001);
    ::SendMessageW(edit.Handle(), WM_KEYUP, VK_CONTROL, 0xC0000001);
    ::KillTimer(nullptr, timer);
  }
  // A right click at a point of the field, with the probe watching.
  void RightClick(TRichEdit& edit, POINT pt, TMenuProbe& probe) {
    g_probe = &probe;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ProbeMenu);
    ::SendMessageW(edit.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(edit.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    ::KillTimer(nullptr, timer);
  }
  // The menu key: the context menu message without a point.
  void MenuKey(TRichEdit& edit, TMenuProbe& probe) {
    g_probe = &probe;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ProbeMenu);
    ::SendMessageW(edit.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.Handle()), MAKELPARAM(-1, -1));
    ::KillTimer(nullptr, timer);
  }
  static StringList CatalogueStartingWith(StringView prefix) {
    StringList lines;
    for (const String& l : AutoWordsCatalogue())
      if (StartsWithNoCase(l, prefix)) lines.push_back(l);
    return lines;
  }
  static String Find(const StringList& items, StringView prefix) {
    for (const String& s : items)
      if (StartsWith(s, prefix)) return s;
    return {};
  }

  THost host;
  TRichEdit command, parameters, path;
  TKeywordList keywords;
  TSettings settings;
  std::unique_ptr<TCommandAssist> assist;
  int inserted = 0;
};

TEST_F(CommandAssistTest, EnterNeverBreaksTheLine) {
  Start();
  for (TRichEdit* edit : {&command, &parameters, &path}) {
    Type(*edit, u"ab");
    Press(*edit, VK_RETURN, L'\r');
    SetKeyDown(VK_CONTROL, true);
    Press(*edit, VK_RETURN, L'\n');
    SetKeyDown(VK_CONTROL, false);
    Type(*edit, u"c");
    EXPECT_EQ(edit->Text(), u"abc");
  }
}

TEST_F(CommandAssistTest, CtrlSpaceOffersTheTokensStartingWithTheWordAndChoosingReplacesIt) {
  Start();
  Type(command, u"run $PA");
  const StringList expected = CatalogueStartingWith(u"$PA");
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(assist->Suggestions(command), expected);

  // The real pop-up at the caret lists the same; its third item is chosen.
  TMenuProbe probe;
  probe.pick = 3;
  const POINT caret = command.CaretScreenPos();
  CtrlSpace(command, probe);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.items, expected);
  EXPECT_EQ(probe.rect.left, caret.x);
  EXPECT_EQ(probe.rect.top, caret.y);
  const String token = expected[2].substr(0, expected[2].find(u' '));
  EXPECT_EQ(command.Text(), u"run " + token);  // no space typed, "$PA" gone
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(command.SelStart(), command.TextLength());

  // Choosing as the panel would: the word at the caret goes, the token comes.
  Type(command, u" $pa");
  assist->Choose(command, Find(assist->Suggestions(command), u"$PASTE$ "));
  EXPECT_EQ(command.Text(), u"run " + token + u" $PASTE$");
  EXPECT_EQ(inserted, 2);
}

TEST_F(CommandAssistTest, ParameterAndStartInFieldsOfferOnlyAcceptedTokensAndEveryVariable) {
  Start();
  StringList variables;
  for (const String& l : AutoWordsCatalogue())
    if (StartsWith(l, u"%")) variables.push_back(l);
  // With no word at the caret (a blank before it) and with a "$" typed.
  for (TRichEdit* edit : {&parameters, &path}) {
    for (const StringView typed : {u"-f ", u"$"}) {
      Type(*edit, typed);
      const StringList items = assist->Suggestions(*edit);
      StringList offeredVariables;
      for (const String& s : items) {
        const String token = s.substr(0, s.find(u' '));
        EXPECT_FALSE(StartsWith(token, u"$W") || StartsWith(token, u"$B")) << ToUtf8(s);
        if (StartsWith(token, u"%")) {
          offeredVariables.push_back(s);
          continue;
        }
        const StringList& accept = ParameterAcceptList();
        EXPECT_TRUE(std::any_of(accept.begin(), accept.end(),
                                [&](const String& a) { return token.find(a) != String::npos; }))
            << ToUtf8(s);
      }
      EXPECT_NE(Find(items, u"$P$ "), u"");
      if (typed == u"-f ") {
        EXPECT_EQ(offeredVariables, variables);
      }
    }
  }
  // The command field offers the window and browser tokens.
  Type(command, u"x $");
  const StringList all = assist->Suggestions(command);
  EXPECT_NE(Find(all, u"$WOPEN$ "), u"");
  EXPECT_NE(Find(all, u"$BROWSER$ "), u"");
}

TEST_F(CommandAssistTest, AfterTheSeparatorEnabledKeywordsComeFirstThenTheCatalogue) {
  Start();
  Type(command, u"calc||");
  const StringList catalogue = AutoWordsCatalogue();
  StringList expected{u"mail - Post & letters", u"maps - Find a street",
                      u"news - Daily news from the whole wide world and b"};  // 42 characters of the comment
  expected.insert(expected.end(), catalogue.begin(), catalogue.end());
  EXPECT_EQ(assist->Suggestions(command), expected);

  // Typed after the separator: the matching keywords; choosing one replaces
  // only what was typed after the separator.
  Type(command, u"ma");
  const StringList items = assist->Suggestions(command);
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0], u"mail - Post & letters");
  EXPECT_EQ(items[1], u"maps - Find a street");
  EXPECT_EQ(Find(items, u"old"), u"");
  assist->Choose(command, items[1]);
  EXPECT_EQ(command.Text(), u"calc||maps");
  EXPECT_EQ(inserted, 1);
}

TEST_F(CommandAssistTest, AfterAtOnlyKeywordsAndTheAtIsReplacedToo) {
  Start();
  Type(command, u"go @m");
  EXPECT_EQ(assist->Suggestions(command), (StringList{u"mail - Post & letters", u"maps - Find a street"}));

  // A right click opens the same list, with the ampersand shown as one, in
  // items the dialog paints (a bar in the hot-light colour on their left).
  TMenuProbe probe;
  probe.pick = 1;
  POINT click{20, 5};
  RightClick(command, click, probe);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.items, (StringList{u"mail - Post && letters", u"maps - Find a street"}));
  EXPECT_EQ(probe.ownerDrawn, 2);
  EXPECT_EQ(probe.firstBar, ::GetSysColor(COLOR_HOTLIGHT));
  ::ClientToScreen(command.Handle(), &click);
  EXPECT_EQ(probe.rect.left, click.x);
  EXPECT_EQ(probe.rect.top, click.y);
  EXPECT_EQ(command.Text(), u"go mail");
  EXPECT_EQ(inserted, 1);

  // The menu key opens it at the caret; dismissed, it changes nothing.
  Type(command, u" @n");
  TMenuProbe key;
  MenuKey(command, key);
  ASSERT_TRUE(key.opened);
  EXPECT_EQ(key.items, (StringList{u"news - Daily news from the whole wide world and b"}));
  EXPECT_EQ(key.rect.left, command.CaretScreenPos().x);
  EXPECT_EQ(command.Text(), u"go mail @n");
  EXPECT_EQ(inserted, 1);
}

TEST_F(CommandAssistTest, TypingColoursTokensAndSeparatorsAndNothingElse) {
  Start();
  const COLORREF plain = ::GetSysColor(COLOR_WINDOWTEXT);
  // 0         1         2
  // 0123456789012345678901234
  // go $P$ x || $Wopen more
  Type(command, u"go $P$ x || $Wopen more");
  struct Span { int from, to; COLORREF color; };
  for (const Span s : {Span{0, 3, plain}, Span{3, 6, kViolet}, Span{6, 9, plain}, Span{9, 11, kGreen},
                       Span{11, 12, plain}, Span{12, 23, kViolet}}) {
    for (int i = s.from; i < s.to; ++i) EXPECT_EQ(qxtest::RichColorAt(command.Handle(), i), s.color) << i;
  }
  EXPECT_EQ(command.SelStart(), 23);  // the caret stayed where typing left it

  // Closing the token gives the rest its plain colour back.
  command.SetSel(18, 0);
  Type(command, u"$");
  EXPECT_EQ(command.Text(), u"go $P$ x || $Wopen$ more");
  EXPECT_EQ(qxtest::RichColorAt(command.Handle(), 18), kViolet);
  EXPECT_EQ(qxtest::RichColorAt(command.Handle(), 20), plain);
  EXPECT_EQ(command.SelStart(), 19);
}

TEST_F(CommandAssistTest, WithHighlightingOffTheFieldsStayUncoloured) {
  settings.syntaxhighlight = false;
  Start();
  const COLORREF plain = ::GetSysColor(COLOR_WINDOWTEXT);
  Type(parameters, u"$P$ || $C$");
  for (int i = 0; i < parameters.TextLength(); ++i) EXPECT_EQ(qxtest::RichColorAt(parameters.Handle(), i), plain) << i;

  // The dialog colours every field when it is shown, keeping the selection.
  settings.syntaxhighlight = true;
  parameters.SetSel(1, 2);
  assist->HighlightAll();
  EXPECT_EQ(qxtest::RichColorAt(parameters.Handle(), 0), kViolet);
  EXPECT_EQ(qxtest::RichColorAt(parameters.Handle(), 4), kGreen);
  EXPECT_EQ(parameters.SelStart(), 1);
  EXPECT_EQ(parameters.SelLength(), 2);
}

TEST_F(CommandAssistTest, PastingKeepsOneLineAndCanBeUndone) {
  Start();
  ASSERT_TRUE(qxtest::PutClipboardText(u"one\r\ntwo\nthree"));
  Type(path, u"[]");
  path.SetSel(1, 0);
  SetKeyDown(VK_CONTROL, true);
  Press(path, 'V', 0x16);
  SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(path.Text(), u"[onetwothree]");
  qxtest::Undo(path.Handle());
  EXPECT_EQ(path.Text(), u"[]");
  // The edit's paste command does the same.
  ::SendMessageW(path.Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(path.Text(), u"[onetwothree]");
}

TEST_F(CommandAssistTest, UndoAfterTypingUndoesTheTypingNotTheColouring) {
  Start();
  command.SetText(u"x");
  ::SendMessageW(command.Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
  command.SetSel(1, 0);
  Type(command, u" $P$");
  ASSERT_EQ(qxtest::RichColorAt(command.Handle(), 2), kViolet);
  qxtest::Undo(command.Handle());
  EXPECT_EQ(command.Text(), u"x");
  EXPECT_FALSE(qxtest::CanUndo(command.Handle()));
}

}  // namespace
