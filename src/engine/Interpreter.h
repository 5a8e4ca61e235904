// The internal command interpreter: finds the "$NAME$" commands in a keyword's
// command, runs them in one fixed order through the command families, and
// tells the caller whether anything is left to launch.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Execute.h"
#include "engine/Substitute.h"
#include "store/ExeWord.h"
#include "support/Text.h"

namespace qx {

// One test of the interpreter, in test order. A group test stands for all of
// its tokens; the family finds out which one matched from the command.
enum class TInternalToken : uint8_t {
  EmptyRecycleBin, Search, ShowIp, Password, SaveClipboard, Time, Pin,
  BrowserUrl, BrowserExpand, BrowserWin, BrowserWinExe, BrowserWinFull, StartPage,
  FlipCoin, Random, Roll, Notes, Reminder,
  ClipboardToNotes, AllClipboardToNotes, CopyToNotes, ClearClipboard, Edit,
  GrabGroup, UrlGroup, BrowserOpenGroup, BrowserNewWindowGroup,
  BrowserToggle, BrowserFlushAll, BrowserFlushCurrent, BrowserEnd, BrowserClear, BSetFocus, BClick,
  BrowserForward, BrowserBack, BrowserRefresh,
  ScreenSaver, PowerGroup, Lock,
  TextClean, TextCleanPaste, TextCleanPaste2, TextRegex, TextRegexPaste2, TextRegexPaste,
  Paste1, Paste2, Paste3, Paste4,
  RefreshIndex, FlushUwp, Backup,
  VolumeDown, VolumeUp, Volume, Pause, Mute, Next, Prev, Play, Stop, Media,
  WClose, WMaximize, WMinimize, WRestore, WOpen, WArrangeGroup, WInfo, WHandle, WQuorelix, WAdjust,
  WMaxHeight, WMaxWidth, WLeft, WRight, WTop, WBottom, WCenter, WFindActive, WFindClose,
  Eject,
  GetMousePos, GetMousePosColor, SetMousePos, MouseLeftClick, MouseClick, MouseRightClick, SetPos,
  SetDefBrowser, SetDefExplorer, SetOpenTextKeyword, SetAutoHide, SetStayOnTop, SetLockWindow, HoldText,
  GamingTwice, GamingTwiceSm, GamingWinOff, Incognito, ShowPinned, SetAutoCenter,
  MinimizeAll, RestoreAll, GrabWindow,
  Sound, Stopwatch, Timer, Alarm,
  SendText, SendText2, SendText3, Back, KeysGroup,
  DataFolder, Exit,
  Count_
};
constexpr size_t kInternalTestCount = static_cast<size_t>(TInternalToken::Count_);

// How a test finds its token(s) in the upper-cased command.
enum class TTokenMatch : uint8_t {
  Contains,       // any of the tokens anywhere
  Whole,          // the command is exactly the token
  StartsWith,     // the command begins with the token
  TrimmedWhole,   // the trimmed command is exactly the token
  WholeBlock,     // nothing but blanks outside the first block the token opens and closes
};

// What the interpreter does to the shared working argument before the family runs.
enum class TArgRule : uint8_t {
  None,             // the family needs no argument (it may still read the working one)
  Typed,            // the working argument as it stands
  Second,           // as Typed, with the second argument (the keyword's parameters)
  SubstLowerTrim,   // lower-cased and trimmed, then the substituted-parameters rule
  SubstLower,       // lower-cased, not trimmed, then the substituted-parameters rule
  SubstRaw,         // the substituted-parameters rule, case and blanks kept
};

// Who carries a test out.
enum class TTokenFamily : uint8_t {
  Window,     // window, mouse and launcher-position tokens
  System,     // system, media, volume and maintenance tokens
  Switches,   // setting switch tokens
  Clipboard,  // clipboard, notes and typing tokens
  Browser,    // internal-browser tokens carried out here
  Answers,    // input-line answer tokens
  Timing,     // sound, stopwatch, timer and alarm
  Declined,   // left to the launch routine (handled false, noaftercommand true)
  Power,      // stored for the deferred run
  Exit,       // ends the keyword quietly
};

struct TInternalTest {
  TInternalToken id;
  std::array<StringView, 8> tokens;  // upper case; unused slots empty
  TTokenMatch match;
  TTokenFamily family;
  TArgRule arg;
  bool browserControl;  // counts for the no-history rule of the browser-control group
};

// The tests in their one fixed order.
const std::array<TInternalTest, kInternalTestCount>& InternalTests();

// Process-wide state of the interpreter and its families (main thread only).
struct TInterpreterState {
  String PendingPowerCommand;   // the upper-cased command of the last power or logoff run
  int RememberedCenterMode = 2;  // what "$SETAUTOCENTER$" switches back on to
  double StopwatchStart = 0;     // date-time; 0 while the stopwatch does not run
};

enum class TNoAfter : uint8_t { Keep, SetTrue, SetFalse };

// What a family reports for one test.
struct TTokenResult {
  bool handled = false;
  TNoAfter noaftercommand = TNoAfter::Keep;
  // A whole number that had to read and did not: the tests after this one do
  // not run, nothing is launched, and the text is shown to the user.
  String error;
  // The test leaves handled as the tests before it set it.
  bool keepHandled = false;

