/*
 * Feeds made-up times, settings and facts to the rules for showing and hiding the launcher, and
 * compares the decisions that come back. Most rules are plain functions: a settings object and a
 * set of facts go in, and a set of steps or a single value comes out, so no real window is needed.
 * The show lock, the deactivation debounce and the tray icon remember earlier calls, so the order
 * of calls within their tests matters. The tray icon reaches the system through a port, replaced
 * here by a fake that logs. Text measuring and scaling are passed in as functions with easy
 * numbers, so that pixel results can be worked out by hand.
 */
#include "launcher/ShowHideRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx;

namespace {

// A show passes only when more than the lock time has gone by since the last show that passed:
// 5230 - 5000 = 230 is still locked, 5231 is not. A hide in between opens the lock at once. The
// lock time comes with each call, so the same gap of 100 ms is dropped at 230 and passes at 70.
TEST(ShowHideLock, RepeatedShowsWithinTheLockAreDropped) {
  struct Step {
    char op;  // 's' show, 'h' hide
    uint64_t at;
    int lock;
    bool shows;  // for 's': whether it passes
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"first show passes at time 0", {{'s', 0, 230, true}}},
      {"two shows 100 ms apart", {{'s', 5000, 230, true}, {'s', 5100, 230, false}}},
      {"hide between", {{'s', 5000, 230, true}, {'h', 5050, 230, false}, {'s', 5100, 230, true}}},
      {"lock ran out", {{'s', 5000, 230, true}, {'s', 5231, 230, true}}},
      {"exactly the lock time is still locked", {{'s', 5000, 230, true}, {'s', 5230, 230, false}}},
      {"hook lock of 70 ms", {{'s', 5000, 70, true}, {'s', 5100, 70, true}}},
      {"dropped show does not extend the lock",
       {{'s', 5000, 230, true}, {'s', 5200, 230, false}, {'s', 5240, 230, true}}},
  };
  for (const Case& c : cases) {
    // Each case needs its own lock, as the time of the last show would otherwise carry over into
    // the next case.
    TShowHideLock lock;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.op == 'h') {
        lock.Hide(s.at);
        EXPECT_EQ(lock.Current(), TShowHideLock::Hidden);
      } else {
        // The show dropped at 5200 must leave the start at 5000: then 5240 is 240 ms later and
        // passes. Counted from 5200 it would be only 40 ms and fail.
        EXPECT_EQ(lock.TryShow(s.at, s.lock), s.shows) << c.name << " step " << i;
      }
    }
  }
}

TEST(ShowHideLock, ClockGoingBackDoesNotLockForever) {
  TShowHideLock lock;
  ASSERT_TRUE(lock.TryShow(100000, 230));
  // An earlier time than the last show (a reset clock) counts as no time passed.
  EXPECT_FALSE(lock.TryShow(50, 230));
  // The time is 100281, which is 281 ms after the first show and so past the lock of 230.
  EXPECT_TRUE(lock.TryShow(50 + 231 + 100000, 230));
}

// The pending flag is both input and output. In a start with Windows it is used up by the first
// activation, whether or not that one shows: Visible with pending set stays hidden and clears it,
// and the next Visible then shows. In an ordinary start the flag is left as it was.
TEST(Activation, ShowsForTheUserAndForRequestsToComeToTheFront) {
  using W = TActivatedWindow;
  struct Case {
    W window;
    bool withWindows, pending;
    bool shows, pendingAfter;
  };
  const Case cases[] = {
      {W::Visible, false, true, true, true},
      {W::Application, false, true, true, true},
      {W::Hidden, false, true, false, true},  // passed on by the system: stays hidden
      {W::None, false, true, false, true},
      // The first activation of a start with Windows is the system's...
      {W::Visible, true, true, false, false},
      {W::Hidden, true, true, false, false},
      {W::None, true, true, false, false},
      // ...unless another start asks the hidden launcher to the front.
      {W::Application, true, true, true, false},
      {W::Visible, true, false, true, false},
      {W::Hidden, true, false, false, false},
  };
  for (const Case& c : cases) {
    // The call changes the flag in place, so it works on a copy and the result is checked
    // afterwards.
    bool pending = c.pending;
    EXPECT_EQ(ActivationShowsLauncher(c.window, c.withWindows, pending), c.shows)
        << static_cast<int>(c.window) << " with windows " << c.withWindows << " pending " << c.pending;
    EXPECT_EQ(pending, c.pendingAfter) << static_cast<int>(c.window);
  }
}

