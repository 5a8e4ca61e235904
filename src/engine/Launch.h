// The launch routine: turns one prepared command into a shell execution (open
// or elevated, on the main thread or a shell-execute worker), captured output,
// downloaded text or an internal-browser action, with the "https://" retry and
// the fall-back to an indexed program of the same name.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/SystemPorts.h"
#include "support/Text.h"

namespace qx {

// --- Launch results ----------------------------------------------------------
// Like the shell's: above 32 is success.
constexpr int kLaunchCaptureFailed = 32;  // the program whose output was wanted did not start or end
constexpr int kLaunchDownloadFailed = 32; // the text to show could not be downloaded
constexpr int kLaunchCommandFailed = 32;  // an internal command stopped at an error
constexpr int kLaunchHandled = 33;        // done inside the program
constexpr int kLaunchOnThread = 35;       // handed to a shell-execute worker
constexpr int kLaunchPending = 36;        // a text is being downloaded: the outcome follows (whenDone)
constexpr int kLaunchSuperseded = -1;     // to whenDone only: a newer download took its place
constexpr int kLaunchInBrowser = 5000;    // opened in the internal browser on request
constexpr int kLaunchBrowserFailed = 0;   // no page could be shown in the internal browser
inline bool LaunchSucceeded(int result) { return result > 32; }

// What the user is shown for a capture whose program was stopped at its
// limit: the report first, then whatever the program wrote until then.
String CaptureTimeoutReport(const CapturedOutput& out);

// Window states the shell understands.
constexpr int kShowHidden = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kShowShown = 5;

// One call of the shell. An empty verb lets the item choose its default action.
struct ShellCall {
  String verb;
  String file;
  String parameters;
  String directory;
  int showCmd = kShowNormal;
  bool foregroundOwner = true;  // the window in front owns the call (setting "openmode" 1)
};

// What a shell-execute worker needs, copied when it is created: the worker
// never reads the settings or the lists the main thread keeps changing.
struct TShellExeJob {
  String sco;  // command
  String sar;  // parameters
  String sfo;  // folder
  int sfl = kShowNormal;
  bool sneakyurldetect = false;
  bool runas = false;
  int wait = 0;  // milliseconds before the shell call
  bool urlmaxed = false;
  bool simplebrowser = false;
  String browserPath;  // empty when no browser program is known
  bool foregroundOwner = true;
};

// The system's shell and the few system services the launch routine uses.
struct ShellPort {
  virtual ~ShellPort() = default;
  // The shell's result: above 32 success, else its error code (0 to 32).
  virtual int ShellExec(const ShellCall& call) = 0;
  // Runs the job's shell call and retry off the main thread; done is later
  // called on the main thread with their result.
  virtual void StartShellExeThread(const TShellExeJob& job, std::function<void(int)> done) = 0;
  // Output of a program run hidden, within a time limit.
  virtual CapturedOutput RunAndCapture(const String& program, const String& parameters,
                                       const String& folder) = 0;
  // The raw default value of the classes root's "HTTP\shell\open\command".
  virtual String DefaultBrowserCommand() = 0;
  // Opens an item of the index, the history or the result list.
  virtual int ExecuteShellItem(const TMyShellItem& item, bool runas) = 0;
  // Activates the window of a running instance of the program; false when
  // none runs.
  virtual bool ActivateRunningProgram(const String& path) = 0;
  // Downloads the text of a URL off the main thread; done is later called on
  // the main thread (never from inside this call) with the text, or nullopt
  // when it could not be downloaded.
  virtual void StartDownload(const String& url, std::function<void(std::optional<String>)> done) = 0;
};

// The internal browser in the command window.
struct BrowserPort {
  virtual ~BrowserPort() = default;
  // False while the command window is not made yet: the browser tokens are
  // then removed and ignored.
  virtual bool CommandWindowExists() = 0;
  virtual void FlushAll() = 0;  // removes the browser and deletes its data folder
  // Clears the stored data of the current page's origin; false when nothing
  // was cleared (the user has been told when it cannot be done here).
  virtual bool FlushDomain() = 0;
  virtual void EndBrowser() = 0;
  virtual void ClearBrowser() = 0;
  virtual void HideTextView() = 0;
  virtual bool BrowserVisible() = 0;
  virtual void DismissBrowser() = 0;
  virtual void DisplayBrowser(bool focus) = 0;
  struct OpenRequest {
    String url;
    String parameters;
    String inputText;
    bool focus = false;
    bool connect = false;
    const TExeWord* keyword = nullptr;
    String clickText;
    bool noReload = false;
  };
  // False when no page could be shown (the user has been told).
  virtual bool OpenUrlBrowser(const OpenRequest& request) = 0;
  virtual bool BrowserWin(int mode, bool fullScreen, const String& command) = 0;
  virtual void BrowserClick(const String& text, const TExeWord* keyword) = 0;
  virtual void BrowserSetFocus() = 0;
};

// The parts of the launcher window the launch routine shows results in, one
// port per job; the engine's ports for the same jobs extend them.

// The input line.
struct LaunchInputUiPort {
  virtual ~LaunchInputUiPort() = default;
  virtual void SetNewWord(const String& text, bool selectAll) = 0;  // into the input line
  virtual String InputText() = 0;
  virtual void FocusInput() = 0;
  // A launch handed to a worker failed after its retry and fall-back.
  virtual void AsyncLaunchFailed(const String& command) = 0;
};

// The command window's text view.
struct TextViewUiPort {
  virtual ~TextViewUiPort() = default;
  virtual void ShowTextInMemo(const String& text, bool focus) = 0;  // the command window's text view
};

// Whether the launcher is the active application, and showing it.
struct LauncherShowUiPort {
  virtual ~LauncherShowUiPort() = default;
  virtual bool IsAppActive() = 0;
  virtual void ShowLauncher(int lockMs) = 0;
};

// The launcher window as the launch routine reaches it.
struct LaunchUi {
  LaunchInputUiPort* input = nullptr;
  TextViewUiPort* textView = nullptr;
  LauncherShowUiPort* launcher = nullptr;
};

struct LaunchRequest {
  String command;
  String parameters;
  String directory;  // empty: derived from the command
  int showCmd = kShowNormal;
  bool async = false;
  bool sneakyurldetect = false;  // retry a bare domain as "https://" + domain
  bool runAs = false;
  bool onlyOne = false;
  const TExeWord* exeWord = nullptr;
  bool forceBrowser = false;
  int waitMs = 0;
  const TExeWord* sourceObject = nullptr;  // stands in for exeWord (multi-command source)
  // For a launch that returned kLaunchPending: called on the main thread with
  // the outcome once it is known (after the text is shown).
  std::function<void(int)> whenDone;
};

// --- Free routines -----------------------------------------------------------
// The folder part of a path: up to its last "\" or ":", without a trailing
// backslash except at a drive root.
String ExtractFileDir(StringView path);
// The extension from the last "." of the last path piece; empty without one.
String ExtractFileExt(StringView path);
// One argument for a Windows command line, read back unchanged by the usual
// parsing: double quotes around it, embedded quotes and the backslashes before
// them escaped.
String QuoteCommandArgument(StringView argument);
// The URL trimmed; without ":/" and not path-like, "https://" goes in front.
String EnrichLazyUrl(StringView url);
// "resolveindexed" asks for the fall-back to indexed items.
bool ResolveIndexedActive(StringView resolveindexed);
// The indexed item for a bare program name: the first match whose path is a
// shortcut, else the last match; nullptr when none (or, with "shortcut", when
// the match is no shortcut).
std::unique_ptr<TMyShellItem> FindIndexedAppItem(StringView name, const TIndexStore* index,
                                                 StringView resolveindexed);
// The thread body after its pause: the shell call and the "https://" retry.
int RunShellExeJob(const TShellExeJob& job, const std::function<int(const ShellCall&)>& shell);

// --- The routine ---------------------------------------------------------------
// Every port is required: the launcher refuses to be built without one.
struct LaunchPorts {
  ShellPort* shell = nullptr;
  LaunchUi ui;
  BrowserPort* browser = nullptr;
};

class TLauncher {
 public:
  // settings and index stay owned by the caller; index may be null (no index
  // yet). Throws std::invalid_argument when a port is missing.
  TLauncher(const TSettings& settings, const std::unique_ptr<TIndexStore>& index, LaunchPorts ports);

