// Keystroke scripts: any script parses; no pause or key delay is longer than
// the limit, and playing it sends only what was parsed.
#include "FuzzSupport.h"
#include "support/SendKeysUnicode.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// Takes the place of the real key output: keys are counted, and Sleep returns at once, so a script
// full of long pauses does not slow the run.
struct Recorder : IKeyOutput {
  size_t keys = 0;
  uint64_t slept = 0;
  void SendVirtualKey(uint16_t vk) override {
    Check(vk != 0, "no key 0 is sent");
    ++keys;
  }
  void SendUnicodeChar(char16_t) override { ++keys; }
  void Sleep(uint32_t ms) override {
    Check(ms <= MaxScriptPause, "no single sleep is longer than the limit");
    slept += ms;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String script = TextOf(data, size);
  const std::vector<TKeyAction> actions = ParseKeyScript(script);
  size_t keys = 0, pauses = 0;
  for (const TKeyAction& a : actions) {
    switch (a.Kind) {
      case TKeyActionKind::Pause:
      case TKeyActionKind::KeyDelay:
        Check(a.Value <= MaxScriptPause, "a pause is within the limit");
        ++pauses;
        break;
      case TKeyActionKind::UnicodeChar:
        Check(a.Value <= 0xFFFF, "a typed unit is one code unit");
        ++keys;
        break;
      // Every kind not named above must carry a virtual key from 1 to 0xFF.
      default:
        Check(a.Value != 0 && a.Value <= 0xFF, "a virtual key is a key");
        ++keys;
    }
  }
  // A script of 3 code units may make at most 32 actions, an empty one at most 8. This catches a
  // short text that unfolds into a huge list.
  Check(keys + pauses <= 8 * script.size() + 8, "a script makes no more actions than its text allows");

  Recorder out;
  TKeySender sender(out);
  // The sender gets the script text, not the parsed actions, so the equal counts below show that
  // playing agrees with ParseKeyScript. Pauses are left out of both counts.
  Check(sender.SendKeyString(script, false), "playing a script succeeds");
  CheckEqual(keys, out.keys, "playing sends the keys that were parsed");
  return 0;
}