TEST(DeactivateDebounce, SecondWithin150MsIsIgnored) {
  TDeactivateDebounce d;
  EXPECT_TRUE(d.Accept(0));
  EXPECT_FALSE(d.Accept(100));
  EXPECT_FALSE(d.Accept(149));
  // The limit itself is accepted, and the refused calls do not restart the wait: 150 is measured
  // from 0, not from 149.
  EXPECT_TRUE(d.Accept(150));
  // Counted from the call accepted at 150, this is 149 ms and one short of the limit.
  EXPECT_FALSE(d.Accept(299));
}

TEST(ShowHideSteps, TheLineOnAHideAndAShow) {
  TSettings s;
  s.infoonfocus = true;
  EXPECT_TRUE(HideSteps(s).emptyLine);
  // Held text wins over the information text, so the line is not emptied at a hide.
  s.holdtext = true;
  EXPECT_FALSE(HideSteps(s).emptyLine);

  // "clearlast" empties the line at a show, except a calculation, a kept
  // input, held text, or a line the information text takes over.
  s = TSettings();
  s.clearlast = true;
  TShowFacts fresh;
  EXPECT_TRUE(ShowSteps(s, fresh).ClearsLine(u"notepad"));
  // Only a leading calculation character protects the line; the next check has it at the end, and
  // the line is cleared.
  EXPECT_FALSE(ShowSteps(s, fresh).ClearsLine(s.calcchar + u"5*3"));
  EXPECT_TRUE(ShowSteps(s, fresh).ClearsLine(u"5*3" + s.calcchar));
  TShowFacts kept;
  kept.forceKeepInput = true;
  EXPECT_FALSE(ShowSteps(s, kept).ClearsLine(u"notepad"));
  s.holdtext = true;
  EXPECT_FALSE(ShowSteps(s, fresh).ClearsLine(u"notepad"));
  s.holdtext = false;
  s.infoonfocus = true;
  EXPECT_FALSE(ShowSteps(s, fresh).ClearsLine(u"notepad"));
  EXPECT_TRUE(ShowSteps(s, fresh).infoOnFocus);
  // A kept input also stops the information text, which would otherwise replace what is being
  // kept.
  EXPECT_FALSE(ShowSteps(s, kept).infoOnFocus);
  EXPECT_TRUE(ShowSteps(s, fresh).freshInput);
  EXPECT_FALSE(ShowSteps(s, kept).freshInput);
}

