// Recording stand-ins for the engine's ports and the tools system, so that the
// substitution and multi-command rules can be checked without a desktop.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/EnginePorts.h"
#include "engine/Substitute.h"
#include "support/SystemPorts.h"
#include "support/Text.h"

namespace qxtest {

using qx::String;

// One object plays every port and logs each action as readable text.
class RecordingPorts : public qx::ClipboardPort,
                       public qx::WindowPort,
                       public qx::LauncherPort,
                       public qx::SoundPort,
                       public qx::ExecutePort,
                       public qx::SchedulerPort {
 public:
  std::vector<std::string> log;

  // Clipboard and grabbing.
  String clipboardText;
  std::map<String, String> grabbed;  // by mode
  bool cxReplacesCommand = false;     // "cx" grab was a web address or a path
  std::vector<String> grabCommands;   // the command each grab was given
  std::function<void()> duringGrab;   // runs inside every grab

  // Pieces: outcome by line; lines not listed succeed.
  std::map<String, qx::PieceOutcome> outcomes;
  std::vector<qx::PieceRequest> pieces;
  std::function<void()> duringPiece;

  // Scheduled steps, run by Pump.
  std::vector<int> pauses;
  std::vector<std::pair<int, std::function<void()>>> pending;

  bool failColour = false;

  bool ceFileFolders = true;  // the setting the substitution reads at each "$ce$"

  qx::SubstitutePorts Substitute() {
    qx::SubstitutePorts p;
    p.clipboard = this;
    p.windows = this;
    p.launcher = this;
    p.sound = this;
    p.ceFileFolders = &ceFileFolders;
    return p;
  }

  String ClipboardToSingleLine() override {
    log.push_back("clipboard");
    return clipboardText;
  }
  String GrabTextFor(const String& command, const String& mode, bool allowFiles) override {
    log.push_back("grab:" + qx::ToUtf8(mode) + (allowFiles ? "+files" : ""));
    grabCommands.push_back(command);
    if (duringGrab) duringGrab();
    const String text = grabbed[mode];
    if (mode == u"cx" && !cxReplacesCommand) return qx::ReplaceAllText(command, u"$cx$", text);
    return text;
  }
  void CopyInActiveWindow() override { log.push_back("copy"); }
  void CutInActiveWindow() override { log.push_back("cut"); }
  void PasteInActiveWindow() override { log.push_back("paste"); }

  void MinimizeAllWindows() override { log.push_back("minimize"); }
  void UndoMinimizeAll() override { log.push_back("restore"); }
  void RememberForegroundWindow() override { log.push_back("remember-front"); }

  void ClearInput() override { log.push_back("clear-input"); }
  void AddToHistory(const String& typedLine, bool noadd) override {
    log.push_back("history:" + qx::ToUtf8(typedLine) + (noadd ? " (noadd)" : ""));
  }
  void Aftercommand(bool forcenosound) override { log.push_back(forcenosound ? "after(nosound)" : "after"); }
  void ShowFailure() override {
    failColour = true;
    log.push_back("fail-colour");
  }
  bool InputInFailColour() override { return failColour; }

  void PlaySoundFile(const String& path) override { log.push_back("sound:" + qx::ToUtf8(path)); }
  void PlayEventSound(qx::EventSound kind) override {
    log.push_back("event-sound:" + std::to_string(static_cast<int>(kind)));
  }

  qx::PieceOutcome ExecutePiece(const qx::PieceRequest& request) override {
    pieces.push_back(request);
    log.push_back("run:" + qx::ToUtf8(request.line));
    if (duringPiece) duringPiece();
    const auto it = outcomes.find(request.line);
    qx::PieceOutcome out;
    out.succeeded = true;
    if (it != outcomes.end()) out = it->second;
    // A failed child paints the input text in the fail colour, as the launch does.
    if (!out.succeeded) failColour = true;
    return out;
  }

  void RunAfter(int milliseconds, std::function<void()> step) override {
    pauses.push_back(milliseconds);
    pending.emplace_back(milliseconds, std::move(step));
  }
  // Runs scheduled steps (and the ones they schedule) in order.
  void Pump() {
    while (!pending.empty()) {
      auto step = std::move(pending.front().second);
      pending.erase(pending.begin());
      step();
    }
  }
};

// Environment variables and folders for the path routines, installed for the
// lifetime of the object.
class FakeToolsSystem : public qx::TToolsSystem {
 public:
  std::map<String, String> env;  // names in upper case
  std::set<String> folders;

  FakeToolsSystem() { qx::SetToolsSystem(this); }
  ~FakeToolsSystem() override { qx::SetToolsSystem(nullptr); }
  FakeToolsSystem(const FakeToolsSystem&) = delete;
  FakeToolsSystem& operator=(const FakeToolsSystem&) = delete;

  std::optional<String> ExpandEnvironment(const String& text) override {
    String out;
    size_t i = 0;
    while (i < text.size()) {
      const size_t a = text.find(u'%', i);
      const size_t b = a == String::npos ? a : text.find(u'%', a + 1);
      if (b == String::npos) break;
      const auto it = env.find(qx::UpperCase(text.substr(a + 1, b - a - 1)));
      out.append(text, i, a - i);
      if (it != env.end()) {
        out += it->second;
        i = b + 1;
      } else {
        out.append(text, a, b - a);
        i = b;
      }
    }
    out.append(text, i, String::npos);
    return out;
  }
  bool DirectoryExistsQuiet(const String& path) override { return folders.count(path) > 0; }
};

}  // namespace qxtest
