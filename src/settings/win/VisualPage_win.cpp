/*
 * Connects the visual page's controls to the global Settings and has the host show the result on
 * the running launcher. Data moves both ways: Preview grabs the controls into Settings, and Refill
 * writes Settings back into the controls. The order matters, because a grab made before the page
 * has caught up with new settings would overwrite them. While the program itself fills the page,
 * refilling_ keeps the skin name's change handler quiet. Loading, saving and the list wizard get
 * their answers through VisualDialogs, and leave early when the user cancels.
 */
#include "settings/win/VisualPage_win.h"

#include "settings/win/SetupPages_win.h"

#include <commdlg.h>

#include "skin/Skin.h"
#include "skin/SkinPackage.h"
#include "skin/win/Skin_win.h"
#include "settings/win/VisualSaveForm.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "support/Messages.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Dpi.h"
#include "ui/InputBox.h"
#include "ui/Label.h"
#include "ui/TrackBar.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

// Controls are found by these names, so they must match the names the form holds. Wire skips a
// name it does not find.
constexpr char16_t kTypeBox[] = u"SkintypeComboBox";
constexpr char16_t kSkinNameEdit[] = u"SkinNameEdit";
constexpr char16_t kInputFont[] = u"FontDialog1";
constexpr char16_t kMaxVisibleEdit[] = u"MaxVisibleDropDownEdit";
constexpr char16_t kTitleBox[] = u"ShowListTitleBox";
constexpr char16_t kBoldBox[] = u"ShowListBoldBox";
constexpr const char16_t* kColorButtons[] = {
    u"TextColorButton",  u"TextBackgrButton", u"WindowColorButton", u"InputBorderColorButton", u"ComboButtonButton",
    u"ComboArrowButton", u"ComboFillButton",  u"TitleColorButton",  u"ListTitleColorButton",
};

// Lets the skin resolver download through the page's host. It keeps only a reference, so it must
// not outlive the host.
struct THostDownloader final : ISkinDownloader {
  explicit THostDownloader(VisualPageHost& host) : host_(host) {}
  bool Download(const String& url, const String& file) override { return host_.DownloadFile(url, file); }
  VisualPageHost& host_;
};

// The system's pickers, the skin-save dialog and message boxes.
class TSystemVisualDialogs final : public VisualDialogs {
 public:
  std::optional<int32_t> PickColor(HWND owner, int32_t color) override {
    // Static, because the dialog writes the user's custom colours into this array and they should
    // still be there at the next opening.
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    // The dialog needs a plain RGB value to start from, and takes it from here only because
    // CC_RGBINIT is set.
    cc.rgbResult = static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(color)));
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!::ChooseColorW(&cc)) return std::nullopt;
    return static_cast<int32_t>(cc.rgbResult);
  }
  std::optional<TDialogFont> PickFont(HWND owner, const TDialogFont& font, int minSize, int maxSize) override {
    return PickDialogFont(owner, font, minSize, maxSize);
  }
  std::optional<String> OpenSkinFile(HWND owner, const String& folder) override {
    return FileDialog(owner, folder, false);
  }
  std::optional<String> SaveSkinFile(HWND owner, const String& folder) override {
    return FileDialog(owner, folder, true);
  }
  std::optional<TVisualSaveGroups> ChooseSaveGroups(HWND owner) override {
    TVisualSaveForm form;
    return form.Execute(owner);
  }
  void ShowMessage(HWND owner, const String& text) override {
    ::MessageBoxW(owner, W(text), W(String(kApplicationTitle)), MB_OK);
  }
  int Ask(HWND owner, const String& caption, const String& text, TMsgDlgType type, const StringList& buttons,
          int defaultButton, int cancelButton) override {
    return MessageDlgCaptions(owner, caption, text, type, buttons, defaultButton, cancelButton);
  }
  std::optional<String> Prompt(HWND owner, const String& caption, const String& prompt,
                               const String& value) override {
    return InputBox(owner, caption, prompt, value);
  }

 private:
  // The working folder is left alone (OFN_NOCHANGEDIR), as the program expects it.
  static std::optional<String> FileDialog(HWND owner, const String& folder, bool save) {
    // Opening accepts packages as well as skins and requires an existing file. Saving offers only
    // skins and asks before replacing one.
    return ShowFileDialog(
        {.owner = owner,
         .save = save,
         .filter = save ? u"Skin files (*.skn)|*.skn|" : u"Skin files (*.skn/*.zip)|*.skn;*.zip|",
         .folder = folder,
         .defaultExt = u"skn",
         .flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST)});
  }
};

}  // namespace