// Counting the list in needs centring on, no automatic drop-down, no kept input and a start page
// that would open. The first three are settled before the start page is asked about, so the last
// row asks and gets a no, while the two rows before it never ask.
TEST(ShowHideSteps, CentringCountsTheListInOnlyForAStartPageAboutToOpen) {
  // The start page is asked about only when the centring depends on it.
  struct Case {
    int center;
    bool autodropdown, forceKeepInput, startPage;
    bool centred, withList, asked;
  } cases[] = {
      {0, false, false, true, false, false, false}, {3, false, false, true, true, true, true},
      {3, true, false, true, true, false, false},    {3, false, true, true, true, false, false},
      {3, false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    TSettings s;
    s.center = c.center;
    s.autodropdown = c.autodropdown;
    TShowFacts f;
    f.forceKeepInput = c.forceKeepInput;
    bool asked = false;
    // The callback notes that it ran, which is the only way to tell an unasked question from one
    // answered with no.
    f.startPageWouldOpen = [&] {
      asked = true;
      return c.startPage;
    };
    const TShowSteps steps = ShowSteps(s, f);
    EXPECT_EQ(steps.center, c.centred) << c.center << c.autodropdown << c.forceKeepInput << c.startPage;
    EXPECT_EQ(steps.centerWithList, c.withList) << c.center << c.autodropdown << c.forceKeepInput << c.startPage;
    EXPECT_EQ(asked, c.asked) << c.center << c.autodropdown << c.forceKeepInput << c.startPage;
  }
}

// Held text keeps the editor's claim even with the other two settings on; without it, either of
// them alone drops the claim.
TEST(ShowHideSteps, DeactivationRemembersTheFocusAndHidesTheListBySettings) {
  // The editor keeps its claim only when its text survives the next show.
  struct FocusCase {
    bool holdtext, clearlast, infoonfocus;
    TFocusTarget expected;
  } focusCases[] = {
      {false, false, false, TFocusTarget::Editor}, {true, true, true, TFocusTarget::Editor},
      {false, true, false, TFocusTarget::None},    {false, false, true, TFocusTarget::None},
  };
  for (const FocusCase& c : focusCases) {
    TSettings s;
    s.holdtext = c.holdtext;
    s.clearlast = c.clearlast;
    s.infoonfocus = c.infoonfocus;
    TDeactivateFacts f;
    f.editorFocused = true;
    EXPECT_EQ(DeactivateSteps(s, f).focusTarget, c.expected) << c.holdtext << c.clearlast << c.infoonfocus;
  }
  TSettings plain;
  TDeactivateFacts browser;
  browser.browserFocused = true;
  EXPECT_EQ(DeactivateSteps(plain, browser).focusTarget, TFocusTarget::Browser);
  EXPECT_EQ(DeactivateSteps(plain, TDeactivateFacts{}).focusTarget, TFocusTarget::None);

  // With the automatic drop-down, the list is hidden only if it behaves like a drop-down, the
  // launcher hides too and no list element is visible. Without it, the list is hidden when the
  // launcher itself stays.
  struct ListCase {
    bool autodropdown, dropdownLike, hide, elementShown;
    bool hidesList;
  } listCases[] = {
      {true, true, true, false, true},    {true, true, true, true, false},  {false, false, false, false, true},
      {false, false, true, false, false}, {true, false, false, false, false},
  };
  for (const ListCase& c : listCases) {
    TSettings s;
    s.autodropdown = c.autodropdown;
    s.listbehaveslikedropdown = c.dropdownLike;
    s.hide = c.hide;
    TDeactivateFacts f;
    f.listElementVisible = c.elementShown;
    f.alphaWindow = true;
    const TDeactivateSteps steps = DeactivateSteps(s, f);
    EXPECT_EQ(steps.hideCommandWindow, c.hidesList) << c.autodropdown << c.dropdownLike << c.hide << c.elementShown;
    EXPECT_EQ(steps.hide, c.hide);
    // The inactive transparency matters only for a launcher that stays on screen, so it is
    // refreshed just when hiding is off.
    EXPECT_EQ(steps.refreshAlphaInactive, !c.hide);
  }
}

TEST(ShowHideSteps, TheFocusGoesBackOnlyWhereItCanStillBeTaken) {
  TSettings s;
  TFocusBackFacts ready;
  ready.commandWindowVisible = true;
  ready.editorReady = true;
  ready.browserVisibleFocused = true;
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::Editor, s, ready), TFocusTarget::Editor);
  s.browserfocus = false;
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::Browser, s, ready), TFocusTarget::None);
  s.browserfocus = true;
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::Browser, s, ready), TFocusTarget::Browser);
  // Each refusal starts from the facts that allow the focus and takes away a single one, so that
  // fact alone explains the result.
  TFocusBackFacts covered = ready;
  covered.editorReady = false;
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::Editor, s, covered), TFocusTarget::None);
  TFocusBackFacts hidden = ready;
  hidden.commandWindowVisible = false;
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::Editor, s, hidden), TFocusTarget::None);
  EXPECT_EQ(FocusBackAfterShow(TFocusTarget::None, s, ready), TFocusTarget::None);
}

TEST(ShowHideSteps, ActivatingTheWindowKeepsTheListForAClickOnTheArrow) {
  TSettings s;
  s.autodropdown = false;
  const TFormActivateSteps overArrow = FormActivateSteps(s, true, false);
  EXPECT_FALSE(overArrow.clearListSelection);
  EXPECT_FALSE(overArrow.hideCommandWindow);
  EXPECT_TRUE(FormActivateSteps(s, false, false).hideCommandWindow);
  // The third argument keeps the list open as well, even though the click is not over the arrow.
  EXPECT_FALSE(FormActivateSteps(s, false, true).hideCommandWindow);
  s.autodropdown = true;
  const TFormActivateSteps dropdown = FormActivateSteps(s, false, false);
  EXPECT_TRUE(dropdown.clearListSelection);
  EXPECT_FALSE(dropdown.hideCommandWindow);
}

// Logs the calls that reach the system in order. Setting accept to false plays a system that
// refuses the icon; the attempt is logged all the same.
class FakeTray : public TrayIconPort {
 public:
  std::vector<std::string> log;
  bool accept = true;
  bool AddTrayIcon(const String& tip) override {
    log.push_back("add " + ToUtf8(tip));
    return accept;
  }
  void DeleteTrayIcon() override { log.push_back("delete"); }
};

