// The settings dialog: its window, the outer pages ("Keywords", "Settings",
// "About" and the importer page), the settings pages under "Settings", the
// palette it paints with, the Esc rule and the geometry it hands back when it
// closes. Its controls are found by name, so that the settings bridge can fill
// and read them through one table.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "settings/SettingsBridge.h"
#include "settings/SetupFrame.h"
#include "settings/SetupPalette.h"
#include "store/ExeWord.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Handle.h"
#include "ui/Label.h"
#include "ui/PageControl.h"

namespace qx {

// Colour buttons and font pickers hold a value of their own beside their window.
struct TSetupValues {
  std::map<String, int32_t, std::less<>> colors;
  std::map<String, TDialogFont, std::less<>> fonts;
};

// The pages of the maker's site the dialog's buttons open.
enum class TSetupLink {
  CheckVersion,
  WebSite,
  Documentation,
  SettingsHelp,
  ParamHelp,            // the documentation on commands and parameters
  BrowserCommandsHelp,  // the documentation on the internal browser's commands
  BrowserBuilding,      // the page on building for and connecting with the internal browser
  MoreSkins,            // the skins page
  SkinEditor,           // the online skin editor
};

// What the dialog asks of the running program.
struct SetupFormHost {
  virtual ~SetupFormHost() = default;
  virtual void OpenLink(TSetupLink link) = 0;
};

class TSetupForm final : public TForm {
 public:
  explicit TSetupForm(SetupFormHost& host);
  ~TSetupForm() override;

  // Creates the window, hidden, owned by owner, with the palette of darkmode.
  bool CreateDialogWindow(HWND owner, int32_t darkmode);
  // Places the dialog as the last closing left it (or centred at its own
  // size), fitted to the monitor's work area; a dialog closed maximized is
  // maximized when ShowModal shows it.
  void Restore(const TSetupRestore& restore);
  // ShowModal shows the dialog maximized.
  void MaximizeOnShow() { maximizeOnShow_ = true; }
  // Shows the dialog and runs its messages until it closes; the owner is
  // disabled meanwhile. Returns the state it closed in.
  TSetupClosingState ShowModal(HWND owner);
  void Close();
  // Runs once ShowModal has shown the dialog, inside its message loop.
  std::function<void()> OnShown;

  TPageControl& Pages() { return pages_; }                  // "Keywords", "Settings", "About", importer
  TPageControl& SettingsPages() { return settingsPages_; }  // "General" ... "Misc."
  // The read-only text of the "About" page; nullptr before the pages exist.
  TEdit* AboutMemo() const { return ControlAs<TEdit>(u"AboutMemo"); }
  TSetupValues& Values() { return values_; }

  // Applies a palette choice (0 or less: none) to every page and control.
  void SetDarkMode(int32_t index);
  // A palette chosen while the dialog is open: applied, and the settings
  // pages rebuilt on "General".
  void ChangePalette(int32_t index);
  const TDialogColors& Colors() const { return colors_; }
  int32_t DarkMode() const { return darkmode_; }

  // A control of the dialog by its name; nullptr when the dialog has none.
  TControl* Control(StringView name) const;
  template <class T>
  T* ControlAs(StringView name) const {
    return dynamic_cast<T*>(Control(name));
  }
  // The name a control window was kept under; empty for none.
  String NameOf(HWND control) const;
  // Shows text as the control's tool tip; an empty text removes it.
  void SetHint(TControl& control, const String& text);
  // Paints an edit on its own colour; none gives it the palette's again.
  void SetEditColor(TControl& edit, std::optional<uint32_t> color);
  // Writes a label's or an edit's text in its own colour; none: the usual one.
  void SetTextColor(TControl& control, std::optional<COLORREF> color);
  // The buttons that nothing has given a handler (by name).
  StringList UnwiredButtons() const;
  // The controls of the keyword editor panel, for the Esc rule.
  void SetKeywordPanelControls(std::vector<HWND> controls) { keywordPanel_ = std::move(controls); }
  // Selects a keyword in the keyword list and scrolls it into view (the
  // whole list shown again when a filter hides it); set while the keyword
  // page is open.
  std::function<void(TExeWord* word)> OnRevealKeyword;
  // A keyword handed to the open dialog from outside (a new keyword or a
  // dropped file); set while the keyword page can take one.
  std::function<void(std::unique_ptr<TExeWord> word)> OnKeywordHandedOver;
  // The keyword editor shows a selected keyword.
  bool KeywordEditorHasSelection() const;
  // The keyword list's client width at its last column layout (0 before the first).
  int& ListWidth() { return listWidth_; }
  // The control that has the focus when the dialog shows.
  void FocusOnShow(TControl* control) { focusOnShow_ = control; }
  // Takes a control created on one of the pages under its name.
  template <class T>
  T& Keep(const String& name, std::unique_ptr<T> control) {
    T& kept = *control;
    named_[name] = std::move(control);
    return kept;
  }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreatePages();
  void WireButtons();
  void Layout();
  bool PageMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  bool PaletteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  HBRUSH Brush(uint32_t color);
  TSetupFocus FocusKind() const;
  bool PreviewKey(const MSG& msg);
  void Hook(TTabSheet& page);
  // Puts the page header (banner and its buttons) on settings page index.
  void MovePageHeader(int index);

  SetupFormHost& host_;
  TPageControl pages_;
  TPageControl settingsPages_;
  TSetupValues values_;
  HWND tooltip_ = nullptr;
  std::map<String, std::unique_ptr<TControl>, std::less<>> named_;
  UniqueGdiObject font_;
  std::map<uint32_t, UniqueGdiObject> brushes_;
  TDialogColors colors_;
  int32_t darkmode_ = 0;
  bool closing_ = false;
  bool maximizeOnShow_ = false;
  // Where each page-header control sits on a page that is not scrolled.
  std::map<String, RECT> headerBoxes_;
  std::map<HWND, uint32_t> editColors_;
  std::map<HWND, COLORREF> textColors_;
  std::vector<HWND> keywordPanel_;
  TControl* focusOnShow_ = nullptr;
  int listWidth_ = 0;
};

// The dialog while it is open; nullptr otherwise.
extern TSetupForm* SetupForm;

}  // namespace qx
