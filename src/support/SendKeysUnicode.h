// Keystroke scripts: text to type, with key names, code points and pauses in
// braces ("{TAB}", "{U+1F600}", "{PAUSE 500}", "{TIME 20}"), turned into key
// actions and played through a key output that the Windows layer provides.
#pragma once

#include <cstdint>
#include <vector>

#include "support/Text.h"

namespace qx {

enum class TKeyActionKind {
  VirtualKey,   // press and release a named key
  UnicodeChar,  // type one UTF-16 code unit
  Pause,        // sleep, whether or not the script waits between keys
  KeyDelay,     // the sleep after each key from here on
};

struct TKeyAction {
  TKeyActionKind Kind;
  uint32_t Value;  // virtual key, code unit or milliseconds
  bool operator==(const TKeyAction&) const = default;
};

constexpr uint32_t DefaultKeyDelay = 10;
// The longest pause or key delay a script waits: a longer one asked for would
// block the program for that long, so it is cut to this (a minute).
constexpr uint32_t MaxScriptPause = 60000;

// The virtual key of a script key name ("ENTER", "PgDn", ...), ignoring the
// case of A-Z; 0 for an unknown name.
uint16_t KeyNameToVK(StringView name);

// The script's actions in order. Never fails: what is not understood is
// typed as it stands.
std::vector<TKeyAction> ParseKeyScript(StringView script);

// Where the keys go: the system's input queue in the program, a recorder in
// tests.
struct IKeyOutput {
  virtual ~IKeyOutput() = default;
  virtual void SendVirtualKey(uint16_t vk) = 0;     // down, then up
  virtual void SendUnicodeChar(char16_t unit) = 0;  // down, then up
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// Plays scripts and single keys. With wait, every key is followed by the key
// delay, which each script starts at DefaultKeyDelay.
class TKeySender {
 public:
  explicit TKeySender(IKeyOutput& output) : FOutput(output) {}

  bool SendKeyString(StringView script, bool wait);  // always true
  void SendVirtualKey(uint16_t vk, bool wait);
  void SendUnicodeChar(char16_t unit, bool wait);

  uint32_t KeyDelay() const { return FKeyDelay; }

 private:
  IKeyOutput& FOutput;
  uint32_t FKeyDelay = DefaultKeyDelay;
};

}  // namespace qx
