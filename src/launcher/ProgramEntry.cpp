/*
 * Splits a raw command line into arguments and reads the first one in two ways: as a request to an
 * instance already running, or as flags for this instance's own start. Both readings work on the
 * same argument list and settle on a single case. The text handed over after a switch comes from
 * the caller's callback, not from the list.
 */
#include "launcher/ProgramEntry.h"

#include "support/Messages.h"
#include "support/tools.h"

namespace qx {

namespace {

bool NonEmptyArg(const StringList& args, size_t i) { return i < args.size() && !IsBlank(args[i]); }

}  // namespace

StringList ProgramArgumentsOf(StringView commandLine) {
  StringList args;
  size_t pos = 0;
  GetNextParam(commandLine, pos);  // the program's path
  // An empty argument is the end: the rules skip a pair of quotes, so no
  // argument is empty before the end.
  for (String arg = GetNextParam(commandLine, pos); !arg.empty(); arg = GetNextParam(commandLine, pos))
    args.push_back(std::move(arg));
  return args;
}

SecondInstancePlan PlanSecondInstance(const StringList& args, const SwitchTextFn& switchText) {
  SecondInstancePlan plan;
  const String first = args.empty() ? String() : args[0];
  if (!args.empty() && first == u"-exit") {
    plan.postClose = true;
    return plan;
  }
  struct Switch {
    const char16_t* name;
    unsigned message;
    bool toFront;
  };
  static constexpr Switch kSwitches[] = {
      {u"-r", WM_MYCOMMAND, false},
      {u"-i", WM_MYINPUT, true},
      {u"-I", WM_MYINPUTSEL, true},
  };
  for (const auto& sw : kSwitches) {
    // A switch without text, such as a lone -r, matches no entry here and falls to the plain
    // request below: to the front, with no message.
    if (first == sw.name && NonEmptyArg(args, 1)) {
      plan.bringToFront = sw.toFront;
      plan.handOff = switchText(sw.name);
      plan.message = sw.message;
      return plan;
    }
  }
  plan.bringToFront = true;
  if (!args.empty() && first != u"-s" && first != u"-r" && first != u"-i" && first != u"-I") {
    plan.handOff = first;
    plan.message = WM_MYSENDTO;
  }
  return plan;
}

OwnArguments ParseOwnArguments(const StringList& args) {
  OwnArguments own;
  if (args.empty()) return own;
  const String& first = args[0];
  const String lower = LowerCase(first);
  // Case is ignored for -safemode and -wizard alone: -S is not the start with Windows but a
  // sendToCandidate. The switches -r, -i and -I set nothing.
  if (first == u"-exit") own.exitNow = true;
  else if (first == u"-s") own.startedWithWindows = true;
  else if (lower == u"-safemode") own.safeMode = true;
  else if (lower == u"-wizard") own.wizard = true;
  else if (first != u"-r" && first != u"-i" && first != u"-I") own.sendToCandidate = first;
  return own;
}

}  // namespace qx
