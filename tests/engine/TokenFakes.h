// Recording stand-ins for the launcher window as the system, switch and answer
// token families see it, a family that declines every command, and a rig that
// runs commands through the real interpreter with one family plugged in.
#pragma once

#include <string>
#include <vector>

#include "engine/Interpreter.h"
#include "engine/TokenFamilyPorts.h"
#include "support/Text.h"

namespace qxtest {

// Every call becomes one readable line of the shared log.
struct RecordingLauncher : qx::TokenLauncherPort {
  explicit RecordingLauncher(std::vector<std::string>& l) : log(l) {}
  std::vector<std::string>& log;
  std::vector<std::string> answers;

  void ShowAnswer(const qx::String& text) override {
    answers.push_back(qx::ToUtf8(text));
    log.push_back("answer:" + qx::ToUtf8(text));
  }
  void ShowToast(const qx::String& text) override { log.push_back("toast:" + qx::ToUtf8(text)); }
  void SetStatePanel() override { log.push_back("state-panel"); }
  void WriteSettings() override { log.push_back("write"); }
  void ClearInput() override { log.push_back("clear-input"); }
  void ShowMessage(const qx::String& text) override { log.push_back("message:" + qx::ToUtf8(text)); }
  void UpdateBadges() override { log.push_back("badges"); }
};

struct RecordingInterpreterUi : qx::InterpreterUiPort {
  std::vector<std::string> errors;
  void HideDropDownList() override {}
  void ShowError(const qx::String& text) override { errors.push_back(qx::ToUtf8(text)); }
};

// Carries nothing out and answers "not handled": the family in every slot a
// test leaves to others.
struct DecliningFamily : qx::InternalTokenFamily {
  qx::TTokenResult Run(qx::TTokenCall&) override { return qx::TTokenResult::NotHandled(); }
};

// The ports with the declining family in every empty family slot.
inline qx::InterpreterPorts WithDecliningFamilies(qx::InterpreterPorts p) {
  static DecliningFamily declining;
  for (qx::InternalTokenFamily** slot :
       {&p.window, &p.system, &p.switches, &p.clipboard, &p.browser, &p.answers, &p.timing})
    if (!*slot) *slot = &declining;
  return p;
}

struct TokenOutcome {
  bool handled = false;
  bool noaddhistory = false;
  bool noaftercommand = false;
};

// The interpreter with the given family in the slot it belongs to; parameters'
// action tokens vanish without acting.
class InterpreterRig {
 public:
  enum class Slot { System, Switches, Answers, Browser };

  InterpreterRig(qx::InternalTokenFamily& family, Slot slot) : interpreter_(Ports(family, slot)) {}

  qx::TExeWord keyword;
  RecordingInterpreterUi ui;

  TokenOutcome Run(const qx::String& command, const qx::String& typed = u"") {
    TokenOutcome o;
    o.handled = interpreter_.CheckDoInternalCMD(command, typed, o.noaddhistory, o.noaftercommand, false,
                                                &keyword, false);
    return o;
  }
  qx::TInternalCommands& Interpreter() { return interpreter_; }

 private:
  qx::InterpreterPorts Ports(qx::InternalTokenFamily& family, Slot slot) {
    qx::InterpreterPorts p;
    p.ui = &ui;
    p.substitute = &noPorts_;
    switch (slot) {
      case Slot::System: p.system = &family; break;
      case Slot::Switches: p.switches = &family; break;
      case Slot::Answers: p.answers = &family; break;
      case Slot::Browser: p.browser = &family; break;
    }
    return WithDecliningFamilies(p);
  }

  qx::SubstitutePorts noPorts_;
  qx::TInternalCommands interpreter_;
};

}  // namespace qxtest
