// Executing a line: the one entry through which typed lines, chosen entries,
// hotkey keywords, second-instance requests and multi-command pieces run. It
// decides what the line is, hands it to the launch routine or the internal
// commands, and applies the after-command rules (history, hiding, settings
// file, after-send typing, fail colour and sounds).
#pragma once

#include <memory>

#include "engine/EnginePorts.h"
#include "engine/Launch.h"
#include "engine/MultiCommand.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Seams for the parts the engine reaches but does not own ------------------

// Lines beginning with a dash that change settings or open dialogs.
struct DashCommandPort {
  virtual ~DashCommandPort() = default;
  // True when the line was a dash command and has been dealt with.
  virtual bool CheckMinusCommand(const String& line) = 0;
};

// The internal command interpreter ("$NAME$" commands) and the deferred power
// and logoff commands it stores.
struct InternalCommandPort {
  virtual ~InternalCommandPort() = default;
  // True when the command was an internal command and has been run; it may set
  // noaddhistory and noaftercommand.
  virtual bool CheckDoInternalCMD(const String& command, const String& para, bool& noaddhistory,
                                  bool& noaftercommand, bool iskeydown, const TExeWord* keyword,
                                  bool forcebrowser) = 0;
  // A power or logoff command waits for the after-command timer.
  virtual bool DeferredCommandWaiting() = 0;
  // True when the last handled command stopped at an error (already shown):
  // the caller counts it as a failure.
  virtual bool LastCommandFailed() = 0;
};

// The calculator front end.
struct CalculatorPort {
  virtual ~CalculatorPort() = default;
  struct Result {
    String text;
    bool valid = false;
  };
  virtual bool IsCalcInput(const String& line) = 0;
  virtual Result Calculate(const String& expression) = 0;
};

// Typing and pasting text (with its text macros) into the window in front.
struct TextMacroPort {
  virtual ~TextMacroPort() = default;
  virtual void SendTextMacro(const String& text, bool paste, bool pressEnter) = 0;
};

// --- The launcher window as the engine drives it, one port per job -------------

// The input line: its text, selection, focus and fail colour.
struct InputLineUiPort : LaunchInputUiPort {
  virtual void ResetInputColour() = 0;  // the setting "textcolor"
  virtual void SelectAllInput() = 0;
  virtual void PaintFailColour() = 0;   // the setting "failcolor"
  virtual bool InputInFailColour() = 0;
  virtual void DropSelection() = 0;     // caret, nothing selected
  virtual void ResetCurrentSearch() = 0;
  // The text into the input line, which takes the focus, caret at the end.
  virtual void SetInputText(const String& text) = 0;
};

// The result list and the command window it shows in.
struct ListUiPort : TextViewUiPort {
  virtual void StopListTimer() = 0;
  virtual void ShowList(const String& text) = 0;  // the result list for the text
  virtual void RefreshListAfterCommand() = 0;
  // Takes the first list row into the input line; false when there is none.
  virtual bool CompleteFromList() = 0;
  virtual bool CommandWindowExists() = 0;
  virtual void HideCommandWindow() = 0;
};

// The launcher's show, hide and close, and the settings file it writes.
struct LauncherStateUiPort : LauncherShowUiPort {
  virtual void HideLauncher(int lockMs) = 0;
  virtual void SaveSettingsFile() = 0;  // rewrites the settings file
  virtual void CloseMainWindow() = 0;
};

// Messages and result boxes over the launcher.
struct MessageUiPort {
  virtual ~MessageUiPort() = default;
  virtual void ShowMessage(const String& text) = 0;
  virtual void ShowResultBox(const String& caption, const String& prompt, const String& value) = 0;
};

// The desktop around the launcher: modifier keys, the cursor, the message
// loop, the keyword editor's selection, the clipboard and the windows in front.
struct DesktopUiPort {
  virtual ~DesktopUiPort() = default;
  virtual bool ShiftDown() = 0;
  virtual bool AltDown() = 0;
  virtual bool KeywordEditorHasSelection() = 0;
  virtual void SetDefaultCursor() = 0;
  virtual void ProcessMessages() = 0;
  // The text goes onto the clipboard, marked as the program's own write (the
  // clipboard history does not record it); false when the clipboard refused it.
  virtual bool SetClipboardText(const String& text) = 0;
  virtual WindowHandle PrevForegroundWindow() = 0;
  virtual bool WindowExists(WindowHandle window) = 0;
  virtual void ForceForeground(WindowHandle window) = 0;
};

// After a command: the incognito folder cleared, and the pause before a
// stored power or logoff command runs.
struct AfterCommandUiPort {
  virtual ~AfterCommandUiPort() = default;
  virtual void ClearIncognitoFolder() = 0;
  virtual bool AfterTimerRunning() = 0;
  virtual void StartAfterTimer() = 0;
};

// The launcher window as the engine drives it.
struct ExecuteUi {
  InputLineUiPort* input = nullptr;
  ListUiPort* list = nullptr;
  LauncherStateUiPort* launcher = nullptr;
  MessageUiPort* messages = nullptr;
  DesktopUiPort* desktop = nullptr;
  AfterCommandUiPort* afterCommand = nullptr;
};

// --- The call --------------------------------------------------------------------
struct DoExecuteArgs {
  const TExeWord* forcedexeword = nullptr;  // run this keyword whatever the line says
  bool ischild = false;                     // one piece of a multi-command line
  String mycmdline;
  bool forcerunas = false;   // elevated (Shift on Enter)
  bool iskeydown = false;
  bool forcenohist = false;
  bool forcasync = false;    // launch on a shell-execute worker
  bool forcenosound = false;
  bool forcebrowser = false;  // the internal browser (Alt on Enter)
  int asyncpause = 0;         // milliseconds a worker waits first
  bool forceSilent = false;   // leave the input line's colour and selection alone
};