TEST(TrayIcon, AddedOnceAndRemovedBySettings) {
  FakeTray port;
  TTrayIcon tray(port);
  TSettings s;
  s.alwaystrayicon = false;
  tray.RemoveIcon(false, s);  // nothing present yet
  tray.AddIcon(u"Quorelix");
  tray.AddIcon(u"Quorelix");
  EXPECT_TRUE(tray.Present());
  tray.RemoveIcon(false, s);
  tray.RemoveIcon(false, s);
  // Two adds and three removals reach the port as one call each, since adding a present icon or
  // removing an absent one does nothing.
  EXPECT_EQ(port.log, (std::vector<std::string>{"add Quorelix", "delete"}));

  // Always shown: only the forced removal at exit takes it away.
  s.alwaystrayicon = true;
  port.log.clear();
  tray.AddIcon(u"Quorelix");
  tray.RemoveIcon(false, s);
  EXPECT_TRUE(tray.Present());
  tray.RemoveIcon(true, s);
  EXPECT_FALSE(tray.Present());
  EXPECT_EQ(port.log, (std::vector<std::string>{"add Quorelix", "delete"}));
}

TEST(TrayIcon, RefusedAddCountsAsAbsentAndTaskbarRestartReAdds) {
  FakeTray port;
  TTrayIcon tray(port);
  port.accept = false;
  tray.AddIcon(u"Q");
  EXPECT_FALSE(tray.Present());
  port.accept = true;
  tray.AddIcon(u"Q");
  ASSERT_TRUE(tray.Present());

  TSettings s;
  s.trayicon = true;
  port.log.clear();
  // Present is still true here, yet an add must go out and no delete before it. The remembered
  // presence has to be dropped first, or the add would be skipped as a repeat.
  tray.TaskbarCreated(u"Q", s);  // the old icon died with the taskbar
  EXPECT_EQ(port.log, (std::vector<std::string>{"add Q"}));
  s.trayicon = false;
  s.alwaystrayicon = false;
  port.log.clear();
  tray.TaskbarCreated(u"Q", s);
  EXPECT_TRUE(port.log.empty());
  EXPECT_FALSE(tray.Present());
}

// Only the release of a button acts, so one click, which sends both a press and a release, leads
// to one action.
TEST(TrayIcon, ClicksRouteByNotification) {
  EXPECT_EQ(TrayActionFor(0x0202), TTrayAction::ShowLauncher);  // left button up
  EXPECT_EQ(TrayActionFor(0x0205), TTrayAction::OpenMenu);      // right button up
  EXPECT_EQ(TrayActionFor(0x0201), TTrayAction::None);          // left button down
  EXPECT_EQ(TrayActionFor(0x0200), TTrayAction::None);          // mouse move
}