VisualDialogs& SystemVisualDialogs() {
  // Built at the first call and kept until the program ends, so pages may hold the reference.
  static TSystemVisualDialogs dialogs;
  return dialogs;
}

// Only references are kept, so all five objects must outlive the page. No handler is set before
// Wire runs.
TVisualPage::TVisualPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge,
                         VisualPageHost& host, VisualDialogs& dialogs)
    : form_(form), controls_(controls), bridge_(bridge), host_(host), dialogs_(dialogs) {}

// The handlers capture this, so the page must stay alive as long as its controls can fire them.
void TVisualPage::Wire() {
  if (auto* box = form_.ControlAs<TComboBox>(kTypeBox)) box->OnChange = [this] { SkinTypeSelect(); };
  if (auto* edit = form_.ControlAs<TEdit>(kSkinNameEdit)) edit->OnChange = [this] { SkinNameChanged(); };
  if (auto* b = form_.ControlAs<TButton>(u"Button8")) b->OnClick = [this] { LoadSkin(u""); };
  if (auto* b = form_.ControlAs<TButton>(u"Button1")) b->OnClick = [this] { SaveSkin(); };
  if (auto* b = form_.ControlAs<TButton>(u"ListButton")) b->OnClick = [this] { ListWizard(); };
  if (auto* l = form_.ControlAs<TLabel>(u"Label55")) l->OnClick = [this] { ListWizard(); };
  if (auto* bar = form_.ControlAs<TTrackBar>(u"TransActive"))
    bar->OnChange = [this, bar] {
      // Only the transparency is stored and applied; the other controls are not grabbed.
      Settings.transactive = bar->Position();
      host_.SetBlend(true);
    };
  if (auto* bar = form_.ControlAs<TTrackBar>(u"TransInactive"))
    bar->OnChange = [this, bar] {
      Settings.transinactive = bar->Position();
      host_.SetBlend(false);
    };
  // The lambda copies the name pointer, which points at a string literal and so stays valid after
  // the loop.
  for (const char16_t* name : kColorButtons) {
    if (auto* swatch = form_.ControlAs<TLabel>(name))
      swatch->OnClick = [this, name] {
        const auto color = dialogs_.PickColor(Owner(), controls_.Color(name));
        if (!color) return;
        controls_.SetColor(name, *color);
        Preview();
      };
  }
  if (auto* b = form_.ControlAs<TButton>(u"FontButton"))
    b->OnClick = [this] {
      if (const auto font = dialogs_.PickFont(Owner(), controls_.Font(kInputFont), 6, 20))
        controls_.SetFont(kInputFont, *font);
      Preview();  // whatever the answer
    };
  for (const char16_t* name : {u"ShowIconForInputBox", u"DontShowDropDownBox"})
    if (auto* box = form_.ControlAs<TCheckBox>(name)) box->OnClick = [this] { Preview(); };
  if (auto* box = form_.ControlAs<TCheckBox>(u"ListFixedSizeBox"))
    box->OnClick = [box] { Settings.listfixedsize = !box->Checked(); };
  // Gives the first choice in the type box an earlier index to fall back on.
  SkinTypeEnter();
}

// The grab comes first because PreviewDesign applies the design from the settings and does not
// read the controls.
void TVisualPage::Preview() {
  GrabSettings(controls_, Settings, bridge_);
  host_.PreviewDesign();
}

void TVisualPage::Refill() {
  // Filling the page can fire the skin name's change handler, which would otherwise take the new
  // text for a user's edit and start another refill.
  refilling_ = true;
  SetSettings(Settings, controls_, bridge_);
  refilling_ = false;
  // The type box may show another entry now, so the remembered index is taken again.
  SkinTypeEnter();
}

// --- Display type and skin name ---------------------------------------------------------------

void TVisualPage::SkinTypeEnter() { rememberedType_ = controls_.ItemIndex(kTypeBox); }

// The rules get the new index and the remembered one, and may answer with a different index. If 2
// was chosen and the answer is 1, the box is set back to 1 and 1 is remembered.
void TVisualPage::SkinTypeSelect() {
  const int chosen = controls_.ItemIndex(kTypeBox);
  const TSkinTypeChoice choice = ChooseSkinType(chosen, rememberedType_, host_.ScaledBuild());
  if (!choice.message.empty()) dialogs_.ShowMessage(Owner(), choice.message);
  if (choice.index != chosen) controls_.SetItemIndex(kTypeBox, choice.index);
  if (choice.clearSkin) {
    // The setting and the field are emptied together, so the grab inside Preview cannot bring the
    // old name back.
    Settings.skinname.clear();
    refilling_ = true;
    controls_.SetText(kSkinNameEdit, u"");
    refilling_ = false;
    Preview();
    UpdateSkinNameHint();
  }
  // The box keeps the focus; what it shows now is what a next choice leaves.
  rememberedType_ = choice.index;
}

