/*
 * Decides which "$NAME$" commands a keyword's command holds and runs them. CheckDoInternalCMD
 * walks kTests from top to bottom, and for each test that matches, RunTest prepares the arguments
 * and hands a TTokenCall to the command family, or answers by itself for the declined, power and
 * exit families. The results are folded into one handled flag and the two output flags, mostly
 * with the later test overruling the earlier. Tests of one run share a single working argument, so
 * a change made for one is seen by the next. A power command outlives the run in state_ until
 * TakePendingPowerCommand fetches it or a failing run clears it.
 */
#include "engine/Interpreter.h"

#include "store/ItemLines.h"
#include "support/RequiredPort.h"

namespace qx {

namespace {

using T = TInternalToken;
using M = TTokenMatch;
using F = TTokenFamily;
using A = TArgRule;

// Fills only the first of the eight token slots; the others stay empty views, which
// InternalTestMatches has to skip.
constexpr TInternalTest Test(T id, StringView token, F family, A arg = A::None, M match = M::Contains,
                             bool browserControl = false) {
  return {id, {token}, match, family, arg, browserControl};
}

// Fixed to M::Contains because the other match kinds look at tokens[0] alone and would ignore the
// rest of the group. However many of its tokens a command holds, a group runs once.
constexpr TInternalTest Group(T id, std::array<StringView, 8> tokens, F family, A arg = A::None) {
  return {id, tokens, M::Contains, family, arg, false};
}

// The order is part of the behaviour: several commands in one keyword run in
// this order, and the last test that matches decides whether it is handled.
constexpr std::array<TInternalTest, kInternalTestCount> kTests = {{
    Test(T::EmptyRecycleBin, u"$EMPTYRECYCLEBIN$", F::System),
    Test(T::Search, u"$SEARCH$", F::System, A::Typed),
    Test(T::ShowIp, u"$SHOWIP$", F::Answers, A::Typed),
    Test(T::Password, u"$PASSWORD$", F::Answers, A::Typed),
    Test(T::SaveClipboard, u"$SAVECLIPBOARD$", F::Clipboard),
    Test(T::Time, u"$TIME$", F::Answers, A::Typed),
    Test(T::Pin, u"$PIN$", F::Switches, A::Typed),
    Test(T::BrowserUrl, u"$BROWSERURL$", F::Browser),
    Test(T::BrowserExpand, u"$BROWSEREXPAND$", F::Browser),
    Test(T::BrowserWin, u"$BROWSERWIN$", F::Browser),
    Test(T::BrowserWinExe, u"$BROWSERWINEXE$", F::Browser),
    Test(T::BrowserWinFull, u"$BROWSERWINFULL$", F::Browser),
    Test(T::StartPage, u"$STARTPAGE$", F::Browser),
    Test(T::FlipCoin, u"$FLIPCOIN$", F::Answers, A::Typed),
    Test(T::Random, u"$RANDOM$", F::Answers, A::Typed),
    Test(T::Roll, u"$ROLL$", F::Answers, A::Typed),
    Test(T::Notes, u"$NOTES$", F::Clipboard, A::Typed),
    Test(T::Reminder, u"$REMINDER$", F::Answers, A::Typed),
    Test(T::ClipboardToNotes, u"$CLIPBOARDTONOTES$", F::Clipboard),
    Test(T::AllClipboardToNotes, u"$ALLCLIPBOARDTONOTES$", F::Clipboard),
    Test(T::CopyToNotes, u"$COPYTONOTES$", F::Clipboard),
    Test(T::ClearClipboard, u"$CLEARCLIPBOARD$", F::Clipboard),
    Test(T::Edit, u"$EDIT$", F::Clipboard),
    Group(T::GrabGroup, {u"$GRABTOLIST$", u"$GRABTOINPUT$", u"$GRABTOLISTNOFOCUS$"}, F::Declined),
    Group(T::UrlGroup, {u"$URLTOLIST$", u"$URLTOINPUT$", u"$URLTOLISTNOFOCUS$"}, F::Declined),
    Group(T::BrowserOpenGroup, {u"$BROWSER$", u"$BROWSERNOFOCUS$", u"$B$", u"$BN$"}, F::Declined),
    Group(T::BrowserNewWindowGroup, {u"$BNEWWIN$", u"$BNEWFULL$"}, F::Declined),
    Test(T::BrowserToggle, u"$BROWSERTOGGLE$", F::Declined, A::None, M::StartsWith, true),
    Test(T::BrowserFlushAll, u"$BROWSERFLUSHALL$", F::Declined, A::None, M::TrimmedWhole, true),
    Test(T::BrowserFlushCurrent, u"$BROWSERFLUSHCURRENT$", F::Declined, A::None, M::TrimmedWhole, true),
    Test(T::BrowserEnd, u"$BROWSEREND$", F::Declined, A::None, M::TrimmedWhole, true),
    Test(T::BrowserClear, u"$BROWSERCLEAR$", F::Declined, A::None, M::TrimmedWhole, true),
    Test(T::BSetFocus, u"$BSETFOCUS$", F::Declined, A::None, M::TrimmedWhole, true),
    Test(T::BClick, u"$BCLICK$", F::Declined, A::None, M::WholeBlock, true),
    Test(T::BrowserForward, u"$BROWSERFORWARD$", F::Browser, A::None, M::Contains, true),
    Test(T::BrowserBack, u"$BROWSERBACK$", F::Browser, A::None, M::Contains, true),
    Test(T::BrowserRefresh, u"$BROWSERREFRESH$", F::Browser, A::None, M::Contains, true),
    Test(T::ScreenSaver, u"$SCREENSAVER$", F::System),
    Group(T::PowerGroup,
          {u"$MONITOR$", u"$QUIT$", u"$SHUTDOWN$", u"$RESTART$", u"$STANDBY$", u"$HIBERNATE$", u"$LOGOFF$",
           u"$SIGNOUT$"},
          F::Power),
    Test(T::Lock, u"$LOCK$", F::System),
    Test(T::TextClean, u"$TEXTCLEAN$", F::Clipboard),
    Test(T::TextCleanPaste, u"$TEXTCLEANPASTE$", F::Clipboard),
    Test(T::TextCleanPaste2, u"$TEXTCLEANPASTE2$", F::Clipboard),
    Test(T::TextRegex, u"$TEXTREGEX$", F::Clipboard, A::Typed),
    Test(T::TextRegexPaste2, u"$TEXTREGEXPASTE2$", F::Clipboard, A::Typed),
    Test(T::TextRegexPaste, u"$TEXTREGEXPASTE$", F::Clipboard, A::Typed),
    Test(T::Paste1, u"$PASTE1$", F::Clipboard),
    Test(T::Paste2, u"$PASTE2$", F::Clipboard),
    Test(T::Paste3, u"$PASTE3$", F::Clipboard),
    Test(T::Paste4, u"$PASTE4$", F::Clipboard),
    Test(T::RefreshIndex, u"$REFRESHINDEX$", F::System),
    Test(T::FlushUwp, u"$FLUSHUWP$", F::System),
    Test(T::Backup, u"$BACKUP$", F::System),
    Test(T::VolumeDown, u"$VOLUMEDOWN$", F::System),
    Test(T::VolumeUp, u"$VOLUMEUP$", F::System),
    Test(T::Volume, u"$VOLUME$", F::System, A::Typed),
    Test(T::Pause, u"$PAUSE$", F::System),
    Test(T::Mute, u"$MUTE$", F::System),
    Test(T::Next, u"$NEXT$", F::System),
    Test(T::Prev, u"$PREV$", F::System),
    Test(T::Play, u"$PLAY$", F::System),
    Test(T::Stop, u"$STOP$", F::System),
    Test(T::Media, u"$MEDIA$", F::System),
    Test(T::WClose, u"$WCLOSE$", F::Window),
    Test(T::WMaximize, u"$WMAXIMIZE$", F::Window),
    Test(T::WMinimize, u"$WMINIMIZE$", F::Window),
    Test(T::WRestore, u"$WRESTORE$", F::Window),
    Test(T::WOpen, u"$WOPEN$", F::Window),
    Group(T::WArrangeGroup, {u"$WARRANGE$", u"$WRESIZE$"}, F::Window, A::Second),
    Test(T::WInfo, u"$WINFO$", F::Window, A::Typed),
    Test(T::WHandle, u"$WHANDLE$", F::Window, A::Typed),
    Test(T::WQuorelix, u"$WQUORELIX$", F::Window, A::Second),
    Test(T::WAdjust, u"$WADJUST$", F::Window, A::Second),
    Test(T::WMaxHeight, u"$WMAXHEIGHT$", F::Window),
    Test(T::WMaxWidth, u"$WMAXWIDTH$", F::Window),
    Test(T::WLeft, u"$WLEFT$", F::Window, A::Second),
    Test(T::WRight, u"$WRIGHT$", F::Window, A::Second),
    Test(T::WTop, u"$WTOP$", F::Window, A::Second),
    Test(T::WBottom, u"$WBOTTOM$", F::Window, A::Second),
    Test(T::WCenter, u"$WCENTER$", F::Window, A::SubstLower),
    Test(T::WFindActive, u"$WFINDACTIVE$", F::Window),
    Test(T::WFindClose, u"$WFINDCLOSE$", F::Window),
    Test(T::Eject, u"$EJECT$", F::System, A::Typed),
    // Written with a closing "$" in keywords and looked for without it, so
    // "$GETMOUSEPOSCOLOR$" runs both read-outs, the colour last.
    Test(T::GetMousePos, u"$GETMOUSEPOS", F::Window),
    Test(T::GetMousePosColor, u"$GETMOUSEPOSCOLOR", F::Window, A::Second),
    Test(T::SetMousePos, u"$SETMOUSEPOS", F::Window, A::Second),
    Test(T::MouseLeftClick, u"$MOUSELEFTCLICK", F::Window, A::Second),
    Test(T::MouseClick, u"$MOUSECLICK", F::Window, A::Second),
    Test(T::MouseRightClick, u"$MOUSERIGHTCLICK", F::Window, A::Second),
    Test(T::SetPos, u"$SETPOS$", F::Window, A::Typed),
    Test(T::SetDefBrowser, u"$SETDEFBROWSER$", F::Switches, A::Typed),
    Test(T::SetDefExplorer, u"$SETDEFEXPLORER$", F::Switches, A::Typed),
    Test(T::SetOpenTextKeyword, u"$SETOPENTEXTKEYWORD$", F::Switches, A::Typed),
    Test(T::SetAutoHide, u"$SETAUTOHIDE$", F::Switches, A::SubstLowerTrim),
    Test(T::SetStayOnTop, u"$SETSTAYONTOP$", F::Switches, A::SubstLowerTrim),
    Test(T::SetLockWindow, u"$SETLOCKWINDOW$", F::Switches, A::SubstLowerTrim),
    Test(T::HoldText, u"$HOLDTEXT$", F::Switches, A::SubstLowerTrim),
    Test(T::GamingTwice, u"$GAMINGTWICE$", F::Switches, A::SubstLowerTrim),
    Test(T::GamingTwiceSm, u"$GAMINGTWICESM$", F::Switches, A::SubstLowerTrim),
    Test(T::GamingWinOff, u"$GAMINGWINOFF$", F::Switches, A::SubstLowerTrim),
    Test(T::Incognito, u"$INCOGNITO$", F::Switches, A::SubstLowerTrim),
    Test(T::ShowPinned, u"$SHOWPINNED$", F::Switches, A::SubstLowerTrim),
    Test(T::SetAutoCenter, u"$SETAUTOCENTER$", F::Switches, A::SubstLowerTrim),
    Test(T::MinimizeAll, u"$M$", F::Window, A::None, M::Whole),
    Test(T::RestoreAll, u"$R$", F::Window, A::None, M::Whole),
    Test(T::GrabWindow, u"$GW$", F::Window, A::None, M::Whole),
    Test(T::Sound, u"$SOUND$", F::Timing, A::None, M::WholeBlock),
    Test(T::Stopwatch, u"$STOPWATCH$", F::Timing, A::SubstLower),
    Test(T::Timer, u"$TIMER$", F::Timing, A::SubstLower),
    Test(T::Alarm, u"$ALARM$", F::Timing, A::SubstLower),
    Test(T::SendText, u"$SENDTEXT$", F::Clipboard, A::Typed),
    Test(T::SendText2, u"$SENDTEXT2$", F::Clipboard, A::Typed),
    Test(T::SendText3, u"$SENDTEXT3$", F::Clipboard, A::Typed),
    Test(T::Back, u"$BACK$", F::Clipboard),
    Group(T::KeysGroup, {u"$KEYS$", u"$SENDKEYS$"}, F::Clipboard, A::SubstRaw),
    Test(T::DataFolder, u"$DATAFOLDER$", F::System),
    Test(T::Exit, u"$EXIT$", F::Exit),
}};

// Also catches a table that is too short: left-out entries at the end are zero-filled, so their id
// is 0 and differs from their index. A new command therefore needs its enum value and its table
// row at the same position.
constexpr bool InOrder() {
  for (size_t i = 0; i < kTests.size(); ++i)
    if (static_cast<size_t>(kTests[i].id) != i) return false;
  return true;
}
static_assert(InOrder(), "every test sits at the place of its id");

// Relies on the enum order: a value placed between WClose and WFindClose becomes subject to the
// "$W" shortcut in CheckDoInternalCMD, so its tokens must begin with "$W". Other tests of the
// window family, such as SetPos or GrabWindow, lie outside the range and are tried regardless.
bool IsWindowTest(T id) { return id >= T::WClose && id <= T::WFindClose; }

bool Contains(StringView hay, StringView needle) { return hay.find(needle) != StringView::npos; }

}  // namespace

const std::array<TInternalTest, kInternalTestCount>& InternalTests() { return kTests; }

// Comparison is case-sensitive, so the caller must pass upper-cased text. The closing "$" in most
// tokens keeps longer names apart: "$VOLUMEUP$" does not contain "$VOLUME$" and runs only the
// VolumeUp test.
bool InternalTestMatches(const TInternalTest& test, StringView upper) {
  const StringView token = test.tokens[0];
  switch (test.match) {
    // Not trimmed, unlike TrimmedWhole: "$M$" matches, but "$M$" followed by a blank does not.
    case M::Whole: return upper == token;
    case M::StartsWith: return StartsWith(upper, token);
    case M::TrimmedWhole: return Trim(upper) == token;
    case M::WholeBlock:
      // The order of the conditions matters. The first proves that find succeeds; otherwise npos
      // plus the token length would wrap round to a small, meaningless position. The second looks
      // for a closing token after the opening one, so a lone "$SOUND$" fails while
      // "$SOUND$x$SOUND$" passes.
      return Contains(upper, token) && Contains(upper.substr(upper.find(token) + token.size()), token) &&
             IsBlank(RemoveDelimitedValue(token, upper));
    case M::Contains:
      // Empty slots must be skipped, since an empty text is found in every command and would make
      // the test match everything.
      for (StringView t : test.tokens)
        if (!t.empty() && Contains(upper, t)) return true;
      return false;
  }
  return false;
}

// Leaves handled false, which has no effect: CheckDoInternalCMD looks at the error first and then
// reports the command as dealt with. The text "abc" gives the message "'abc' is not a valid
// integer value".
TTokenResult TTokenResult::ConversionError(StringView text) {
  TTokenResult r;
  r.error = u"'" + String(text) + u"' is not a valid integer value";
  return r;
}

// Runs the action tokens anew on each call. RunTest calls it for each matching test with the
// Second rule, so a command with two such tests evaluates the keyword's parameters twice.
String ParametersArgument(const TExeWord& keyword, const SubstitutePorts* ports) {
  return ports ? ApplyActionTokens(keyword.parameters, true, *ports) : ApplyActionTokens(keyword.parameters, true);
}

// Works in place on the argument shared by the whole run, so tests further down the table get the
// changed text too.
void ApplySubstitutedParameters(String& argument, const TExeWord& keyword, bool lower, bool trim) {
  auto shape = [lower, trim](String s) {
    if (lower) s = LowerCase(s);
    return trim ? Trim(s) : s;
  };
  // Shaped before the substitution, so that the family gets lower-cased or trimmed text even when
  // the parameters yield nothing. The substituted text is shaped again because the parameters can
  // bring capitals and blanks of their own.
  argument = shape(std::move(argument));
  // Only the keyword's own text is substituted, never scanned again for
  // tokens, so typed text cannot turn into a command here.
  String substituted = shape(SubstituteParameters(keyword.parameters, argument, false));
  // Only a truly empty result keeps the typed argument. Without trimming, a result made of blanks
  // still replaces it.
  if (!substituted.empty()) argument = std::move(substituted);
}

String TInternalCommands::TakePendingPowerCommand() {
  String command = std::move(state_.PendingPowerCommand);
  // A moved-from string has no guaranteed content, and DeferredCommandWaiting tests for emptiness,
  // so the clearing must be explicit.
  state_.PendingPowerCommand.clear();
  return command;
}

// Keeps plain pointers and never deletes them, so the ports must outlive this object. The
// substitute port is not checked because null is a valid choice there. FamilyOf and
// CheckDoInternalCMD rely on these checks and use the pointers without testing them again.
TInternalCommands::TInternalCommands(const InterpreterPorts& ports) : ports_(ports) {
  RequiredPort(ports.ui, "interpreter window");
  RequiredPort(ports.window, "window commands");
  RequiredPort(ports.system, "system commands");
  RequiredPort(ports.switches, "switch commands");
  RequiredPort(ports.clipboard, "clipboard commands");
  RequiredPort(ports.browser, "browser commands");
  RequiredPort(ports.answers, "answer commands");
  RequiredPort(ports.timing, "timing commands");
}

// A family added to TTokenFamily needs a case here or an early return in RunTest; without either
// it still compiles, and the first matching command throws.
InternalTokenFamily& TInternalCommands::FamilyOf(TTokenFamily family) {
  switch (family) {
    case F::Window: return *ports_.window;
    case F::System: return *ports_.system;
    case F::Switches: return *ports_.switches;
    case F::Clipboard: return *ports_.clipboard;
    case F::Browser: return *ports_.browser;
    case F::Answers: return *ports_.answers;
    case F::Timing: return *ports_.timing;
    default: break;
  }
  // The interpreter's own families never get here.
  throw std::logic_error("no family carries these commands");
}

// The families answered in the first switch return before the argument rules, so they neither
// change the working argument nor reach FamilyOf.
TTokenResult TInternalCommands::RunTest(const TInternalTest& test, TTokenCall& call, const TExeWord& keyword) {
  switch (test.family) {
    // Reporting not handled leaves the command to the launcher, which takes these tokens off the
    // text and acts on them itself.
    case F::Declined: return {false, TNoAfter::SetTrue, {}};
    // Stores the whole command rather than the token that matched, replacing one already waiting.
    // The copy is needed because call.upper is only a view of a string that ends with
    // CheckDoInternalCMD.
    case F::Power:
      // Carried out by the main window's after-command timer, once the
      // keyword has finished its normal work.
      state_.PendingPowerCommand = String(call.upper);
      return TTokenResult::Done();
    case F::Exit: return TTokenResult::Done(TNoAfter::SetTrue);
    default: break;
  }
  // None and Typed both fall through to the default: the working argument is passed on as it
  // stands, including what earlier tests did to it. After "$SETAUTOHIDE$", for instance, a
  // "$SENDTEXT$" in the same command gets lower-cased, trimmed text.
  switch (test.arg) {
    case A::Second: call.second = ParametersArgument(keyword, ports_.substitute); break;
    case A::SubstLowerTrim: ApplySubstitutedParameters(call.argument, keyword, true, true); break;
    case A::SubstLower: ApplySubstitutedParameters(call.argument, keyword, true, false); break;
    case A::SubstRaw: ApplySubstitutedParameters(call.argument, keyword, false, false); break;
    default: break;
  }
  return FamilyOf(test.family).Run(call);
}

// Sets noaddhistory on every path, but touches noaftercommand only when a test asks for it or
// fails. The caller must therefore initialise noaftercommand, as its incoming value is also read
// at the end.
bool TInternalCommands::CheckDoInternalCMD(const String& mycmdline, const String& para, bool& noaddhistory,
                                           bool& noaftercommand, bool /*iskeydown*/, const TExeWord* exw,
                                           bool forcebrowser) {
  // Tokens are plain ASCII: matching them on an A-Z upper-casing keeps a
  // lower-case "$time$" working under every locale.
  const String match = UpperAZ(mycmdline);
  // Handed to the families, not used for matching. Under Turkish rules "i" becomes a dotted
  // capital, so "$time$" would not be found as "$TIME$" in this copy. Calls hold views of it, so
  // it must live through the loop.
  const String upper = UpperCase(mycmdline);
  const TExeWord none;
  const TExeWord& keyword = exw ? *exw : none;
  // Spares the window block when no token in it could match, as they all begin with "$W".
  const bool windowBlock = Contains(match, u"$W");

  // Limits LastCommandFailed to the latest run. The pending power command is deliberately not
  // reset here, so one armed by an earlier run goes on waiting.
  lastFailed_ = false;
  String argument = para;
  bool handled = false;
  bool nohistory = false;
  bool search = false;
  bool browserControl = false;

  // No early exit after a match: "$MUTE$$LOCK$" runs Lock first and then Mute, by table order and
  // not by the order written.
  for (const TInternalTest& test : kTests) {
    if (IsWindowTest(test.id) && !windowBlock) continue;
    // With forcebrowser the browser-open group counts as matched without any of its tokens, which
    // declines the command at that point and passes it to the launcher unless a later test handles
    // it.
    const bool matched =
        InternalTestMatches(test, match) || (test.id == T::BrowserOpenGroup && forcebrowser);
    if (!matched) continue;

    // Built afresh for each test, so the second argument starts empty and cannot leak from the
    // test before, while argument is a reference to the shared one.
    TTokenCall call{test.id, mycmdline, upper, argument, {}, &keyword, state_, ports_.substitute};
    const TTokenResult r = RunTest(test, call, keyword);
    // Checked before the result is folded in, and returning here also skips hiding the drop-down
    // list.
    if (!r.error.empty()) {
      // The tests that ran keep their effects; the rest of the command is
      // dropped and nothing is launched, the after-command step included.
      // The command failed: a power or logoff command it armed is dropped.
      noaftercommand = true;
      noaddhistory = true;
      lastFailed_ = true;
      state_.PendingPowerCommand.clear();
      ports_.ui->ShowError(r.error);
      return true;
    }
    // The last matching test wins: in "$TIME$$BROWSER$" a handled Time is overruled by the
    // declined browser group, and the command is still launched. A result with keepHandled leaves
    // the earlier verdict alone.
    if (!r.keepHandled) handled = r.handled;
    if (r.noaftercommand == TNoAfter::SetTrue) noaftercommand = true;
    if (r.noaftercommand == TNoAfter::SetFalse) noaftercommand = false;
    if (test.browserControl) browserControl = true;
    // Reads the argument after the family has run, so a family that empties it also turns this
    // exception off.
    if (test.id == T::Search && !Trim(argument).empty()) search = true;
    // Exit is the last row of the table, so no later test can set search again.
    if (test.id == T::Exit) {
      nohistory = true;
      search = false;
    }
  }

  // The order gives the priority: handled commands stay out of the history, browser control and
  // exit force that even when unhandled, and a search with text overrules both. "$SEARCH$" with
  // "cats" is therefore recorded, whereas adding "$EXIT$" clears search and keeps it out.
  noaddhistory = handled;
  if (browserControl || nohistory) noaddhistory = true;
  if (search) noaddhistory = false;
  if (noaftercommand) ports_.ui->HideDropDownList();
  return handled;
}

}  // namespace qx
