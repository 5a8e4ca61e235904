// Internal commands that change one setting from a keyword without the
// settings dialog: switches (on, off, empty toggles, "?" reports), the
// Windows-key gaming modes, incognito mode, auto-centring, the default browser,
// file manager and open-text keyword, and the picture pinned over the list.
#pragma once

#include <optional>

#include "engine/Interpreter.h"
#include "engine/TokenFamilyPorts.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// The parts of the launcher a switch sets going after a change.
struct SwitchPort {
  virtual ~SwitchPort() = default;
  // Brings the launcher up when the program is not the active application.
  virtual void ShowIfInactive() = 0;
  // The window design again: no new skin, not at start-up, stay-on-top allowed.
  virtual void ApplyDesign() = 0;
  // The keyboard hooks again, for the current gaming mode.
  virtual void StartConfiguredHooks() = 0;
  virtual void SetIncognitoMode(bool on, bool toast) = 0;
  // Writes the settings file, toasts "Show pinned: " + on/off, clears the input.
  virtual void ShowPinnedToast() = 0;
  virtual bool CommandWindowExists() = 0;
  // Shows ("pin" on) or hides the picture; with boundsCheck the file is loaded
  // anew and previousFile is what was shown before.
  virtual void SetPinImage(bool boundsCheck, const String& previousFile) = 0;
  // The command window's picture dialog; nullopt when cancelled.
  virtual std::optional<String> ChoosePinFile() = 0;
};

inline constexpr char16_t kPinImageFilter[] =
    u"Image Files (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    u"PNG Files (*.png)|*.png|All Files (*.*)|*.*";

// How a switch word reads: "on", "off", empty (toggle) or anything else.
enum class TSwitchWord { On, Off, Toggle, Other };
TSwitchWord ReadSwitchWord(StringView argument);

// The incognito and pinned-rows argument: the trimmed text before the first
// "," and at most 50 characters after it.
struct TSwitchWithConfig {
  String command;
  String config;
};
TSwitchWithConfig SplitSwitchConfig(StringView argument);

class TSwitchTokens : public InternalTokenFamily {
 public:
  TSwitchTokens(TSettings& settings, SwitchPort& ui, TokenLauncherPort& launcher)
      : settings_(settings), ui_(ui), launcher_(launcher) {}
  TTokenResult Run(TTokenCall& call) override;

 private:
  void Pin(const String& argument);
  void TextSetter(TTokenCall& call);
  void WindowSwitch(TInternalToken token, TSwitchWord word);
  void GamingMode(TInternalToken token, TSwitchWord word);
  void Incognito(const String& argument);
  void ShowPinned(const String& argument);
  void AutoCenter(TSwitchWord word, int& remembered);

  TSettings& settings_;
  SwitchPort& ui_;
  TokenLauncherPort& launcher_;
};

}  // namespace qx