  static TTokenResult NotHandled() { return {}; }
  static TTokenResult HandledUnchanged() { return {false, TNoAfter::Keep, {}, true}; }
  static TTokenResult Done(TNoAfter noafter = TNoAfter::Keep) { return {true, noafter, {}}; }
  static TTokenResult ConversionError(StringView text);
};

struct TTokenCall {
  TInternalToken token;
  StringView command;          // as the caller handed it over
  StringView upper;            // the command upper-cased with the locale
  String& argument;            // the working argument, shared by all tests of the run
  String second;               // the second argument, for the tokens that take one
  const TExeWord* keyword;     // never null (an empty keyword stands in)
  TInterpreterState& state;
  const SubstitutePorts* substitute;  // nullptr: the installed ports
};

// One family of internal commands.
struct InternalTokenFamily {
  virtual ~InternalTokenFamily() = default;
  virtual TTokenResult Run(TTokenCall& call) = 0;
};

// The launcher window as the interpreter needs it.
struct InterpreterUiPort {
  virtual ~InterpreterUiPort() = default;
  // The command window goes when the list behaves like a drop-down.
  virtual void HideDropDownList() = 0;
  virtual void ShowError(const String& text) = 0;
};

// The window and every family are required: the interpreter refuses to be
// built without one.
struct InterpreterPorts {
  InterpreterUiPort* ui = nullptr;
  InternalTokenFamily* window = nullptr;
  InternalTokenFamily* system = nullptr;
  InternalTokenFamily* switches = nullptr;
  InternalTokenFamily* clipboard = nullptr;
  InternalTokenFamily* browser = nullptr;
  InternalTokenFamily* answers = nullptr;
  InternalTokenFamily* timing = nullptr;
  const SubstitutePorts* substitute = nullptr;  // nullptr: the installed ports
};

// The keyword's parameters with their action tokens run and "$P$" removed:
// the fallback and second argument of the internal commands.
String ParametersArgument(const TExeWord& keyword, const SubstitutePorts* ports);

// The substituted-parameters rule: the keyword's parameters with the working
// argument as typed text (no live placeholders); when that is not empty it
// replaces the argument, lower-cased and trimmed as asked.
void ApplySubstitutedParameters(String& argument, const TExeWord& keyword, bool lower, bool trim);

class TInternalCommands : public InternalCommandPort {
 public:
  // Throws std::invalid_argument when the window or a family is missing.
  explicit TInternalCommands(const InterpreterPorts& ports);

  // True when the command has been dealt with and must not be launched.
  // iskeydown is accepted for the caller's sake and not used.
  bool CheckDoInternalCMD(const String& mycmdline, const String& para, bool& noaddhistory,
                          bool& noaftercommand, bool iskeydown, const TExeWord* exw,
                          bool forcebrowser) override;
  bool DeferredCommandWaiting() override { return !state_.PendingPowerCommand.empty(); }
  bool LastCommandFailed() override { return lastFailed_; }
  // Hands the stored power or logoff command to the deferred run and forgets it.
  String TakePendingPowerCommand();

  TInterpreterState& State() { return state_; }

 private:
  InternalTokenFamily& FamilyOf(TTokenFamily family);
  TTokenResult RunTest(const TInternalTest& test, TTokenCall& call, const TExeWord& keyword);

  InterpreterPorts ports_;
  TInterpreterState state_;
  bool lastFailed_ = false;
};

// Whether the test finds its token in the upper-cased command (forcebrowser
// aside).
bool InternalTestMatches(const TInternalTest& test, StringView upper);

}  // namespace qx
