// The internal command families, their Windows system sides and the adapters
// between them, owned in one place; the main window reaches them through
// narrow host interfaces, one per job, and drives them from its timers.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "engine/Alarms.h"
#include "engine/DashCommands.h"
#include "engine/DeferredPower.h"
#include "engine/EnginePorts.h"
#include "engine/Execute.h"
#include "engine/InfoVariables.h"
#include "engine/Interpreter.h"
#include "engine/Substitute.h"
#include "engine/SystemTokens.h"
#include "engine/WindowControl.h"
#include "launcher/FamilyInputLine.h"
#include "launcher/win/LauncherWindowHosts.h"
#include "store/ClipHistory.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

class TBrowserHost;

struct TCommandFamilyOptions {
  TSettings* settings = &Settings;
  const TClipList* clipHistory = &ClipHistory;
  String dataFolder;   // trailing separator
  String exeFolder;    // trailing separator
  String startFolder;  // the folder the program was started in, trailing separator
  bool highDpiBuild = false;
  bool bits32 = false;
  // Pops the main menu up a moment after a dash command; may be null.
  SchedulerPort* menuDelay = nullptr;
  // Stand-ins for the session, power and system actions; null: the real ones.
  // Tests always give both, since none of these may run for real there.
  PowerPort* power = nullptr;
  SystemActionsPort* systemActions = nullptr;
  // The internal browser the browser commands steer; required.
  TBrowserHost* browser = nullptr;
};

class TCommandFamilies;

// The interpreter, the engine and the families, built and joined in the one
// order that works. Members are destroyed engine first, families last.
struct TCommandCore {
  std::unique_ptr<TCommandFamilies> families;
  std::unique_ptr<TInternalCommands> interpreter;
  std::unique_ptr<TExecuteEngine> engine;
};

class TCommandFamilies {
 public:
  // The only way to build the families. The interpreter takes its ports when
  // it is built and the engine takes the dash, sound and macro ports, while
  // the families need the engine's launch routine and the interpreter's
  // stored power command; so the order is: families, interpreter (with the
  // families' ports), engine (base plus the families' ports and the
  // interpreter), then the families are joined to both. The window's handles
  // must exist. base.internal, dash, sound, macros and paste are filled
  // here; every other port of base is required.
  static TCommandCore Assemble(const TLauncherWindowHosts& hosts, TFamilyInputLine& input,
                               const TCommandFamilyOptions& options, const ExecuteData& data, ExecutePorts base);

  ~TCommandFamilies();
  TCommandFamilies(const TCommandFamilies&) = delete;
  TCommandFamilies& operator=(const TCommandFamilies&) = delete;

  // The ports the families fill.
  InterpreterPorts Interpreter() const;
  const SubstitutePorts& Substitute() const;

  // Program-wide installs, once at start-up: the user's date names, the
  // version source, the substitution ports and the process priority. They are
  // undone when the families go.
  void InstallProgramWide();

  // --- Timer entry points ------------------------------------------------------
  // The 210 ms one-shot after-command timer, once it has disabled itself:
  // runs the stored power or logoff command unless the program is closing.
  bool AfterCommandTimerFired(bool appClosing);
  // The one-second alarm watch.
  void AlarmTimerFired();
  // The information line's text from the setting "infosyntax".
  String InfoLineText();

  // The families, for the main window's menu entries.
  TWindowControl& WindowControl();
  // Typing and pasting into the window in front (the page's typed parameter).
  TextMacroPort& Macros();

 private:
  struct Impl;
  TCommandFamilies(const TLauncherWindowHosts& hosts, TFamilyInputLine& input, const TCommandFamilyOptions& options);
  void Connect(TExecuteEngine& engine, TInternalCommands& interpreter);

  std::unique_ptr<Impl> impl_;
};

}  // namespace qx