// The facts hold the monitor count and two optional monitor indexes counted from 0. Setting 3 uses
// the first index and setting 4 the second, and the result counts from 1: index 1 gives 2. An
// index belonging to the other setting does not stand in, so the nearest monitor, -1, is used. A
// negative setting names a monitor directly, -2 being the second, if there are that many.
TEST(AutoCenterMonitor, ByTheCenterSetting) {
  struct Case {
    int center;
    TMonitorFacts facts;
    int expected;
  };
  const Case cases[] = {
      {0, {}, -2},
      {1, {}, -2},
      {5, {}, -2},
      {2, {}, -1},
      {3, {2, 1, std::nullopt}, 2},
      {3, {2, std::nullopt, std::nullopt}, -1},
      {4, {2, std::nullopt, 0}, 1},
      {4, {2, 0, std::nullopt}, -1},
      {-2, {1, std::nullopt, std::nullopt}, -1},  // only one monitor: the nearest
      {-2, {2, std::nullopt, std::nullopt}, 2},
      {-1, {1, std::nullopt, std::nullopt}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetAutoCenterMonitor(c.center, c.facts), c.expected) << "center " << c.center;
}

// The axes are checked separately, and only a value greater than the desktop size moves: 1920 on a
// width of 1920 stays.
TEST(StartPosition, BeyondTheDesktopMovesTo300) {
  int l = 5000, t = 100;
  ClampStartPosition(l, t, 1920, 1080);
  EXPECT_EQ(l, 300);
  EXPECT_EQ(t, 100);
  l = 1920;
  t = 2000;
  ClampStartPosition(l, t, 1920, 1080);
  EXPECT_EQ(l, 1920);
  EXPECT_EQ(t, 300);
}

// Every character counts 7 pixels, so "Saved" is 35 wide, and Twice plays a display scaled to 200
// percent.
int Width(const String& s) { return static_cast<int>(s.size()) * 7; }
int Twice(int v) { return v * 2; }

TEST(Toast, Layout) {
  const TPanelRect title{40, 4, 200, 16};
  EXPECT_FALSE(LayoutToast(u"hi", 1, title, 300, Width, Twice).show);
  EXPECT_FALSE(LayoutToast(u"hi", 0, title, 300, Width, Twice).show);
  EXPECT_FALSE(LayoutToast(u"", 4, title, 300, Width, Twice).show);

  TToastLayout t = LayoutToast(u"Saved", 4, title, 300, Width, Twice);
  ASSERT_TRUE(t.show);
  EXPECT_EQ(t.rect.left, 40 - 12);
  EXPECT_EQ(t.rect.top, 4);
  EXPECT_EQ(t.rect.height, 16);
  // The text's 35 pixels get 24 of padding; the left edge moves out by 12, half of that.
  EXPECT_EQ(t.rect.width, 35 + 24);
  EXPECT_EQ(t.text, u"Saved");
  EXPECT_FALSE(t.alignLeft);

  t = LayoutToast(u"Saved", 2, title, 300, Width, Twice);
  EXPECT_EQ(t.rect.left, 40);

  // Wider than the line: cut to the line's width, left-aligned after a blank.
  t = LayoutToast(String(50, u'x'), 4, title, 300, Width, Twice);
  // 50 characters take 350 pixels, more than the 300 available even before padding.
  EXPECT_EQ(t.rect.width, 300);
  EXPECT_TRUE(t.alignLeft);
  EXPECT_EQ(t.text, u" " + String(50, u'x'));
}

TEST(Toast, FontColour) {
  TSettings s;
  EXPECT_EQ(ToastFontColour(s), kToastFontColour);
  s.toastfontcolor = u"#102030";
  // Windows colour values keep red in the lowest byte, so the bytes of #102030 come out in reverse
  // order.
  EXPECT_EQ(ToastFontColour(s), 0x302010);
  s.toastfontcolor = u"nonsense";
  EXPECT_EQ(ToastFontColour(s), kToastFontColour);
}

TEST(StatePanel, LettersInOrder) {
  struct Case {
    bool holdtext, incognito;
    int gaming;
    const char16_t* expected;
  };
  // Gaming modes 1 and 2 give a small g, 3 a capital G, and 0 and 4 no letter.
  const Case cases[] = {
      {false, false, 0, u""}, {true, false, 0, u"H"},  {false, true, 2, u"Ig"},
      {true, true, 3, u"HIG"}, {false, false, 1, u"g"}, {false, false, 4, u""},
  };
  for (const Case& c : cases) {
    TSettings s;
    s.holdtext = c.holdtext;
    s.incognito = c.incognito;
    s.gamingmode = c.gaming;
    EXPECT_EQ(StateLetters(s), c.expected);
  }
  // The margin of 16 is 8 scaled by Twice, and applies in this position only; the next check ends
  // exactly at 450.
  EXPECT_EQ(StatePanelLeft(4, 500, 450, 40, Twice), 500 - 40 - 16);
  EXPECT_EQ(StatePanelLeft(2, 500, 450, 40, Twice), 450 - 40);
}

TEST(Title, ShortenedAtThePathStartOrAtTheEnd) {
  // 7 pixels a character: 105 pixels hold 15 characters.
  EXPECT_EQ(FitTitle(u"> ", u"short", false, 105, Width), u"> short");
  // The prefix takes 2 characters and the dots 3, which leaves 10 of the 15 for the end of the
  // path, "ents\x.txt". A path loses its start so that the file name stays readable.
  EXPECT_EQ(FitTitle(u"> ", u"C:\\Users\\me\\Documents\\x.txt", true, 105, Width), u"> ...ents\\x.txt");
  EXPECT_EQ(FitTitle(u"> ", u"A long window title", false, 105, Width), u"> A long win...");
  // The dots take whole characters: never half of an emoji.
  EXPECT_EQ(FitTitle(u"> ", u"A long wi\U0001F600ndow title", false, 105, Width), u"> A long wi...");
  // Not even the prefix fits: the whole title goes, the dots still tell it was cut.
  EXPECT_EQ(FitTitle(u"prefix", u"abc", false, 7, Width), u"prefix...");
  // A width of 7 holds one character, so not even the dots fit, but they are still returned.
  EXPECT_EQ(FitTitle(u"", u"ab", true, 7, Width), u"...");
}

}  // namespace