  int LaunchCommand(const LaunchRequest& request);
  // Creates a worker for the call and returns 35. Its outcome comes back to the
  // main thread, where the indexed fall-back runs; a failure is reported.
  int StartShellExeThread(const String& command, const String& parameters, const String& folder,
                          int showCmd, bool sneakyurldetect, bool runAs, int wait);
  // A URL a page asks to open; only web addresses (http, https) are opened.
  int OpenUrlInBrowser(const String& url);
  // The browser program; empty when none is known.
  String GetDefaultBrowserPath();
  // The indexed fall-back of a failed launch: the item's result, or failed
  // unchanged when the fall-back does not apply.
  int IndexedFallback(const String& command, bool runAs, int failed);

 private:
  // A line on its way to the shell: each step below takes its own tokens off
  // the command and may end the launch with its result.
  struct TLaunchLine {
    String command;
    String parameters;
    String directory;
    String verb;  // "open", "runas", or empty for a shortcut's own action
    int showCmd;
    const TExeWord* keyword;  // the keyword the line came from, if any
  };
  TLaunchLine PrepareLine(const LaunchRequest& r);
  std::optional<int> CaptureOutput(TLaunchLine& line);
  std::optional<int> DownloadText(TLaunchLine& line, const std::function<void(int)>& whenDone);
  std::optional<int> BrowserMaintenance(TLaunchLine& line);
  std::optional<int> OpenInBrowser(const LaunchRequest& r, TLaunchLine& line);
  std::optional<int> BrowserWindowTokens(TLaunchLine& line);
  int RunThroughShell(const LaunchRequest& r, TLaunchLine& line);

  int Shell(const String& verb, const String& file, const String& parameters, const String& directory,
            int showCmd);

  const TSettings& settings_;
  const std::unique_ptr<TIndexStore>& index_;
  ShellPort& shell_;
  LaunchInputUiPort& input_;
  TextViewUiPort& textView_;
  LauncherShowUiPort& launcherWindow_;
  BrowserPort& browser_;
  unsigned downloadTicket_ = 0;  // the newest download; only its text is shown
};

}  // namespace qx
