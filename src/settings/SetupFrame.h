// The settings dialog's frame as plain rules: its fixed look, its pages, the
// geometry and page it remembers for the program's run, the Esc rule and the
// banner that follows the settings page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "support/Text.h"

namespace qx {

inline constexpr char16_t kSetupFormClass[] = u"TSetupForm";
inline constexpr char16_t kSetupFormCaption[] = u"Quorelix - Setup";
// The designed client area; it is also the smallest the dialog gets (with the
// frame of the system it runs on around it).
inline constexpr int kSetupClientWidth = 739;
inline constexpr int kSetupClientHeight = 652;
inline constexpr char16_t kSetupFontName[] = u"Segoe UI";
inline constexpr int kSetupFontHeight = -12;

struct TSetupPage {
  const char16_t* name;
  const char16_t* caption;  // "&&" shows as one ampersand
  bool tabShown = true;
};
// The outer page control, in tab order.
inline constexpr std::array<TSetupPage, 4> kSetupOuterPages{{
    {u"TabSheet1", u"Keywords"},
    {u"TabSheet2", u"Settings"},
    {u"TabSheet3", u"About"},
    {u"TabSheetImporter", u"Import/Export words", false},
}};
// The "Settings" tab's inner page control, in tab order.
inline constexpr std::array<TSetupPage, 9> kSetupSettingsPages{{
    {u"TabSheet5", u"General"},
    {u"TabSheet6", u"Input, typing && autocomplete"},
    {u"SettingsTabSheet", u"List"},
    {u"TabSheet8", u"Visual / skin"},
    {u"TabSheet10", u"Indexing && cache"},
    {u"TabSheet13", u"Browser"},
    {u"TabSheet12", u"Notes"},
    {u"TabSheet9", u"Sound"},
    {u"TabSheet11", u"Misc."},
}};
inline constexpr int kGeneralPageIndex = 0;

// --- Geometry and page kept for the program's run ----------------------------------
struct TSetupBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TSetupBounds&) const = default;
};

// The dialog as it closes.
struct TSetupClosingState {
  bool maximized = false;
  TSetupBounds bounds;
  int settingsPage = 0;  // active page of the inner page control
};

// How the next opening places the dialog.
struct TSetupRestore {
  bool remembered = false;              // false: first page at the form's own size and place
  bool maximized = false;               // remembered and closed maximized
  std::optional<TSetupBounds> bounds;   // remembered and not maximized
  int settingsPage = 0;                 // the inner page to show
  bool operator==(const TSetupRestore&) const = default;
};

// Not in the settings file: lives as long as the program.
class TSetupGeometryMemory {
 public:
  void Remember(const TSetupClosingState& state);
  TSetupRestore Restore() const;
  // -1 until the dialog has been closed once.
  int SettingsPage() const { return page_; }

 private:
  bool maximized_ = false;
  TSetupBounds bounds_;
  int page_ = -1;
};
// The program's one memory.
TSetupGeometryMemory& SetupGeometryMemory();

// The dialog placed on a work area (left, top, width and height of the
// monitor's part free of task bars): a size that fits is kept, a larger one
// shrinks to the work area, and the dialog is moved inside it.
TSetupBounds FitToWorkArea(const TSetupBounds& dialog, const TSetupBounds& work);

// --- Keys ---------------------------------------------------------------------------
// Where the focus is when a key reaches the dialog first (key preview).
enum class TSetupFocus {
  Elsewhere,
  HotkeyText,      // the main hotkey box
  OnKeywordPanel,  // a control placed directly on the keyword editor panel
};
// Esc closes the dialog except in the hotkey box and on the keyword editor
// panel, where the controls need it themselves.
bool SetupKeyCloses(char16_t key, TSetupFocus focus);

// --- Banner of the settings pages ----------------------------------------------------
// The caption the banner shows on inner page `page`, or none where it is not
// shown ("Misc."). The "Help", "Wizard" and "Defaults" buttons go to every page.
std::optional<String> SettingsPageBanner(int page);

}  // namespace qx