// Where the engine finds the program's data; the defaults are the program-wide
// objects, tests give their own.
struct ExecuteData {
  TSettings* settings = &Settings;
  TKeywordList* keywords = &KeywordList;
  TShellItemList* history = &HistoryList;
  TClipList* clipHistory = &ClipHistory;
  StringList* tags = &TagList;
  std::unique_ptr<TListObject>* currentItem = &CurrentItem;
  std::unique_ptr<TItemList>* fuzzyResults = &FuzzyResults;
  std::unique_ptr<TIndexStore>* index = &IndexList;
};

// Every port is required: the engine refuses to be built without one.
struct ExecutePorts {
  ExecuteUi ui;  // each of its ports too
  ShellPort* shell = nullptr;
  BrowserPort* browser = nullptr;
  SoundPort* sound = nullptr;
  DashCommandPort* dash = nullptr;
  InternalCommandPort* internal = nullptr;
  CalculatorPort* calculator = nullptr;
  TextMacroPort* macros = nullptr;
  SchedulerPort* multiScheduler = nullptr;  // paces multi-command pieces
  // Later steps on the main thread (after-send typing); must keep several
  // steps pending at once.
  SchedulerPort* delays = nullptr;
  ClipboardPastePort* paste = nullptr;  // the automatic paste of a clipboard entry
};

// --- Free routines -----------------------------------------------------------
// The after-send wait in milliseconds of a command's "$PS"/"$PP" tokens and its
// type: 0 type, 1 type then Enter, 2 paste, 3 paste then Enter.
int ParseAfterSendToken(StringView command, int& type);
// How long after-send typing of text of the given length keeps the line busy.
int AfterSendWaitFor(int afterwait, int aftertype, size_t textLength);
// A keyword's "open" (0 normal, 1 minimized, 2 maximized, 3 hidden) as a shell show command.
int ShowCmdFromOpen(int open);
// Substituting a probe text changes the keyword's parameters, command or folder.
bool HasParamPlaceholder(const TExeWord& word);

class TExecuteEngine : public LauncherPort, public ExecutePort {
 public:
  // Throws std::invalid_argument when a port is missing.
  TExecuteEngine(const ExecuteData& data, const ExecutePorts& ports);
  TExecuteEngine(const TExecuteEngine&) = delete;
  TExecuteEngine& operator=(const TExecuteEngine&) = delete;

  // True when something was executed successfully. Multi-command lines, dash
  // commands, calculations, clipboard and window entries, list keywords and
  // forced keywords answer false whatever their outcome.
  bool DoExecute(const DoExecuteArgs& args);
  // History, sound, hiding and the settings file after a successful run.
  void Aftercommand(bool forcenosound) override;
  void HideDropDownList();

  TLauncher& Launcher() { return launcher_; }
  MultiCommandRunner& Runner() { return runner_; }
  // An execution is under way (a nested request must wait for its end).
  bool Executing() const { return depth_ > 0; }

  // Multi-command state shared with the runner.
  const TExeWord* MultiCommandSource = nullptr;
  int AfterSendWait = 0;
  bool ChildNoHide = false;

  // LauncherPort, for the multi-command runner and the substitution tokens.
  void ClearInput() override;
  void AddToHistory(const String& typedLine, bool noadd) override;
  void ShowFailure() override;
  bool InputInFailColour() override;
  // ExecutePort: one piece of a multi-command line.
  PieceOutcome ExecutePiece(const PieceRequest& request) override;
 private:
  // An execution ended by an error: fail colour and a message (naming the
  // piece of a multi-command line); a run of its own also the fail sound.
  void ReportRunError(const DoExecuteArgs& args, const String& what);
  struct Call;
  bool Run(Call& c);
  // True when a multi-command line is running and this call was put off
  // until it is done.
  bool QueueWhileMultiCommandRuns(const Call& c);
  bool Forward(Call& c);
  bool Dispatch(Call& c);
  bool LaunchKeyword(Call& c);
  // What the steps after a launch need of the call, copied: they run at once,
  // or when a pending download has ended.
  struct LaunchFollowUp {
    DoExecuteArgs a;  // without the forced keyword
    String line;
    String typedLine;
    bool keyword = false;  // a keyword's launch (else a web address, path or other line)
    bool forced = false;
    bool noaddhistory = false;
    bool noaftercommand = false;
    bool addtohistory = false;
    int afterwait = 0;
    int aftertype = 0;
    bool browserStart = false;
    bool childNoHide = false;
    unsigned run = 0;  // a piece's multi-command run
    bool result = false;
  };
  LaunchFollowUp PlainFollowUp(const Call& c) const;
  // Launches and finishes the call, or leaves that to a pending download's
  // end; true when the tail applies now.
  bool Launch(Call& c, LaunchRequest r, LaunchFollowUp f);
  bool FinishLaunch(LaunchFollowUp& f, int result);
  void FinishPendingLaunch(LaunchFollowUp f, int result);
  void PlainResult(LaunchFollowUp& f, int result);
  void Tail(const DoExecuteArgs& a);
  void ShowCalculation(const String& expression, const String& historyText, const Call& c);
  void PickClipItem(const TMyClipItem& item);
  void StartAfterSend(const String& text, int type, int wait);
  void AddHistoryEntry(const String& text, std::unique_ptr<TMyShellItem> ob, bool noadd);

  ExecuteData data_;
  ExecutePorts ports_;
  TLauncher launcher_;
  MultiCommandRunner runner_;
  int depth_ = 0;
  bool piecePending_ = false;  // the piece being executed waits for a download
};

}  // namespace qx