void TVisualPage::SkinNameChanged() {
  if (refilling_) return;
  // The field is also set by the program; only emptying a skin name counts.
  if (controls_.Text(kSkinNameEdit).empty() && !Settings.skinname.empty()) {
    // The host is called without a grab, and the page is then filled from Settings. The name is
    // empty from here on, so the next change event does not repeat this.
    Settings.skinname.clear();
    host_.PreviewDesign();
    Refill();
  }
  UpdateSkinNameHint();
}

void TVisualPage::UpdateSkinNameHint() { controls_.SetHint(kSkinNameEdit, SkinNameHint(Settings.skinname)); }

// --- Loading ------------------------------------------------------------------------------------

void TVisualPage::LoadSkin(const String& param) {
  // Taken from the skin in use now, before loading can change the name.
  const String dialogFolder = SkinDialogFolder(Settings.skinname, ExeFolder);
  // A topmost launcher could cover the dialogs and messages that follow.
  if (Settings.stayontop) host_.LeaveTopmost();
  const String downloadFolder = GetAppDataFolder() + u"skins\\";
  const String p = Trim(param);
  String file;
  if (!p.empty()) {
    THostDownloader downloader(host_);
    file = ResolveSkinRequest(p, dialogFolder, ExeFolder, downloadFolder, downloader);
    // A download that brought nothing is reported as the file it should have been.
    if (file.empty()) file = IsWebAddress(p) && !SkinFileNameFromUrl(p).empty() ? downloadFolder + SkinFileNameFromUrl(p) : p;
  } else {
    const auto chosen = dialogs_.OpenSkinFile(Owner(), dialogFolder);
    // Nothing has been changed yet, so cancelling needs no refill.
    if (!chosen) return;
    file = *chosen;
  }
  // An error is shown but does not end the load; whether a skin is applied depends on skinFile
  // below.
  const TSkinZipResult prepared = PrepareSkinFile(file, downloadFolder);
  if (!prepared.error.empty()) dialogs_.ShowMessage(Owner(), prepared.error);
  // This tests the requested file, not the prepared skin. If it is absent, the settings and the
  // page stay as they are.
  if (FileExists(file)) {
    // A package or skin that came to nothing still previews what the page holds.
    GrabSettings(controls_, Settings, bridge_);
    if (prepared.skinFile.empty()) host_.PreviewDesign();
    else host_.ApplyNewSkin(prepared.skinFile);
    // Brings the new skin's values onto the page. Without it the next Preview would grab the old
    // control values over them.
    Refill();
  }
  UpdateSkinNameHint();
  // Settings is read afresh, as the skin just applied may have changed the value.
  if (Settings.stayontop) host_.LeaveTopmost();
}

// --- Saving ---------------------------------------------------------------------------------------

void TVisualPage::SaveSkin() {
  // Both questions are asked before any file is touched, so either can be cancelled without trace.
  const auto groups = dialogs_.ChooseSaveGroups(Owner());
  if (!groups) return;
  const auto file = dialogs_.SaveSkinFile(Owner(), ExeFolder + u"skins\\");
  if (!file) return;
  TMemIniFile ini(*file);
  // Drops what an existing file held, so groups left out of this save do not survive from the old
  // contents.
  ini.Clear();
  // Stays empty when no skin is in use. If the target is the current skin itself, its old contents
  // are still on disk until UpdateFile.
  const String current = Settings.skinname.empty() ? String() : LocateSkinFile(Settings.skinname, ExeFolder);
  WriteVisualSkin(ini, Settings, host_.ListTextColor(), *groups, current);
  if (!ini.UpdateFile()) dialogs_.ShowMessage(Owner(), u"Could not save the skin file (" + *file + u").");
}

// --- List appearance wizard -------------------------------------------------------------------------

