// What a start of the program does with its arguments: as a second instance,
// which request it hands to the running one; as the running instance, which
// of its own arguments later start-up steps act on.
#pragma once

#include <functional>

#include "support/Text.h"

namespace qx {

// Text of the raw command line after the first occurrence of a switch and
// one blank, quotes kept as typed.
using SwitchTextFn = std::function<String(StringView sw)>;

struct SecondInstancePlan {
  bool postClose = false;     // "-exit": ask the running instance to close
  bool bringToFront = false;  // restore and raise the running instance
  unsigned message = 0;       // message to post after writing the hand-off file, 0 for none
  String handOff;             // the one line for the hand-off file
};

// The program arguments after the program path in a command line, unquoted
// by the tools unit's argument rules: a quote ends a quoted stretch even after
// a backslash, so "C:\My Folder\" is the folder and not a stray quote.
StringList ProgramArgumentsOf(StringView commandLine);

// args are the program arguments after the program path, already unquoted.
SecondInstancePlan PlanSecondInstance(const StringList& args, const SwitchTextFn& switchText);

// The running instance's own first argument, kept for the start-up steps.
struct OwnArguments {
  bool exitNow = false;            // "-exit": end before anything runs
  bool startedWithWindows = false; // "-s"
  bool safeMode = false;           // "-safemode", any case
  bool wizard = false;             // "-wizard", any case
  String sendToCandidate;          // any other first argument: maybe a file to offer
};

OwnArguments ParseOwnArguments(const StringList& args);

}  // namespace qx
