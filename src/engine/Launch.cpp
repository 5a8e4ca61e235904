#include "engine/Launch.h"

#include <utility>

#include "engine/Substitute.h"
#include "support/RequiredPort.h"
#include "support/tools.h"
#include "store/IndexStore.h"

namespace qx {

namespace {

// Removes the stretch from the token's first occurrence through the end of its
// second one (case-sensitive); the text is unchanged without two of them.
bool TakeBlock(String& text, StringView token, String* inner = nullptr) {
  const size_t first = text.find(token);
  if (first == npos) return false;
  const size_t second = text.find(token, first + token.size());
  if (second == npos) return false;
  if (inner) *inner = text.substr(first + token.size(), second - first - token.size());
  text.erase(first, second + token.size() - first);
  return true;
}

bool TakeToken(String& text, StringView token) {
  if (text.find(token) == npos) return false;
  text = ReplaceAll(text, token, u"");
  return true;
}

bool TakeTokenText(String& text, StringView token) {
  if (PosText(token, text) == npos) return false;
  text = ReplaceAllText(text, token, u"");
  return true;
}

// Where a captured or downloaded text goes, by the three tokens that ask for
// it (the input line, the list, the list without the focus), which are taken
// off the command; nullopt when it has none of them.
struct TTextTarget {
  bool toInput;
  bool toList;  // with the focus
};
std::optional<TTextTarget> TakeTextTarget(String& command, StringView toInput, StringView toList,
                                          StringView toListQuiet) {
  const bool input = command.find(toInput) != npos;
  const bool list = command.find(toList) != npos;
  const bool quiet = command.find(toListQuiet) != npos;
  if (!input && !list && !quiet) return std::nullopt;
  for (StringView t : {toInput, toList, toListQuiet}) TakeToken(command, t);
  return TTextTarget{input, list};
}

bool IsShortcutCommand(StringView command) {
  return IsLocalPathLike(command) && LowerAZ(ExtractFileExt(RemoveQuotes(command))) == u".lnk";
}

}  // namespace

String CaptureTimeoutReport(const CapturedOutput& out) {
  const int seconds = (out.limitMs + 999) / 1000;
  String text = u"Stopped: the program did not end within " + IntToStr(seconds) +
                (seconds == 1 ? u" second" : u" seconds");
  if (!IsBlank(out.text)) text += u"\r\n" + out.text;
  return text;
}

// --- Free routines -----------------------------------------------------------

String ExtractFileDir(StringView path) {
  const size_t p = path.find_last_of(u"\\:");
  if (p == npos) return {};
  size_t len = p + 1;
  if (p > 0 && path[p] == u'\\' && path[p - 1] != u'\\' && path[p - 1] != u':') len = p;
  return String(path.substr(0, len));
}

String ExtractFileExt(StringView path) {
  const size_t p = path.find_last_of(u".\\:");
  if (p == npos || path[p] != u'.') return {};
  return String(path.substr(p));
}

String QuoteCommandArgument(StringView argument) {
  String out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += c;
  }
  // Backslashes before the closing quote would escape it.
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

String EnrichLazyUrl(StringView url) {
  String s = Trim(url);
  if (s.find(u":/") == npos && !IsLocalPathLike(s)) s = u"https://" + s;
  return s;
}

bool ResolveIndexedActive(StringView resolveindexed) {
  return !resolveindexed.empty() && resolveindexed != u"off" && resolveindexed != u"0";
}

std::unique_ptr<TMyShellItem> FindIndexedAppItem(StringView name, const TIndexStore* index,
                                                 StringView resolveindexed) {
  const String wanted = LowerCase(Trim(name));
  if (wanted.empty() || !index) return nullptr;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t last = kNone;
  for (size_t c = 0; c < index->Chunks(); ++c) {
    const TIndexChunk& chunk = index->Chunk(c);
    const TNameBlock& names = chunk.Names();
    for (size_t k = 0; k < chunk.Count(); ++k) {
      // Lower-casing keeps the length: only names of the same length can match.
      if (!chunk.HasItem(k) || names.Size(k) != wanted.size() || LowerCase(names.Name(k)) != wanted) continue;
      const size_t i = index->ChunkStart(c) + k;
      if (EndsText(u".lnk", index->Path(i))) return index->Item(i);
      last = i;
    }
  }
  if (last == kNone || resolveindexed == u"shortcut") return nullptr;
  return index->Item(last);
}

int RunShellExeJob(const TShellExeJob& job, const std::function<int(const ShellCall&)>& shell) {
  ShellCall call;
  call.verb = IsShortcutCommand(job.sco) ? String() : String(job.runas ? u"runas" : u"open");
  call.file = job.sco;
  call.parameters = job.sar;
  call.directory = job.sfo;
  call.showCmd = job.sfl;
  call.foregroundOwner = job.foregroundOwner;
  int result = shell(call);
  if (result < 33 && job.sneakyurldetect && LooksLikeDomain(job.sco)) {
    if (job.urlmaxed) call.showCmd = kShowMaximized;
    const String url = u"https://" + job.sco;
    if (!job.simplebrowser && !job.browserPath.empty()) {
      call.file = job.browserPath;
      call.parameters = QuoteCommandArgument(url);
      call.directory = ExtractFileDir(job.browserPath);
    } else {
      call.file = url;
    }
    result = shell(call);
  }
  return result;
}

// --- The routine ---------------------------------------------------------------

TLauncher::TLauncher(const TSettings& settings, const std::unique_ptr<TIndexStore>& index,
                     LaunchPorts ports)
    : settings_(settings),
      index_(index),
      shell_(RequiredPort(ports.shell, "shell")),
      input_(RequiredPort(ports.ui.input, "input line")),
      textView_(RequiredPort(ports.ui.textView, "text view")),
      launcherWindow_(RequiredPort(ports.ui.launcher, "launcher window")),
      browser_(RequiredPort(ports.browser, "browser")) {}

int TLauncher::Shell(const String& verb, const String& file, const String& parameters,
                     const String& directory, int showCmd) {
  ShellCall call;
  call.verb = verb;
  call.file = file;
  call.parameters = parameters;
  call.directory = directory;
  call.showCmd = showCmd;
  call.foregroundOwner = settings_.openmode == 1;
  return shell_.ShellExec(call);
}

String TLauncher::GetDefaultBrowserPath() {
  if (!settings_.browser.empty()) return ExpandPathVariables(settings_.browser, true);
  const String raw = ReplaceAll(shell_.DefaultBrowserCommand(), u"\"", u"");
  const size_t p = PosText(u".exe", raw);
  if (p == npos) return {};
  return raw.substr(0, p + 4);
}

int TLauncher::IndexedFallback(const String& command, bool runAs, int failed) {
  if (!ResolveIndexedActive(settings_.resolveindexed)) return failed;
  // The shell call may pump messages; it works on its own copy of the item.
  const std::unique_ptr<TMyShellItem> item = FindIndexedAppItem(command, index_.get(), settings_.resolveindexed);
  if (!item) return failed;
  return shell_.ExecuteShellItem(*item, runAs);
}

int TLauncher::StartShellExeThread(const String& command, const String& parameters, const String& folder,
                                   int showCmd, bool sneakyurldetect, bool runAs, int wait) {
  TShellExeJob job;
  job.sco = command;
  job.sar = parameters;
  job.sfo = folder;
  job.sfl = showCmd;
  job.sneakyurldetect = sneakyurldetect;
  job.runas = runAs;
  job.wait = wait;
  job.urlmaxed = settings_.urlmaxed;
  job.simplebrowser = settings_.simplebrowser;
  job.browserPath = GetDefaultBrowserPath();
  job.foregroundOwner = settings_.openmode == 1;
  // The index belongs to the main thread: the fall-back runs there, after the
  // worker reported, and so does the failure notice a synchronous launch would give.
  shell_.StartShellExeThread(job, [this, command, runAs](int result) {
    if (result < 33) result = IndexedFallback(command, runAs, result);
    if (result < 33) input_.AsyncLaunchFailed(command);
  });
  return kLaunchOnThread;
}

int TLauncher::OpenUrlInBrowser(const String& url) {
  // Pages ask for this: anything but a web address could start a program.
  const String u = Trim(url);
  if (!StartsText(u"http://", u) && !StartsText(u"https://", u)) return 0;
  const String browser = GetDefaultBrowserPath();
  const bool viaBrowser = !browser.empty() && !settings_.simplebrowser;
  const String file = viaBrowser ? browser : u;
  const String params = viaBrowser ? QuoteCommandArgument(u) : String();
  const String folder = viaBrowser ? ExtractFileDir(browser) : String();
  if (settings_.dontwait) return StartShellExeThread(file, params, folder, kShowShown, false, false, 0);
  return Shell(u"open", file, params, folder, kShowShown);
}

int TLauncher::LaunchCommand(const LaunchRequest& r) {
  TLaunchLine line = PrepareLine(r);
  // 10: activate a running single instance.
  if (r.onlyOne && IsLocalPathLike(line.command) && shell_.ActivateRunningProgram(line.command))
    return kLaunchHandled;
  if (auto done = CaptureOutput(line)) return *done;
  if (auto done = DownloadText(line, r.whenDone)) return *done;
  if (auto done = BrowserMaintenance(line)) return *done;
  if (auto done = OpenInBrowser(r, line)) return *done;
  if (auto done = BrowserWindowTokens(line)) return *done;
  return RunThroughShell(r, line);
}

// 1-9: the verb, the path forms and the start-in folder.
TLauncher::TLaunchLine TLauncher::PrepareLine(const LaunchRequest& r) {
  TLaunchLine line{r.command, r.parameters, r.directory, r.runAs ? u"runas" : u"open", r.showCmd,
                   r.exeWord ? r.exeWord : r.sourceObject};
  String& command = line.command;
  String& parameters = line.parameters;

  // 1-4: the verb and the path forms.
  TakeBlock(command, u"$WFINDACTIVE$");
  TakeBlock(command, u"$WFINDCLOSE$");
  if (IsLocalPathLike(command)) command = AddHomeDrive(command);
  // Shortcuts always open with their own default action.
  if (IsShortcutCommand(command)) line.verb.clear();

  // 5: control-panel items run through the control program.
  if (EndsText(u".cpl", RemoveQuotes(command)) && !StartsText(u"control", command)) {
    parameters = command;
    command = u"control.exe";
  }

  // 6: folders in the user's own file manager.
  if (!settings_.explore.empty() && IsLocalPathLike(command) && IsDirectoryPath(command)) {
    String manager = ExpandPathVariables(Trim(settings_.explore), true);
    if (!StartsWith(settings_.explore, u"\"")) manager = AddQuotes(manager);
    command = manager + u" " + AddQuotes(Trim(command));
  }

  // 7: a quoted program path followed by its options.
  if (IsLocalPathLike(command) && StartsWith(command, u"\"")) {
    command.erase(0, 1);
    const size_t q = command.find(u'"');
    if (q == npos) {
      parameters = Trim(command);
      command.clear();
    } else {
      parameters = Trim(StringView(command).substr(q + 1));
      command = Trim(StringView(command).substr(0, q));
    }
  }

  // 8-9: the start-in folder and shell locations with parameters.
  if (line.directory.empty() && IsLocalPathLike(command) && !settings_.dontsetdefaultdir)
    line.directory = ExtractFileDir(command);
  if (!parameters.empty() && StartsText(u"shell:", command)) {
    command = u"\"" + command + u" " + parameters + u"\"";
    parameters.clear();
  }
  return line;
}

// 11: captured program output.
std::optional<int> TLauncher::CaptureOutput(TLaunchLine& line) {
  const auto target = TakeTextTarget(line.command, u"$GRABTOINPUT$", u"$GRABTOLIST$", u"$GRABTOLISTNOFOCUS$");
  if (!target) return std::nullopt;
  const CapturedOutput out = shell_.RunAndCapture(line.command, line.parameters, line.directory);
  // Told apart by whether the program started, so that a program that
  // prints "Error" still counts as run.
  String text = out.text;
  if (out.status == CapturedOutput::Status::NotStarted) text = u"Error";
  if (out.status == CapturedOutput::Status::TimedOut) text = CaptureTimeoutReport(out);
  if (target->toInput) input_.SetNewWord(text, true);
  else textView_.ShowTextInMemo(text, target->toList);
  return out.status == CapturedOutput::Status::Finished ? kLaunchHandled : kLaunchCaptureFailed;
}

// 12: downloaded text. The download runs off the main thread and the text
// is shown when it arrives; then the caller learns the outcome. A text that
// could not be fetched is a failed command, not an empty text. Of two
// downloads that overlap, only the newer one's text is shown.
std::optional<int> TLauncher::DownloadText(TLaunchLine& line, const std::function<void(int)>& whenDone) {
  const auto target = TakeTextTarget(line.command, u"$URLTOINPUT$", u"$URLTOLIST$", u"$URLTOLISTNOFOCUS$");
  if (!target) return std::nullopt;
  const unsigned ticket = ++downloadTicket_;
  shell_.StartDownload(line.command, [this, ticket, toInput = target->toInput, toList = target->toList,
                                      done = whenDone](std::optional<String> text) {
    if (ticket != downloadTicket_) {
      if (done) done(kLaunchSuperseded);
      return;
    }
    if (text) {
      if (toInput) input_.SetNewWord(*text, true);
      else textView_.ShowTextInMemo(*text, toList);
    }
    if (done) done(text ? kLaunchHandled : kLaunchDownloadFailed);
  });
  return kLaunchPending;
}

// 13: browser maintenance. Each token does its work; the line ends here when
// nothing else is left of it.
std::optional<int> TLauncher::BrowserMaintenance(TLaunchLine& line) {
  String& command = line.command;
  BrowserPort& browser = browser_;
  const bool hasCmdWindow = browser.CommandWindowExists();
  auto restIsEmpty = [&command] { return IsBlank(command); };
  if (TakeToken(command, u"$BROWSERFLUSHALL$")) {
    if (hasCmdWindow) browser.FlushAll();
    if (restIsEmpty()) return kLaunchHandled;
  }
  if (TakeToken(command, u"$BROWSERFLUSHCURRENT$")) {
    const bool cleared = hasCmdWindow && browser.FlushDomain();
    if (restIsEmpty()) return cleared ? kLaunchHandled : kLaunchCommandFailed;
  }
  if (TakeToken(command, u"$BROWSEREND$")) {
    if (hasCmdWindow) browser.EndBrowser();
    if (restIsEmpty()) return kLaunchHandled;
  }
  if (TakeToken(command, u"$BROWSERCLEAR$")) {
    if (hasCmdWindow) browser.ClearBrowser();
    if (restIsEmpty()) return kLaunchHandled;
  }
  if (TakeToken(command, u"$BROWSERTOGGLE$")) {
    const bool active = launcherWindow_.IsAppActive();
    if (hasCmdWindow) browser.HideTextView();
    if (active && hasCmdWindow && browser.BrowserVisible()) {
      browser.DismissBrowser();
      TakeTokenText(command, u"$BSETFOCUS$");
    } else {
      const bool focus = TakeTokenText(command, u"$BSETFOCUS$");
      if (hasCmdWindow) browser.DisplayBrowser(focus);
      if (!active) launcherWindow_.ShowLauncher(230);
    }
    if (restIsEmpty()) return kLaunchHandled;
  }
  return std::nullopt;
}

// 14: opening in the internal browser.
std::optional<int> TLauncher::OpenInBrowser(const LaunchRequest& r, TLaunchLine& line) {
  String& command = line.command;
  const bool startFocus = command.find(u"$BROWSER$") != npos || command.find(u"$B$") != npos;
  if (!r.forceBrowser && !startFocus && command.find(u"$BROWSERNOFOCUS$") == npos &&
      command.find(u"$BN$") == npos)
    return std::nullopt;
  bool focus = r.forceBrowser ? (settings_.altenter > 0 || startFocus) : startFocus;
  for (StringView t : {u"$BROWSER$", u"$BROWSERNOFOCUS$", u"$B$", u"$BN$"}) TakeToken(command, t);
  const bool connect = PosText(u"$BCONNECT$", command) != npos;
  if (TakeTokenText(command, u"$BSETFOCUS$")) focus = true;
  const bool noReload = TakeTokenText(command, u"$BNORELOAD$");
  String click;
  TakeBlock(command, u"$BCLICK$", &click);
  if (connect) TakeTokenText(command, u"$BCONNECT$");
  if (browser_.CommandWindowExists()) {
    BrowserPort::OpenRequest open;
    open.url = command;
    open.parameters = line.parameters;
    open.inputText = input_.InputText();
    open.focus = focus;
    open.connect = connect;
    open.keyword = line.keyword;
    open.clickText = click;
    open.noReload = noReload;
    if (!browser_.OpenUrlBrowser(open)) return kLaunchBrowserFailed;
    if (!focus) input_.FocusInput();
  }
  return r.forceBrowser ? kLaunchInBrowser : kLaunchHandled;
}

// 15-17: stand-alone browser windows, clicks and focus.
std::optional<int> TLauncher::BrowserWindowTokens(TLaunchLine& line) {
  String& command = line.command;
  const bool hasCmdWindow = browser_.CommandWindowExists();
  const bool newWin = TakeToken(command, u"$BNEWWIN$");
  const bool newFull = TakeToken(command, u"$BNEWFULL$");
  if (newWin || newFull) {
    if (hasCmdWindow && !browser_.BrowserWin(0, newFull, Trim(command))) return kLaunchBrowserFailed;
    return kLaunchHandled;
  }
  String click;
  if (TakeBlock(command, u"$BCLICK$", &click)) {
    if (hasCmdWindow) browser_.BrowserClick(click, line.keyword);
    if (IsBlank(command)) return kLaunchHandled;
  }
  if (TakeToken(command, u"$BSETFOCUS$")) {
    if (hasCmdWindow) browser_.BrowserSetFocus();
    if (IsBlank(command)) return kLaunchHandled;
  }
  return std::nullopt;
}

// 18-21: the shell call, on a worker or here; web addresses go to the
// browser program when one is known.
int TLauncher::RunThroughShell(const LaunchRequest& r, TLaunchLine& line) {
  const String& command = line.command;
  const bool viaBrowser = IsWebAddress(command) && !settings_.simplebrowser;
  const String browserPath = viaBrowser ? GetDefaultBrowserPath() : String();
  const bool useBrowser = viaBrowser && !browserPath.empty();
  const String file = useBrowser ? browserPath : command;
  // The address is one argument: blanks or quotes in it must not become switches.
  const String params = useBrowser ? QuoteCommandArgument(command) : line.parameters;
  const String folder = useBrowser ? ExtractFileDir(browserPath) : line.directory;
  if (r.async)
    return StartShellExeThread(file, params, folder, line.showCmd, r.sneakyurldetect, r.runAs, r.waitMs);

  int result = Shell(line.verb, file, params, folder, line.showCmd);

  // 20: a bare domain the shell could not open.
  if (result < 33 && r.sneakyurldetect && LooksLikeDomain(command)) {
    int showCmd = line.showCmd;
    if (settings_.urlmaxed) showCmd = kShowMaximized;
    const String url = u"https://" + command;
    const String retryBrowser = settings_.simplebrowser ? String() : GetDefaultBrowserPath();
    if (!retryBrowser.empty())
      result = Shell(line.verb, retryBrowser, QuoteCommandArgument(url), ExtractFileDir(retryBrowser), showCmd);
    else
      result = Shell(line.verb, url, line.parameters, line.directory, showCmd);
  }

  // 21: a program of the same name among the indexed items.
  if (result < 33) result = IndexedFallback(command, r.runAs, result);
  return result;
}

}  // namespace qx