void TVisualPage::ListWizard() {
  // s is a live view of Settings, while saved holds copies. Later reads through s therefore see
  // what the wizard has just written.
  const TSettings& s = Settings;
  const struct TListAppearance {
    int32_t rowHeight, rowMode, fontSize, maxVisible;
    String fontName, maxVisibleText;
    bool titles, bold;
  } saved{s.listrowheight, s.listrowmode,  s.listfontsize,         s.maxvisible, s.listfontname,
          controls_.Text(kMaxVisibleEdit), controls_.Checked(kTitleBox), controls_.Checked(kBoldBox)};
  // Covers the settings and controls the wizard changes along the way. No preview is needed,
  // because the host is not called until the last step.
  const auto restoreListAppearance = [&] {
    Settings.listrowheight = saved.rowHeight;
    Settings.listrowmode = saved.rowMode;
    Settings.listfontsize = saved.fontSize;
    Settings.maxvisible = saved.maxVisible;
    Settings.listfontname = saved.fontName;
    controls_.SetText(kMaxVisibleEdit, saved.maxVisibleText);
    controls_.SetChecked(kTitleBox, saved.titles);
    controls_.SetChecked(kBoldBox, saved.bold);
  };

  const int answer = dialogs_.Ask(
      Owner(), u"List appearance wizard - Layout",
      u"Select how names and titles are displayed in the list:\r\n\r\n Double - display on two lines (default).\r\n"
      u" Single - display on one line.\r\n Name - Only display the name.",
      TMsgDlgType::Confirmation, {u" Double ", u" Single ", u" Name ", u" Cancel "}, 0, 3);
  // Cancel is button 3. Nothing has changed yet, so there is nothing to restore, and the check
  // also keeps the cast below within 0 to 2.
  if (answer < 0 || answer > 2) return;
  // The button order must follow the order of TListLayout.
  const TListLayout layout = static_cast<TListLayout>(answer);
  // The two-line layout starts from fixed values, a height of 33 and 12 rows. The other layouts
  // start from the current ones.
  if (layout == TListLayout::Double) {
    controls_.SetText(kMaxVisibleEdit, u"12");
    Settings.listrowheight = 33;
    Settings.maxvisible = 12;
  }
  Settings.listrowmode = 0;
  controls_.SetChecked(kTitleBox, layout != TListLayout::Name);

  // Button 0 is Continue. From here on, leaving early has to undo the changes made above.
  if (dialogs_.Ask(Owner(), u"List appearance wizard - Font",
                   u"In the next dialog, you can adjust the list's font and font size (recommended from 8 to 20).",
                   TMsgDlgType::Information, {u" Continue ", u" Cancel "}, 0, 1) != 0) {
    restoreListAppearance();
    return;
  }
  // An empty list font name means the list uses the general font, so the picker opens with that
  // one.
  const TDialogFont start{s.listfontname.empty() ? s.fontname : s.listfontname, s.listfontsize, s.listbolditems, 0};
  const auto font = dialogs_.PickFont(Owner(), start, 6, 30);
  if (!font) {
    restoreListAppearance();
    return;
  }
  Settings.listfontname = font->name;
  Settings.listfontsize = font->size;
  // The bold choice lives only in the check box until the final grab, so the measuring below reads
  // the box and not s.listbolditems.
  controls_.SetChecked(kBoldBox, font->bold);

  const String measuredName = s.listfontname.empty() ? s.fontname : s.listfontname;
  const UniqueGdiObject measured =
      CreateSettingsFont(measuredName, s.listfontsize, controls_.Checked(kBoldBox), 0, false);
  // The font is measured in screen pixels and converted back to unscaled units for the row
  // calculation. At 150 percent scaling, a height of 30 counts as 20.
  const int height = UnscaleDpi(GetFontPixelHeight(static_cast<HFONT>(measured.get())));
  // The third argument is the current state, already changed above: for Double that is height 33,
  // mode 0 and 12 rows.
  const TListRows rows = ListWizardRows(layout, height, {s.listrowheight, s.listrowmode, s.maxvisible});
  Settings.listrowheight = rows.rowHeight;
  Settings.listrowmode = rows.rowMode;
  Settings.maxvisible = rows.maxVisible;

  const String suggested = IntToStr(rows.maxVisible);
  controls_.SetText(kMaxVisibleEdit, suggested);
  const auto typed = dialogs_.Prompt(
      Owner(), u"List appearance wizard - Rows",
      u"Number of list rows (currently " + saved.maxVisibleText + u", suggested " + suggested + u"): ", suggested);
  if (!typed) {
    restoreListAppearance();
    return;
  }
  // Only the number at the start of the answer counts, so "15 rows" gives 15. Writing it back
  // shows the user what was understood and lets the grab read the same number.
  Settings.maxvisible = LeadingNumber(*typed);
  controls_.SetText(kMaxVisibleEdit, IntToStr(Settings.maxvisible));
  // Brings the title and bold ticks into Settings before the design is applied from them.
  GrabSettings(controls_, Settings, bridge_);
  host_.ClearList();
  host_.PreviewDesign();
}

}  // namespace qx
