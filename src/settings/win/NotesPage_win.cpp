/*
 * Connects the controls of the settings dialog's notes page to the program's notes and supplies
 * the system dialogs they use. Colour, font and ClearType changes take one path: the choice is
 * stored in the dialog's controls, the controls are read into the settings, and the notes window
 * is redesigned from there. The position reset, the folder monitor and the notes file's location
 * go straight to the notes object instead. The handlers do nothing until Wire has run, and they
 * hold the page's address, so the page must outlive every click.
 */
#include "settings/win/NotesPage_win.h"

#include <commdlg.h>

#include "settings/win/VisualPage_win.h"
#include "store/Setup.h"
#include "ui/CheckBox.h"
#include "ui/MessageDlgCaptions.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

constexpr char16_t kTextColorButton[] = u"NotesTextColorButton";
constexpr char16_t kBackColorButton[] = u"NotesTextBackgroundColorButton";
// Names the font value kept by the dialog's controls, not the button that opens the picker.
constexpr char16_t kFontPicker[] = u"FontDialog2";
constexpr char16_t kDefaultLocationBox[] = u"NotesDefaultLocationCheckBox";
constexpr char16_t kLocationEdit[] = u"NotesLocationEdit";
constexpr int kNotesFontMaxSize = 20;

class TSystemNotesPageDialogs final : public NotesPageDialogs {
 public:
  std::optional<int32_t> PickColor(HWND owner, int32_t color) override {
    return SystemVisualDialogs().PickColor(owner, color);
  }
  std::optional<TDialogFont> PickFont(HWND owner, const TDialogFont& font, int maxSize) override {
    // The page sets only the upper limit; the lower one is fixed here, so the notes font can be
    // picked from 1 to 20.
    return SystemVisualDialogs().PickFont(owner, font, 1, maxSize);
  }
  std::optional<String> OpenNotesFile(HWND owner, const String& startFolder) override {
    // A file that does not exist yet is a new home for the notes.
    return ShowFileDialog({.owner = owner,
                           .filter = u"*.txt|*.txt|",
                           .folder = startFolder,
                           .flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST});
  }
  TNotesLocationChoice AskLocationChoice(HWND owner) override {
    // Cancel is the default: Enter pressed by mistake must not overwrite a file.
    const int answer = MessageDlgCaptions(owner, kChangeNotesCaption, kChangeNotesPrompt, TMsgDlgType::Confirmation,
                                          {u"Overwrite", u"Discard", u"Merge", u"Cancel"}, 3, 3);
    // The answer is the button's index in the caption list above, so the cases must keep its
    // order: 2 is Merge, while 3 and any unexpected value count as Cancel.
    switch (answer) {
      case 0: return TNotesLocationChoice::Overwrite;
      case 1: return TNotesLocationChoice::Discard;
      case 2: return TNotesLocationChoice::Merge;
      default: return TNotesLocationChoice::Cancel;
    }
  }
  void ShowMessage(HWND owner, const String& text) override {
    ::MessageBoxW(owner, W(text), W(String(kSetupFormCaption)), MB_OK | MB_ICONWARNING);
  }
};

}  // namespace

NotesPageDialogs& SystemNotesPageDialogs() {
  // Built on the first call and kept until the program ends, so a page may hold the reference for
  // its whole life.
  static TSystemNotesPageDialogs dialogs;
  return dialogs;
}

TNotesPage::TNotesPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge,
                       NotesPageHost& host, NotesPageDialogs& dialogs)
    : form_(form), controls_(controls), bridge_(bridge), host_(host), dialogs_(dialogs) {}

void TNotesPage::Wire() {
  // The name is both the label's and the key of its colour. A control missing from the form is
  // skipped.
  for (const char16_t* name : {kTextColorButton, kBackColorButton})
    if (auto* swatch = form_.ControlAs<TLabel>(name)) swatch->OnClick = [this, name] { PickColor(name); };
  if (auto* b = form_.ControlAs<TButton>(u"NotesFontButton"))
    b->OnClick = [this] {
      const auto font = dialogs_.PickFont(Owner(), controls_.Font(kFontPicker), kNotesFontMaxSize);
      if (!font) return;
      controls_.SetFont(kFontPicker, *font);
      PreviewDesign();
    };
  if (auto* box = form_.ControlAs<TCheckBox>(u"NotesClearTypeCheckBox")) box->OnClick = [this] { PreviewDesign(); };
  if (auto* b = form_.ControlAs<TButton>(u"Button20")) b->OnClick = [this] { host_.Notes().ResetWindowPosition(); };
  if (auto* box = form_.ControlAs<TCheckBox>(u"NotesMonitorCheckBox"))
    box->OnClick = [this, box] { host_.Notes().MonitorBoxClick(box->Checked()); };
  if (auto* box = form_.ControlAs<TCheckBox>(kDefaultLocationBox))
    box->OnClick = [this, box] {
      host_.Notes().DefaultLocationBoxClick(box->Checked());
      // Cleared whether the box was ticked or unticked.
      controls_.SetText(kLocationEdit, u"");
    };
  if (auto* b = form_.ControlAs<TButton>(u"NotesChangeButton")) b->OnClick = [this] { ChangeLocation(); };
}

void TNotesPage::PreviewDesign() {
  // Reads all the dialog's controls, not just this page's, so a new value must be in them before
  // this call.
  GrabSettings(controls_, Settings, bridge_);
  host_.Notes().UpdateNotesDesign();
}

void TNotesPage::PickColor(const char16_t* button) {
  const auto color = dialogs_.PickColor(Owner(), controls_.Color(button));
  if (!color) return;
  controls_.SetColor(button, *color);
  PreviewDesign();
}

void TNotesPage::ChangeLocation() {
  TNotes& notes = host_.Notes();
  const auto file = dialogs_.OpenNotesFile(Owner(), notes.ChangeDialogStartFolder());
  // A cancelled dialog or an empty path ends here, before the question is asked.
  if (!file || file->empty()) return;
  const TNotesLocationChoice choice = dialogs_.AskLocationChoice(Owner());
  if (choice == TNotesLocationChoice::Cancel) return;
  // On failure the box and the path field are left alone and go on showing the old location.
  if (!notes.ChangeLocation(*file, choice)) {
    dialogs_.ShowMessage(Owner(), u"The notes stay where they are: \"" + *file + u"\" could not be read or written.");
    return;
  }
  controls_.SetChecked(kDefaultLocationBox, false);
  controls_.SetText(kLocationEdit, *file);
}

}  // namespace qx
