// Recording stand-ins for the clipboard, the typing output and the desktop,
// shared by the text macro, grabbing and clipboard command tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/TextMacros.h"
#include "engine/TextRules.h"
#include "support/Text.h"

namespace qxtest {

using qx::String;

struct FakeTextClipboard : qx::ClipboardTextPort {
  std::optional<String> text;
  // The clipboard shows what was written only after this many reads.
  int lagReads = 0;
  std::optional<String> pending;
  std::vector<String> writes;

  bool HasText() override { return text.has_value(); }
  std::optional<String> ReadText() override {
    if (pending && lagReads-- <= 0) {
      text = pending;
      pending.reset();
    }
    return text;
  }
  bool WriteText(const String& t) override {
    writes.push_back(t);
    if (lagReads > 0)
      pending = t;
    else
      text = t;
    return true;
  }
};

struct FakeMacroSystem : qx::TextMacroSystemPort {
  std::vector<String> typed;
  std::vector<std::pair<String, bool>> pasted;
  String TimeText() override { return u"12:34"; }
  String LocalIPs() override { return u"10.0.0.7"; }
  void TypeKeyScript(const String& script) override { typed.push_back(script); }
  void PasteText(const String& text, bool pressEnter) override { pasted.emplace_back(text, pressEnter); }
};

// A desktop with a clock that only moves when the program sleeps.
struct FakeGrabSystem : qx::GrabSystemPort {
  std::vector<std::string> log;
  bool programActive = false;
  bool mainFormActive = false;
  int foreignAfterChecks = 0;  // the foreign window comes to the front after this many checks
  bool hasFiles = false;
  String firstFile = u"c:\\files\\a.txt";
  String inputSelection;
  qx::TDateTime now = 45000.0;
  std::function<void(int pump)> onPump;  // the clipboard viewer's work
  int pumps = 0;

  bool ProgramActive() override { return programActive; }
  bool MainFormActive() override { return mainFormActive; }
  bool ForeignWindowInFront() override { return foreignAfterChecks-- <= 0; }
  void PressCtrlKey(char16_t letter) override { log.push_back(std::string("ctrl+") + char(letter)); }
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  void Sleep(int ms) override {
    log.push_back("sleep " + std::to_string(ms));
    now += ms / 86400000.0;
  }
  qx::TDateTime Now() override { return now; }
  bool ClipboardHasFiles() override { return hasFiles; }
  String ClipboardFirstFile() override { return hasFiles ? firstFile : String(); }
  void EmptyClipboard() override { log.push_back("empty-clipboard"); }
  String CopyInputSelection() override {
    log.push_back("copy-input");
    return inputSelection;
  }
  void CutInputSelection() override { log.push_back("cut-input"); }
  void PasteIntoInput() override { log.push_back("paste-input"); }
  void ShowWithText(const String& text) override { log.push_back("show:" + qx::ToUtf8(text)); }
  void CaretToInputStart() override { log.push_back("caret-start"); }
};

}  // namespace qxtest
