/*
 * Carries one command line from the typed text to its effect and its outcome. DoExecute guards the
 * run against exceptions, Run prepares the line and finds the keyword, and Dispatch takes the
 * first case that matches. Launches end in FinishLaunch, either at once or later through
 * FinishPendingLaunch when the launcher reports a pending download. Lines with separators go to
 * the multi-command runner, which calls back through ExecutePiece, so the engine re-enters itself
 * one level down. AfterSendWait, ChildNoHide, MultiCommandSource and piecePending_ are members
 * shared by these nested runs, so each must be reset or read at the right moment.
 */
#include "engine/Execute.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "engine/Substitute.h"
#include "store/ClipHistory.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/RequiredPort.h"
#include "support/tools.h"

namespace qx {

namespace {

// Parameter text for HasParamPlaceholder. Only the change it causes in a field matters, not the
// text itself.
constexpr char16_t kProbeText[] = u"epo555";

// Hands its argument back so that the check fits into the constructor's initializer list. The
// methods below use these pointers without testing them for null.
const ExecutePorts& Checked(const ExecutePorts& p) {
  RequiredPort(p.ui.input, "input line");
  RequiredPort(p.ui.list, "result list");
  RequiredPort(p.ui.launcher, "launcher window");
  RequiredPort(p.ui.messages, "messages");
  RequiredPort(p.ui.desktop, "desktop");
  RequiredPort(p.ui.afterCommand, "after-command pause");
  RequiredPort(p.shell, "shell");
  RequiredPort(p.browser, "browser");
  RequiredPort(p.sound, "sound");
  RequiredPort(p.dash, "dash commands");
  RequiredPort(p.internal, "internal commands");
  RequiredPort(p.calculator, "calculator");
  RequiredPort(p.macros, "text macros");
  RequiredPort(p.multiScheduler, "multi-command scheduler");
  RequiredPort(p.delays, "delays");
  RequiredPort(p.paste, "clipboard paste");
  return p;
}

// The whole number between a token and the next "$", when it is above 0.
std::optional<int> NumberAfter(StringView upperCommand, StringView token) {
  // Looks at the first occurrence only. "$PSE300$" with the token "$PSE" gives 300; with the token
  // "$PS" the text up to the next "$" is "E300", which is not a number, so the two forms cannot be
  // confused.
  const size_t p = upperCommand.find(token);
  if (p == npos) return std::nullopt;
  const size_t start = p + token.size();
  const size_t close = upperCommand.find(u'$', start);
  // "$PS$" has nothing between token and "$", so it counts as no number; the caller handles that
  // form with its default wait.
  if (close == npos || close == start) return std::nullopt;
  const StringView digits = upperCommand.substr(start, close - start);
  for (char16_t c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  // Zero counts as no number, so a token such as "$PS0$" gives no wait of its own.
  const auto v = TryStrToInt(digits);
  if (!v || *v <= 0) return std::nullopt;
  return *v;
}

// An empty separator must be ruled out first: find would match it at position 0 and every line
// would count as a multi-command line.
bool HasSeparator(StringView text, StringView separator) {
  return !separator.empty() && text.find(separator) != npos;
}

}  // namespace

// --- Free routines -----------------------------------------------------------

int ParseAfterSendToken(StringView command, int& type) {
  // Tokens are matched in any letter case. The later checks overwrite the earlier ones, so the PP
  // family wins over PS, and a number wins over the 700 ms default: "$PS$ $PPE500$" ends with type
  // 3 and a wait of 500.
  const String up = UpperCase(command);
  int wait = 0;
  type = 0;
  // Without a token the wait is 0, which FinishLaunch takes as no after-send at all.
  if (up.find(u"$PS") == npos && up.find(u"$PP") == npos) return 0;
  if (up.find(u"$PSE$") != npos) {
    type = 1;
    wait = 700;
  } else if (up.find(u"$PS$") != npos) {
    wait = 700;
  }
  // The E form is tried first; in the other branch type keeps the value set above, which is 0
  // unless "$PSE$" is also present.
  if (const auto n = NumberAfter(up, u"$PSE")) {
    type = 1;
    wait = *n;
  } else if (const auto m = NumberAfter(up, u"$PS")) {
    wait = *m;
  }
  if (up.find(u"$PP$") != npos) {
    type = 2;
    wait = 700;
  }
  if (up.find(u"$PPE$") != npos) {
    type = 3;
    wait = 700;
  }
  if (const auto n = NumberAfter(up, u"$PPE")) {
    type = 3;
    wait = *n;
  } else if (const auto m = NumberAfter(up, u"$PP")) {
    type = 2;
    wait = *m;
  }
  return wait;
}

// Types 0 and 1 are reckoned at 20 ms per character plus 75, but at least 1111 ms above the wait.
// With a wait of 700, 10 characters need 975 and get the minimum of 1811, while 100 characters get
// 2775; the length starts to count at 52 characters. Types 2 and 3 get a fixed allowance whatever
// the length.
int AfterSendWaitFor(int afterwait, int aftertype, size_t textLength) {
  if (aftertype > 1) return afterwait + 870;
  // Computed in 64 bits, since a long text times 20 could exceed an int; the result is capped
  // before it is narrowed.
  const long long typed = static_cast<long long>(afterwait) + 20LL * static_cast<long long>(textLength) + 75;
  return static_cast<int>(std::min<long long>(std::max<long long>(afterwait + 1111LL, typed), INT32_MAX));
}

// Values outside 0 to 3 open the window normally.
int ShowCmdFromOpen(int open) {
  switch (open) {
    case 0: return kShowNormal;
    case 1: return kShowMinimized;
    case 2: return kShowMaximized;
    case 3: return kShowHidden;
    default: return kShowNormal;
  }
}

// Finds placeholders by trying them: each field goes through the real substitution and counts as
// soon as it comes back changed, so no second list of placeholder names has to be kept in step.
// The path counts too, so a placeholder there alone keeps LaunchKeyword from appending the typed
// text to the parameters.
bool HasParamPlaceholder(const TExeWord& word) {
  const SubstitutePorts none;
  for (const String* field : {&word.parameters, &word.command, &word.path})
    if (SubstituteParameters(*field, kProbeText, false, none) != *field) return true;
  return false;
}

// --- The engine ----------------------------------------------------------------

// The values of one execution as it moves through the steps.
struct TExecuteEngine::Call {
  DoExecuteArgs a;
  // The working line, rewritten by the action tokens, a fuzzy match and forwarding.
  String line;
  // What the history and the runner are given as the user's input.
  String typedLine;
  // The text after the first word, taken once forwarding is done.
  String para;
  // Not owned: points into the keyword list, at the caller's forced keyword or at keywordCopy
  // below.
  const TExeWord* keyword = nullptr;
  std::unique_ptr<TExeWord> keywordCopy;  // a keyword taken from a fuzzy match
  // A forced keyword skips the lookup by name and the dispatch cases for tags, current items,
  // addresses and paths.
  bool forced = false;
  bool noaddhistory = false;
  bool noaftercommand = false;
  bool result = false;
};

// The engine gives itself to the runner twice, once as the launcher side (ClearInput,
// AddToHistory, Aftercommand, ShowFailure) and once as the executor of pieces (ExecutePiece).
TExecuteEngine::TExecuteEngine(const ExecuteData& data, const ExecutePorts& ports)
    : data_(data),
      ports_(Checked(ports)),
      launcher_(*data.settings, *data.index, LaunchPorts{ports.shell, LaunchUi{ports.ui.input, ports.ui.list, ports.ui.launcher}, ports.browser}),
      runner_(MultiCommandPorts{this, this, ports.sound, ports.multiScheduler}) {}

// False does not always mean failure: a line handed to the multi-command runner and a launch still
// pending also return false, and their outcome comes later by another way.
bool TExecuteEngine::DoExecute(const DoExecuteArgs& args) {
  // The depth is restored however the run ends: a depth left raised would
  // make every later request wait for a run that is already over.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  };
  // The execute path's one exception wall: nothing unwinds into the window
  // procedure that asked. An error ends this execution as a failed command;
  // a piece of a multi-command line is one failed piece, and the line goes
  // on with the next.
  try {
    // Declared inside the try block, so the depth is already lowered when a handler below reports
    // the error.
    DepthGuard guard(depth_);
    Call c;
    c.a = args;
    return Run(c);
  } catch (const std::exception& e) {
    ReportRunError(args, FromUtf8(e.what()));
  } catch (...) {
    ReportRunError(args, u"unknown error");
  }
  return false;
}

// One multi-command line runs at a time. A second one that arrives meanwhile
// (not through the main window's queue: from a page, the keyword editor's
// test, a list keyword) runs once the first is done, with its own copy of a
// forced keyword, which its caller may free before then.
bool TExecuteEngine::QueueWhileMultiCommandRuns(const Call& c) {
  // False tells the caller that the runner is idle and that it must start the line itself.
  if (!runner_.Busy()) return false;
  DoExecuteArgs later = c.a;
  std::shared_ptr<TExeWord> forced;
  if (later.forcedexeword) {
    forced = std::make_shared<TExeWord>();
    forced->Clone(*later.forcedexeword);
    later.forcedexeword = forced.get();
  }
  // The closure holds the shared pointer as well as the arguments, because later.forcedexeword is
  // only a raw pointer to that copy. The rerun enters through DoExecute and repeats every step
  // from the beginning.
  runner_.RunWhenIdle([this, later, forced] { DoExecute(later); });
  return true;
}

void TExecuteEngine::ReportRunError(const DoExecuteArgs& args, const String& what) {
  // The report itself must not throw back into the window procedure.
  try {
    const ExecuteUi& ui = ports_.ui;
    ui.desktop->SetDefaultCursor();
    ui.input->PaintFailColour();
    // A piece's failure sounds once, with the whole line's outcome.
    if (!args.ischild && !args.forcenosound) ports_.sound->PlayEventSound(EventSound::Failure);
    if (args.ischild)
      ui.messages->ShowMessage(u"The command \"" + Trim(args.mycmdline) + u"\" stopped at an error: " + what);
    else
      ui.messages->ShowMessage(u"The command stopped at an error: " + what);
  } catch (...) {
  }
}

bool TExecuteEngine::Run(Call& c) {
  const ExecuteUi& ui = ports_.ui;
  const TSettings& s = *data_.settings;
  const bool top = !c.a.ischild;

  // 1-3
  ui.list->StopListTimer();
  // Values left by an earlier execution would otherwise be reported as this piece's own.
  AfterSendWait = 0;
  ChildNoHide = false;
  // A piece must keep the source that ExecutePiece has just set for it.
  if (top) MultiCommandSource = nullptr;
  if (IsNoticeLine(c.a.mycmdline)) return false;
  // For a piece the pause only has a meaning with a thread launch, so a waiting launch drops it.
  if (c.a.ischild && !c.a.forcasync) c.a.asyncpause = 0;
  // Only a top-level line takes the setting; a piece uses what its request says.
  if (top && !c.a.forcasync) c.a.forcasync = s.dontwait;

  // 4-5
  c.line = c.a.mycmdline;
  if (top && !c.a.forceSilent) {
    ui.input->ResetInputColour();
    ui.input->SelectAllInput();
  }
  // Kept before the tokens are applied, so that the history gets the line as it was entered.
  c.typedLine = c.line;

  // 6-7
  if (top && ports_.dash->CheckMinusCommand(c.line)) return false;
  // Only a top-level line is split, so a piece is never split again. The action tokens are applied
  // further down, which leaves each piece to handle its own when it runs.
  if (top && HasSeparator(c.line, s.separator)) {
    MultiCommandCall call;
    call.line = c.line;
    call.callerLine = c.line;
    call.typedLine = c.typedLine;
    call.separator = s.separator;
    call.forcerunas = c.a.forcerunas;
    call.iskeydown = c.a.iskeydown;
    call.forcenohist = c.a.forcenohist;
    call.forcenosound = c.a.forcenosound;
    if (!QueueWhileMultiCommandRuns(c)) runner_.RunMultiCommand(call);
    return false;
  }

  // 8-9
  if (c.a.ischild && ContainsTextOf(c.line, u"$SKIP$")) return true;
  c.line = ApplyActionTokens(c.line, false);

  // 10: the keyword.
  c.forced = c.a.forcedexeword != nullptr;
  // A fuzzy match replaces the typed line by the name of the matched item. A matched shell item
  // becomes the current item, where Dispatch finds it in case 4; a matched keyword takes the place
  // of the lookup by name.
  const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(data_.currentItem->get());
  if ((s.autofuzz > 0 || s.autoshort > 0) && fuzzy && !c.forced) {
    c.line = fuzzy->name;
    c.typedLine = fuzzy->name;
    if (const auto* word = dynamic_cast<const TExeWord*>(fuzzy->obj.get())) {
      // The fuzzy item may be replaced while the keyword runs.
      c.keywordCopy = std::make_unique<TExeWord>();
      c.keywordCopy->Clone(*word);
      c.keyword = c.keywordCopy.get();
    } else if (const auto* item = dynamic_cast<const TMyShellItem*>(fuzzy->obj.get())) {
      *data_.currentItem = item->Clone();
    }
  } else {
    c.keyword = c.forced ? c.a.forcedexeword : FindKeywordByName(*data_.keywords, FirstWord(c.line), true);
  }

  // 11-13: forwarding, a keyword's own multi-command line, the parameter text.
  const String beforeForward = c.line;
  // Forwarding looks at a command as a single line, so one with separators is left to the
  // multi-command branch below.
  if (c.keyword && !HasSeparator(c.keyword->command, s.separator)) {
    if (Forward(c)) return true;
  }
  // Here the keyword's command supplies the pieces, while the caller's line goes along separately.
  // The keyword is passed as source and reaches each piece through MultiCommandSource.
  if (top && c.keyword && HasSeparator(c.keyword->command, s.separator)) {
    MultiCommandCall call;
    call.line = c.keyword->command;
    call.callerLine = c.line;
    call.typedLine = c.typedLine;
    call.separator = s.separator;
    call.source = c.keyword;
    call.sourceAddsHistory = c.keyword->addtohistory;
    call.forcerunas = c.a.forcerunas;
    call.iskeydown = c.a.iskeydown;
    call.forcenohist = c.a.forcenohist;
    call.forcenosound = c.a.forcenosound;
    if (!QueueWhileMultiCommandRuns(c)) runner_.RunMultiCommand(call);
    return false;
  }
  // The parameter text must be taken from the forwarded line before the next step puts the typed
  // line back. If "a x" forwards to keyword b with the text "y", b runs with "y" while the line is
  // "a x" again for the history.
  c.para = Trim(AfterFirstWord(c.line));
  if (c.line != beforeForward) c.line = c.typedLine;

  // 14-15
  if (Dispatch(c)) Tail(c.a);
  return c.result;
}

// Rewrites the line for a keyword whose command names another keyword; true
// when the call ends here (a "$SKIP$" keyword).
bool TExecuteEngine::Forward(Call& c) {
  // Works in two rounds: with forwardlogic on, the keyword's own command rest or parameters are
  // combined with the typed text; if that yields nothing, the fallback fills in only a missing
  // rest. The target is not forwarded again, so two keywords that name each other cannot loop.
  const TSettings& s = *data_.settings;
  const TExeWord& k = *c.keyword;
  String prepared = Trim(ExpandPathVariables(k.command, true));
  prepared = TrimLeft(ApplyDefaultParameter(prepared, Trim(AfterFirstWord(c.line))));
  const TExeWord* target = FindKeywordByName(*data_.keywords, FirstWord(prepared), true);
  if (!target) return false;
  if (ContainsTextOf(k.command, u"$SKIP$")) {
    c.result = true;
    return true;
  }
  // An empty line has no first word to build on, so it starts from the target's own name.
  if (c.line.empty()) c.line = target->DefaultKeyword();
  c.typedLine = c.line;
  const String typedRest = AfterFirstWord(c.line);

  // done means the line has its final rest. commandRestUsed keeps k.parameters out of the
  // fallback, and parametersUsed keeps the command's rest out of it.
  bool done = false, commandRestUsed = false, parametersUsed = false;
  // Keeps the first word and replaces everything after it, typed text included; the typed text
  // survives only where the substitution put it in.
  auto withRest = [&c](const String& rest) { c.line = FirstWord(c.line) + u" " + rest; };
  if (s.forwardlogic > 0 && !ContainsTextOf(k.command, u"$i$") && !ContainsTextOf(c.line, u"$i$")) {
    const String commandRest = Trim(AfterFirstWord(prepared));
    if (!commandRest.empty()) {
      const String r = TrimLeft(SubstituteParameters(ExpandPathVariables(commandRest, false), typedRest, true));
      commandRestUsed = true;
      // An empty result leaves the line alone, so the typed text is not lost.
      if (!r.empty()) {
        withRest(r);
        done = true;
      }
    } else if (!IsBlank(k.parameters)) {
      const String r =
          TrimLeft(SubstituteParameters(ExpandPathVariables(k.parameters, false), Trim(typedRest), true));
      parametersUsed = true;
      if (!r.empty()) {
        withRest(r);
        done = true;
      }
    }
  }
  if (!done) {
    // The fallback substitutes with empty text, as nothing was typed after the keyword.
    if (AfterFirstWord(c.line).empty() && !commandRestUsed)
      c.line = TrimRight(c.line) + u" " +
               TrimLeft(SubstituteParameters(ExpandPathVariables(k.parameters, false), u"", true));
    const String rawRest = AfterFirstWord(k.command);
    // Tests for blank rather than empty, because the step above adds a space even when its
    // substitution came out empty.
    if (IsBlank(AfterFirstWord(c.line)) && !rawRest.empty() && !parametersUsed)
      c.line = TrimRight(c.line) + u" " +
               TrimLeft(SubstituteParameters(ExpandPathVariables(rawRest, false), u"", true));
  }
  c.keyword = target;
  return false;
}

// The dispatch cases; true when the tail applies.
bool TExecuteEngine::Dispatch(Call& c) {
  const ExecuteUi& ui = ports_.ui;
  const TSettings& s = *data_.settings;
  const bool top = !c.a.ischild;
  // Read only now, since Run may have replaced the current item by a matched shell item.
  TListObject* current = data_.currentItem->get();

  // 1: a tag lists its keywords.
  if (!c.forced && !ui.desktop->KeywordEditorHasSelection() && IsTag(*data_.tags, c.line)) {
    ui.list->ShowList(c.line);
    return false;
  }
  // 2: a clipboard history entry.
  if (!c.forced) {
    if (const auto* clip = dynamic_cast<const TMyClipItem*>(current)) {
      const TMyClipItem item = *clip;  // the entry may be freed below
      PickClipItem(item);
      return false;
    }
  }
  // 3: an open window.
  if (!c.forced) {
    if (const auto* window = dynamic_cast<const TMyWindowItem*>(current)) {
      // Copied out first, so nothing after the focus change reads the item again.
      const WindowHandle hand = window->hand;
      ui.desktop->ForceForeground(hand);
      ui.input->ResetCurrentSearch();
      return false;
    }
  }
  // 4: a file, folder or shell item.
  if (!c.forced) {
    if (const auto* shellItem = dynamic_cast<const TMyShellItem*>(current)) {
      // The clone keeps the launch and the history entry independent of what happens to the
      // current item meanwhile.
      const std::unique_ptr<TMyShellItem> item = shellItem->Clone();
      const int r = ports_.shell->ExecuteShellItem(*item, c.a.forcerunas);
      // Follows the ShellExecute convention: values above 32 mean success.
      if (r < 33) {
        ui.input->PaintFailColour();
      } else {
        c.result = true;
        // For a piece, the history and the after-command steps are left to the multi-command line
        // as a whole.
        if (top) {
          if (!s.noindexhist) AddHistoryEntry(c.typedLine, item->Clone(), c.a.forcenohist);
          Aftercommand(c.a.forcenosound);
        }
      }
      return true;
    }
  }
  // 5: the calculation prefix.
  if (!c.forced && !c.line.empty() && !s.calcchar.empty() && c.line[0] == s.calcchar[0]) {
    // Only the first character of the setting is compared, and exactly one character is cut from
    // the line.
    ShowCalculation(c.line.substr(1), c.typedLine, c);
    return true;
  }
  auto launch = [&](const String& command, const String& parameters, bool retry) {
    LaunchRequest r;
    r.command = command;
    r.parameters = parameters;
    r.async = c.a.forcasync;
    r.sneakyurldetect = retry;
    r.runAs = c.a.forcerunas;
    r.forceBrowser = c.a.forcebrowser;
    r.waitMs = c.a.asyncpause;
    r.sourceObject = MultiCommandSource;
    return r;
  };
  // 6: a web address.
  if (!c.forced && IsWebAddress(c.line)) {
    LaunchRequest r = launch(Trim(c.line), u"", false);
    r.showCmd = s.urlmaxed ? kShowMaximized : kShowShown;
    return Launch(c, r, PlainFollowUp(c));
  }
  // 7: a path.
  if (!c.forced) {
    // Only this local copy is expanded; the history still gets the typed line.
    const String expanded = ExpandPathVariables(c.line, false);
    // The whole line is the command here, so a path with spaces is not cut into command and
    // parameters.
    if (IsLocalPathLike(expanded)) {
      return Launch(c, launch(Trim(expanded), u"", false), PlainFollowUp(c));
    }
  }
  // 8: a keyword.
  if (c.keyword) return LaunchKeyword(c);
  // 9: a calculation without prefix.
  if (top && ports_.calculator->IsCalcInput(c.line)) {
    // The prefix is put before the history text, so that the entry, when run again, is taken by
    // the calculation case above.
    ShowCalculation(c.line, s.calcchar + c.typedLine, c);
    return true;
  }
  // 10: anything else goes to the shell; a piece may name an indexed program.
  if (c.a.ischild && ResolveIndexedActive(s.resolveindexed)) {
    if (const std::unique_ptr<TMyShellItem> item = FindIndexedAppItem(c.line, data_.index->get(), s.resolveindexed)) {
      const int r = ports_.shell->ExecuteShellItem(*item, c.a.forcerunas);
      c.result = r > 32;
      // Returns without the tail; the piece's result alone tells the runner how it went.
      return false;
    }
  }
  // "notepad a.txt" becomes the command "notepad" with the parameters "a.txt". This is the one
  // case that sets the retry flag, passed on as sneakyurldetect.
  const String command = Trim(ExpandPathVariables(FirstWord(c.line), false));
  return Launch(c, launch(command, c.para, true), PlainFollowUp(c));
}

bool TExecuteEngine::LaunchKeyword(Call& c) {
  const ExecuteUi& ui = ports_.ui;
  const TSettings& s = *data_.settings;
  const TExeWord& k = *c.keyword;

  if (ContainsTextOf(k.command, u"$SKIP$")) {
    c.result = true;
    return true;
  }
  const int showCmd = ShowCmdFromOpen(k.open);
  String copy = k.command;
  // Works on a copy, so the stored keyword keeps its tokens for the next run.
  StripWaitTokens(copy);
  int aftertype = 0;
  const int afterwait = ParseAfterSendToken(copy, aftertype);

  // A list keyword shows its list instead of running.
  if (HasListVariable(copy)) {
    ui.list->ShowList(c.line);
    if (!c.para.empty()) {
      // With parameter text the list acts as a completion: the completed input runs as a fresh
      // execution nested in this one, with Shift and Alt read at that moment.
      if (ui.list->CompleteFromList()) {
        DoExecuteArgs again;
        again.mycmdline = ui.input->InputText();
        again.iskeydown = true;
        again.forcerunas = ui.desktop->ShiftDown();
        again.forcebrowser = ui.desktop->AltDown();
        DoExecute(again);
      }
    } else if (s.inputfocusedworkflow == 1 && c.line.empty()) {
      ui.input->SetInputText(Trim(ui.input->InputText()) + u" ");
    }
    c.result = false;
    return false;
  }

  // Has to be set before PlainFollowUp below, which copies it for a launch that ends later.
  if (c.a.ischild) ChildNoHide = ContainsTextOf(k.command, u"$NOHIDE$") || HasBrowserToken(k.command);
  const bool browserStart = HasBrowserStartToken(k.command);

  LaunchFollowUp f = PlainFollowUp(c);
  f.keyword = true;
  f.addtohistory = k.addtohistory;
  f.afterwait = afterwait;
  f.aftertype = aftertype;
  f.browserStart = browserStart;
  // Internal commands come before any launch. The two flags are copied into the follow-up only
  // after this call, here and again further down.
  if (ports_.internal->CheckDoInternalCMD(copy, c.para, c.noaddhistory, c.noaftercommand, c.a.iskeydown,
                                          c.keyword, false)) {
    f.noaddhistory = c.noaddhistory;
    f.noaftercommand = c.noaftercommand;
    const int result = ports_.internal->LastCommandFailed() ? kLaunchCommandFailed : kLaunchHandled;
    // A handled internal command passes through the same closing steps as a launch, with its
    // failure translated into a launch result.
    const bool tail = FinishLaunch(f, result);
    c.result = f.result;
    return tail;
  }
  // Path variables are expanded before the typed text goes in, so variables inside the typed text
  // are not expanded.
  auto subst = [&c](const String& x) { return SubstituteParameters(ExpandPathVariables(x, false), c.para, true); };
  LaunchRequest r;
  r.command = subst(copy);
  r.parameters = subst(k.parameters);
  r.directory = subst(k.path);
  r.showCmd = showCmd;
  r.runAs = k.runas || c.a.forcerunas;
  r.onlyOne = k.onlyone;
  r.exeWord = c.keyword;
  r.waitMs = c.a.asyncpause;
  r.sourceObject = MultiCommandSource;
  // A forced keyword runs with its own settings: the caller's async and browser wishes and the
  // untouched typed text are not applied to it.
  if (!c.forced) {
    r.command = Trim(r.command);
    r.async = c.a.forcasync;
    r.forceBrowser = c.a.forcebrowser;
    // Without a placeholder the typed text follows the keyword's parameters as it is.
    if (!HasParamPlaceholder(k)) r.parameters += c.para;
  }
  f.noaddhistory = c.noaddhistory;
  f.noaftercommand = c.noaftercommand;
  return Launch(c, r, f);
}

// Copies everything the closing steps need, because the Call is gone by the time a pending launch
// ends.
TExecuteEngine::LaunchFollowUp TExecuteEngine::PlainFollowUp(const Call& c) const {
  LaunchFollowUp f;
  f.a = c.a;
  f.a.forcedexeword = nullptr;  // its caller may free it before a pending launch ends
  f.forced = c.forced;
  f.line = c.line;
  f.typedLine = c.typedLine;
  f.childNoHide = ChildNoHide;
  return f;
}

bool TExecuteEngine::Launch(Call& c, LaunchRequest r, LaunchFollowUp f) {
  // A pending download finishes the call when its text has arrived (or not):
  // the steps that follow a launch keep their order, later.
  if (c.a.ischild) f.run = runner_.Generation();
  // Captures the follow-up by value, so the run number has to be in it before this line.
  r.whenDone = [this, f](int result) { FinishPendingLaunch(f, result); };
  const int result = launcher_.LaunchCommand(r);
  if (result == kLaunchPending) {
    ports_.ui.desktop->SetDefaultCursor();
    // ExecutePiece reads this flag right after DoExecute and reports the piece as pending; the
    // false returned here is then only provisional.
    if (c.a.ischild) piecePending_ = true;
    c.result = false;
    return false;
  }
  const bool tail = FinishLaunch(f, result);
  c.result = f.result;
  return tail;
}

void TExecuteEngine::FinishPendingLaunch(LaunchFollowUp f, int result) {
  bool tail = false;
  // Other executions may have changed both members since the launch began, so they are set again
  // for this one.
  AfterSendWait = 0;
  ChildNoHide = f.childNoHide;
  // A superseded launch gets neither closing steps nor tail, but a waiting multi-command line is
  // still told about its piece below.
  if (result != kLaunchSuperseded) {
    // DoExecute has already returned by now, so its exception wall no longer covers these steps.
    try {
      tail = FinishLaunch(f, result);
      if (tail) Tail(f.a);
    } catch (const std::exception& e) {
      ReportRunError(f.a, FromUtf8(e.what()));
      f.result = false;
    } catch (...) {
      ReportRunError(f.a, u"unknown error");
      f.result = false;
    }
  }
  // A multi-command line waits for its piece's outcome.
  if (f.a.ischild) {
    PieceOutcome out;
    out.succeeded = f.result;
    out.afterSendWait = AfterSendWait;
    out.childNoHide = ChildNoHide;
    // Passes the run number taken at launch, which ties the outcome to the line it belongs to.
    runner_.PieceFinished(f.run, out);
  }
}

// The steps after a launch, by the rules of the dispatch case; true when the
// tail applies.
bool TExecuteEngine::FinishLaunch(LaunchFollowUp& f, int result) {
  if (!f.keyword) {
    PlainResult(f, result);
    return true;
  }
  const ExecuteUi& ui = ports_.ui;
  const bool top = !f.a.ischild;
  ui.desktop->SetDefaultCursor();

  // Starts the timer for a stored command unless it is already running. The closing steps call it
  // after success and failure alike.
  auto deferred = [&] {
    if (ports_.internal->DeferredCommandWaiting() && !ui.afterCommand->AfterTimerRunning()) ui.afterCommand->StartAfterTimer();
  };
  // A forced keyword leaves no history entry, runs no after-command steps and reports false
  // whatever the launch returned.
  if (f.forced) {
    if (result < 33 && f.a.forcenohist) ui.messages->ShowMessage(u"Seems broken..");
    deferred();
    f.result = false;
    return false;
  }
  if (result < 33) {
    ui.input->PaintFailColour();
  } else {
    f.result = true;
    if (!f.noaddhistory && top && f.addtohistory) {
      const String first = FirstWord(f.line);
      // The entry is rebuilt with one space between keyword and text, so different spacing gives
      // the same entry.
      const String rest = Trim(AfterFirstWord(f.line));
      AddHistoryEntry(rest.empty() ? first : first + u" " + rest, nullptr, f.a.forcenohist);
    }
    // A launch that ended in the browser counts as success but gets neither the after-command
    // steps nor the after-send.
    if (!f.noaftercommand && result != kLaunchInBrowser) {
      if (top) Aftercommand(f.a.forcenosound);
      const String aftertext = Trim(AfterFirstWord(f.line));
      if (f.afterwait > 0 && !aftertext.empty() && !f.browserStart) {
        ui.desktop->ProcessMessages();
        // Tells the multi-command line how long the sending takes, so it is reported back with the
        // piece.
        AfterSendWait = AfterSendWaitFor(f.afterwait, f.aftertype, aftertext.size());
        int wait = f.afterwait;
        // The launch itself starts later by this pause, so the sending moves with it: a wait of
        // 700 with a pause of 200 sends after 900 ms.
        if (f.a.ischild && f.a.asyncpause > 0) wait += f.a.asyncpause;
        StartAfterSend(aftertext, f.aftertype, wait);
      }
    }
  }
  deferred();
  return true;
}

void TExecuteEngine::PlainResult(LaunchFollowUp& f, int result) {
  ports_.ui.desktop->SetDefaultCursor();
  if (result < 33) {
    ports_.ui.input->PaintFailColour();
    return;
  }
  f.result = true;
  // A piece only sets its result; history and after-command steps belong to the whole line.
  if (!f.a.ischild) {
    AddHistoryEntry(f.typedLine, nullptr, f.a.forcenohist);
    if (result != kLaunchInBrowser) Aftercommand(f.a.forcenosound);
  }
}

void TExecuteEngine::Tail(const DoExecuteArgs& a) {
  const ExecuteUi& ui = ports_.ui;
  // Goes by the colour of the input rather than by the result, so a failure painted in an earlier
  // step is noticed here. Pieces skip this but still clear the incognito folder.
  if (!a.ischild && ui.input->InputInFailColour()) {
    ui.input->DropSelection();
    if (!a.forcenosound) ports_.sound->PlayEventSound(EventSound::Failure);
  }
  ui.afterCommand->ClearIncognitoFolder();
}

void TExecuteEngine::ShowCalculation(const String& expression, const String& historyText, const Call& c) {
  const CalculatorPort::Result r = ports_.calculator->Calculate(expression);
  const TSettings& s = *data_.settings;
  const ExecuteUi& ui = ports_.ui;
  // Style 1 replaces the input by prefix and result, style 2 turns "2+2" into "2+2 = 4", and other
  // values open the result box.
  switch (s.calcdisplaystyle) {
    case 1: ui.input->SetNewWord(s.calcchar + r.text, false); break;
    case 2: ui.input->SetNewWord(ui.input->InputText() + u" = " + r.text, false); break;
    default: ui.messages->ShowResultBox(u"Quorelix - Calculation result", u"Result: ", r.text); break;
  }
  if (r.valid && s.addcalculationtohistory) AddHistoryEntry(historyText, nullptr, c.a.forcenohist);
}

// Expects a copy of the entry, not the entry itself, because the list is reordered and the current
// item released below.
void TExecuteEngine::PickClipItem(const TMyClipItem& item) {
  const ExecuteUi& ui = ports_.ui;
  TClipList& clips = *data_.clipHistory;
  const String text = EncodeLineBreaks(item.clipb, false);
  // The entry stays where it is unless the clipboard took its text.
  if (!ui.desktop->SetClipboardText(text)) {
    ui.input->PaintFailColour();
    return;
  }
  MakeClipEntryNewest(clips, item.clipb);
  data_.currentItem->reset();
  if (*data_.fuzzyResults) (*data_.fuzzyResults)->Clear();
  ui.input->SelectAllInput();
  const WindowHandle prev = ui.desktop->PrevForegroundWindow();
  // Without a previous window that still exists, the text stays on the clipboard and nothing is
  // pasted.
  if (!prev || !ui.desktop->WindowExists(prev)) return;
  ui.desktop->ForceForeground(prev);
  // Must come after the focus change, since the paste goes to whichever window is in front.
  if (data_.settings->clipautopaste) ports_.paste->PasteWhenClipboardHolds(text);
}

void TExecuteEngine::StartAfterSend(const String& text, int type, int wait) {
  TextMacroPort& macros = *ports_.macros;
  // The step runs after this method has returned, so the text is captured by value. The type
  // numbers are those set by ParseAfterSendToken.
  ports_.delays->RunAfter(wait, [&macros, text, type] {
    switch (type) {
      case 3: macros.SendTextMacro(text, true, true); break;
      case 2: macros.SendTextMacro(text, true, false); break;
      case 1: macros.SendTextMacro(text + u"{BR}", false, false); break;
      default: macros.SendTextMacro(text, false, false); break;
    }
  });
}

void TExecuteEngine::AddHistoryEntry(const String& text, std::unique_ptr<TMyShellItem> ob, bool noadd) {
  const TSettings& s = *data_.settings;
  TIncognitoSettings incognito;
  incognito.incognito = s.incognito;
  incognito.incognitoconfig = s.incognitoconfig;
  // The qualifier is needed: inside the class, the member AddToHistory hides the free function of
  // the same name.
  qx::AddToHistory(*data_.history, text, std::move(ob), noadd, incognito);
}

void TExecuteEngine::Aftercommand(bool forcenosound) {
  const ExecuteUi& ui = ports_.ui;
  const TSettings& s = *data_.settings;
  if (!forcenosound) ports_.sound->PlayEventSound(EventSound::Success);
  if (s.autodropdown && s.listbehaveslikedropdown) ui.list->HideCommandWindow();
  if (s.hide) ui.launcher->HideLauncher(230);
  // Settings are saved before the window may be closed below.
  ui.launcher->SaveSettingsFile();
  if (s.close) {
    ui.launcher->CloseMainWindow();
    return;
  }
  // The counterpart of the hiding above: a list that does not act as a drop-down stays open and is
  // refreshed instead.
  if (s.autodropdown && !s.listbehaveslikedropdown && ui.list->CommandWindowExists()) ui.list->RefreshListAfterCommand();
}

void TExecuteEngine::HideDropDownList() {
  const TSettings& s = *data_.settings;
  if (s.autodropdown && s.listbehaveslikedropdown) ports_.ui.list->HideCommandWindow();
}

// This and the next methods are called by the runner, so that a multi-command line uses the same
// input, history and failure display as a single command.
void TExecuteEngine::ClearInput() { ports_.ui.input->ResetCurrentSearch(); }

void TExecuteEngine::AddToHistory(const String& typedLine, bool noadd) {
  AddHistoryEntry(typedLine, nullptr, noadd);
}

void TExecuteEngine::ShowFailure() {
  ports_.ui.input->PaintFailColour();
  ports_.ui.input->DropSelection();
}

bool TExecuteEngine::InputInFailColour() { return ports_.ui.input->InputInFailColour(); }

PieceOutcome TExecuteEngine::ExecutePiece(const PieceRequest& request) {
  // Must be set before DoExecute, where a piece keeps it and passes it on with its launches.
  MultiCommandSource = request.source;
  AfterSendWait = 0;
  ChildNoHide = false;
  DoExecuteArgs args;
  args.ischild = true;
  args.mycmdline = request.line;
  args.forcerunas = request.forcerunas;
  args.iskeydown = request.iskeydown;
  args.forcenohist = request.forcenohist;
  args.forcenosound = request.forcenosound;
  args.forcasync = request.forcasync;
  args.asyncpause = request.asyncpause;
  // Cleared for each piece; otherwise a finished piece would inherit the pending state of the one
  // before.
  piecePending_ = false;
  PieceOutcome out;
  out.succeeded = DoExecute(args);
  out.pending = piecePending_;
  // Read after the run, since the closing steps set it only when they schedule an after-send.
  out.afterSendWait = AfterSendWait;
  out.childNoHide = ChildNoHide;
  return out;
}

}  // namespace qx
