/*
 * Carries out the internal commands that change one setting each and show its state. Run picks a
 * handler by token, most of them after the argument has been reduced to a switch word, and the
 * handler changes the shared settings object through a reference, so the new value is in force at
 * once. Handlers change the setting first and then call the launcher or window ports, because
 * those calls act on or report the new value. Saving is a separate step that some handlers do
 * themselves and others leave to a port or a later write.
 */
#include "engine/SwitchTokens.h"

namespace qx {

namespace {

using T = TInternalToken;

String StateWord(bool on) { return on ? u"enabled" : u"disabled"; }
String OnOff(bool on) { return on ? u"on" : u"off"; }

// Applies on/off/toggle to the flag; false when the word changes nothing.
bool Switch(bool& flag, TSwitchWord word) {
  switch (word) {
    case TSwitchWord::On: flag = true; return true;
    case TSwitchWord::Off: flag = false; return true;
    case TSwitchWord::Toggle: flag = !flag; return true;
    case TSwitchWord::Other: return false;
  }
  return false;
}

// The stored mode number of each gaming command; 0 is left free to mean that no mode is active.
// GamingMode also uses the number minus one as an index into its captions, so the two must stay in
// step.
int OwnGamingMode(T token) {
  switch (token) {
    case T::GamingTwice: return 1;
    case T::GamingTwiceSm: return 2;
    default: return 3;
  }
}

}  // namespace

// The match is exact: "On" or "on " reads as Other, and only a truly empty argument toggles.
// Callers that accept blanks must trim first.
TSwitchWord ReadSwitchWord(StringView argument) {
  if (argument.empty()) return TSwitchWord::Toggle;
  if (argument == u"on") return TSwitchWord::On;
  if (argument == u"off") return TSwitchWord::Off;
  return TSwitchWord::Other;
}

// Only the command part is trimmed. "on, abc" gives the command "on" and the config " abc" with
// its blank; a comma at the very end gives an empty config.
TSwitchWithConfig SplitSwitchConfig(StringView argument) {
  const size_t comma = argument.find(u',');
  if (comma == StringView::npos) return {Trim(argument), {}};
  return {Trim(argument.substr(0, comma)), String(argument.substr(comma + 1, 50))};
}

// A token handled here counts as done even when its word changed nothing; NotHandled is returned
// only for tokens outside this family.
TTokenResult TSwitchTokens::Run(TTokenCall& call) {
  switch (call.token) {
    case T::Pin: Pin(call.argument); break;
    case T::SetDefBrowser:
    case T::SetDefExplorer:
    case T::SetOpenTextKeyword: TextSetter(call); break;
    case T::SetAutoHide:
    case T::SetStayOnTop:
    case T::SetLockWindow:
    case T::HoldText: WindowSwitch(call.token, ReadSwitchWord(call.argument)); break;
    case T::GamingTwice:
    case T::GamingTwiceSm:
    case T::GamingWinOff: GamingMode(call.token, ReadSwitchWord(call.argument)); break;
    case T::Incognito: Incognito(call.argument); break;
    case T::ShowPinned: ShowPinned(call.argument); break;
    case T::SetAutoCenter: AutoCenter(ReadSwitchWord(call.argument), call.state.RememberedCenterMode); break;
    default: return TTokenResult::NotHandled();
  }
  return TTokenResult::Done(TNoAfter::SetTrue);
}

void TSwitchTokens::Pin(const String& argument) {
  // Compared as typed, blanks included: "on " opens the dialog.
  if (SameText(argument, u"off") || SameText(argument, u"on")) {
    settings_.pin = SameText(argument, u"on");
    if (ui_.CommandWindowExists()) ui_.SetPinImage(false, String());
    return;
  }
  if (!ui_.CommandWindowExists()) {
    launcher_.ShowMessage(u"Pin image only works with a visible list enabled.");
    return;
  }
  const std::optional<String> chosen = ui_.ChoosePinFile();
  if (!chosen) return;
  // Taken before the setting is overwritten, since SetPinImage needs the file that was shown until
  // now.
  const String previous = settings_.pinfile;
  settings_.pinfile = *chosen;
  settings_.pin = true;
  ui_.SetPinImage(true, previous);
}

// One routine serves three settings: value points at the one to change, and the browser is the
// preset case. An argument given with the call is used as it is, while the fallback from the
// keyword's parameters is lower-cased.
void TSwitchTokens::TextSetter(TTokenCall& call) {
  String* value = &settings_.browser;
  StringView none = u"No default browser is defined";
  StringView updated = u"Default browser updated.";
  if (call.token == T::SetDefExplorer) {
    value = &settings_.explore;
    none = u"No default file explorer is defined";
    updated = u"Default file explorer updated.";
  } else if (call.token == T::SetOpenTextKeyword) {
    value = &settings_.fastsearch;
    none = u"No keyword defined for open text";
  }
  const bool openText = call.token == T::SetOpenTextKeyword;

  String arg = call.argument;
  if (arg.empty()) arg = LowerCase(ParametersArgument(*call.keyword, call.substitute));
  if (arg == u"?" || (openText && arg.empty())) {
    if (value->empty())
      launcher_.ShowAnswer(String(none));
    else
      launcher_.ShowAnswer(openText ? u"Current keyword: " + *value : *value);
    return;
  }
  // A leading "!" stores without an answer: "!abc" saves "abc" and clears the input line.
  const bool silent = StartsWith(arg, u"!");
  if (silent) arg.erase(0, 1);
  *value = arg;
  if (silent)
    launcher_.ClearInput();
  else
    launcher_.ShowAnswer(openText ? u"Open text keyword updated (" + *value + u")" : String(updated));
  launcher_.WriteSettings();
}

// An unknown word leaves the flag alone and saves nothing, but the current state is still
// reported.
void TSwitchTokens::WindowSwitch(T token, TSwitchWord word) {
  bool* flag = &settings_.hide;
  StringView caption = u"Auto-hide is ";
  if (token == T::SetStayOnTop) {
    flag = &settings_.stayontop;
    caption = u"Stay on top is ";
  } else if (token == T::SetLockWindow) {
    flag = &settings_.lockwindow;
    caption = u"Lock window is ";
  } else if (token == T::HoldText) {
    flag = &settings_.holdtext;
    caption = u"Hold text ";
  }
  if (Switch(*flag, word)) {
    if (token == T::SetAutoHide || token == T::SetStayOnTop) {
      ui_.ShowIfInactive();
      ui_.ApplyDesign();
    }
    launcher_.WriteSettings();
  }
  const String report = String(caption) + StateWord(*flag);
  if (token == T::HoldText) {
    launcher_.ShowToast(report);
    launcher_.SetStatePanel();
  } else {
    launcher_.ShowAnswer(report);
  }
}

// Toggle compares with this command's own mode: with mode 2 active, the command for mode 1
// switches to 1, and a second toggle gives 0. The setting must be assigned before the hooks
// restart, as they follow the current mode.
void TSwitchTokens::GamingMode(T token, TSwitchWord word) {
  const int own = OwnGamingMode(token);
  switch (word) {
    case TSwitchWord::On:
    case TSwitchWord::Off:
      // "off" ends whichever mode is active, not only this command's own.
      settings_.gamingmode = word == TSwitchWord::On ? own : 0;
      launcher_.WriteSettings();
      ui_.StartConfiguredHooks();
      return;
    case TSwitchWord::Toggle: {
      settings_.gamingmode = settings_.gamingmode == own ? 0 : own;
      launcher_.WriteSettings();
      static constexpr StringView kCaptions[] = {u"Gaming mode press Win twice: ",
                                                 u"Gaming mode press Win twice Start menu: ",
                                                 u"Gaming mode no Win key: "};
      const String toast = String(kCaptions[own - 1]) + StateWord(settings_.gamingmode == own);
      const bool hooksFirst = token != T::GamingWinOff;
      if (hooksFirst) ui_.StartConfiguredHooks();
      launcher_.ShowToast(toast);
      if (!hooksFirst) ui_.StartConfiguredHooks();
      launcher_.SetStatePanel();
      return;
    }
    case TSwitchWord::Other: return;
  }
}

// A config after the comma is stored before the command is looked at, so ",abc" sets "abc" and
// then toggles the mode. A command other than "on", "off" or "?" becomes the config itself and
// replaces one given after the comma.
void TSwitchTokens::Incognito(const String& argument) {
  const TSwitchWithConfig split = SplitSwitchConfig(argument);
  // Kept in memory only; the next settings write stores it.
  if (!split.config.empty()) settings_.incognitoconfig = split.config;
  const String& command = split.command;
  if (command == u"on" || command == u"off") {
    ui_.SetIncognitoMode(command == u"on", false);
  } else if (command == u"?") {
    launcher_.ShowToast(u"Incognito mode: " + StateWord(settings_.incognito) + u", config: " +
                        settings_.incognitoconfig);
  } else if (!command.empty()) {
    settings_.incognitoconfig = command;
    launcher_.ShowToast(u"Incognito config updated: " + settings_.incognitoconfig);
  } else {
    ui_.SetIncognitoMode(!settings_.incognito, true);
  }
}

// The split trims the command, so "on " works here, unlike in Pin; text after a comma is ignored.
void TSwitchTokens::ShowPinned(const String& argument) {
  const String command = SplitSwitchConfig(argument).command;
  if (command == u"?") {
    launcher_.ShowToast(u"Show pinned: " + OnOff(settings_.pinnedshow));
    return;
  }
  if (Switch(settings_.pinnedshow, ReadSwitchWord(command))) ui_.ShowPinnedToast();
}

// The remembered mode lives in the caller's state and outlasts this call. With center at 2, "off"
// remembers 2 and sets 0, and the next toggle brings 2 back. For an unknown word both conditions
// are false and only the answer is shown.
void TSwitchTokens::AutoCenter(TSwitchWord word, int& remembered) {
  const bool on = word == TSwitchWord::On || (word == TSwitchWord::Toggle && settings_.center == 0);
  const bool off = word == TSwitchWord::Off || (word == TSwitchWord::Toggle && settings_.center != 0);
  if (on) {
    settings_.center = remembered;
    launcher_.WriteSettings();
  } else if (off) {
    // Switching off twice must not forget the mode to come back to.
    if (settings_.center != 0) remembered = settings_.center;
    settings_.center = 0;
    launcher_.WriteSettings();
  }
  launcher_.ShowAnswer(u"Auto-center is " + StateWord(settings_.center != 0));
}

}  // namespace qx
