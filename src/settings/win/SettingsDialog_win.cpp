#include "settings/win/SettingsDialog_win.h"

#include "settings/win/CommandAssist_win.h"
#include "settings/win/SetupPages_win.h"
#include "settings/win/WizardButton_win.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/WinText.h"

namespace qx {

namespace {

constexpr int kKeywordsPage = 0;
constexpr int kSettingsPage = 1;
constexpr int kAboutPage = 2;
constexpr int kVisualPage = 3;

// What the skin page does for a skin request before the dialog shows.
enum class TVisualTask { None, ListWizard, OpenSkin, LoadSkin };
// What the importer page starts with.
enum class TImporterTask { None, StartMenu, Url, File, Export };

// The page a task opens on.
struct TOpeningPlan {
  int page = kKeywordsPage;
  int settingsPage = -1;         // an inner page to show, -1 keeps the remembered one
  TVisualTask visual = TVisualTask::None;
  TImporterTask importer = TImporterTask::None;
  bool show = true;  // false: the task is all, the dialog is not shown
};

// The words of a skin request that ask for the open dialog.
bool IsOpenSkinWord(StringView p) {
  for (const char16_t* word : {u"l", u"lo", u"load", u"o", u"op", u"open"})
    if (SameText(p, word)) return true;
  return false;
}

TOpeningPlan PlanFor(const TSettingsOpening& o) {
  TOpeningPlan plan;
  if (!o.task.empty()) {
    if (o.task == u"skin") {
      plan.page = kSettingsPage;
      plan.settingsPage = kVisualPage;
      const String p = Trim(o.param);
      if (p.empty()) return plan;
      plan.show = false;
      if (SameText(p, u"list") || SameText(p, u"li")) {
        plan.visual = TVisualTask::ListWizard;
      } else if (IsOpenSkinWord(p)) {
        plan.visual = TVisualTask::OpenSkin;
        plan.show = p == u"lo" || p == u"op";
      } else {
        plan.visual = TVisualTask::LoadSkin;
      }
    } else if (o.task == u"importurl") {
      plan.importer = TImporterTask::Url;
    }
    return plan;
  }
  switch (o.tag) {
    case 0: plan.page = kSettingsPage; break;
    case 2: plan.page = kAboutPage; break;
    case 3: plan.importer = TImporterTask::StartMenu; break;
    case 5: plan.importer = TImporterTask::Url; break;
    case 6: plan.importer = TImporterTask::File; break;
    case 7: plan.importer = TImporterTask::Export; break;
    default: break;
  }
  return plan;
}

}  // namespace

String AboutText(const String& version, bool scaled, bool bits32) {
  String first = u"Quorelix " + version + (scaled ? u" hdpi" : u"") + (bits32 ? u" 32-bit" : u" 64-bit");
  return first +
         u"\r\n\r\nA keyword launcher: type a keyword, a path, an address, a calculation or any text, and "
         u"Quorelix finds it among your keywords, history, pinned entries, indexed files, open windows and "
         u"clipboard history, and runs what you choose.\r\n\r\n(Build date: 18Oct2026)";
}

void OpenSettingsDialog(TSettingsOpening opening, SettingsDialogHost& host) {
  if (Settings.stayontop) host.LeaveTopmost();
  if (SetupForm) {
    // A minimized dialog comes back; a maximized or normal one stays as it is.
    HWND dialog = SetupForm->Handle();
    ::ShowWindow(dialog, ::IsIconic(dialog) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(dialog);
    // Only a keyword to add reaches the open dialog.
    if (opening.word && SetupForm->OnKeywordHandedOver) {
      SetupForm->Pages().SetActivePageIndex(kKeywordsPage);
      SetupForm->OnKeywordHandedOver(std::move(opening.word));
    }
    return;
  }
  const int32_t center = Settings.center;
  {
    // The dialog is gone (and no longer counts as open) before the main
    // window's steps run.
    TSetupForm form(host);
    if (!form.CreateDialogWindow(host.OwnerWindow(), Settings.darkmode)) {
      host.AfterSettingsDialog(false);
      return;
    }
    form.Restore(SetupGeometryMemory().Restore());
    WireSetupHandlers(form, host, host);
    if (TEdit* about = form.AboutMemo())
      about->SetText(AboutText(host.VersionText(), host.ScaledBuild(), QX_BITS == 32));
    if (auto* autoIndex = form.ControlAs<TComboBox>(u"AutoIndexComboBox")) {
      StringList items = autoIndex->Items();
      for (String& item : items) item = ReplaceAll(item, u"XX", IntToStr(Settings.indexidle));
      autoIndex->SetItems(items);
    }
    TSetupControls controls(form);
    SetSettings(Settings, controls, host);
    TIndexingPage indexing(form, controls, host, host);
    indexing.Open();
    TVisualPage visual(form, controls, host, host);
    visual.Wire();
    TNotesPage notes(form, controls, host, host);
    notes.Wire();
    WireWizardButton(form, controls, host);
    // The command fields' writing help: suggestions, colouring, plain paste. It
    // outlives the editor panel, whose loading colours the fields again.
    TCommandAssist assist(form.Handle(), Settings, KeywordList);
    for (const auto& [name, field] : {std::pair{u"CommandEdit", TCommandField::Command},
                                      std::pair{u"ParametersEdit", TCommandField::Parameters},
                                      std::pair{u"PathEdit", TCommandField::StartIn}})
      if (auto* edit = form.ControlAs<TRichEdit>(name)) assist.Attach(*edit, field);
    TKeywordEditorPanel keywordEditor(form, KeywordList, host, Settings);
    TKeywordPage keywords(form, KeywordList, host.KeywordHotkeys(), keywordEditor, Settings);
    keywordEditor.Attach(keywords.Editor(), [&form] { LayoutKeywordPage(form); });
    keywordEditor.SetPanelVisible(!Settings.hidekeywordpanel);
    keywords.Open();
    TImporterView importer(form, host, KeywordList);
    importer.Build();
    importer.OnKeywordsChanged = [&keywords] { keywords.RedrawAndSelectFirst(); };
    keywords.SetImporter(&importer);
    keywordEditor.SetImporter(&importer);
    form.OnKeywordHandedOver = [&keywordEditor](std::unique_ptr<TExeWord> word) {
      keywordEditor.TakeKeyword(std::move(word));
    };
    assist.OnInserted = [&keywordEditor] { keywordEditor.AutoApply(); };
    keywordEditor.OnFieldsLoaded = [&assist] { assist.HighlightAll(); };
    assist.HighlightAll();

    // Every button has its handler; one that had none would do nothing when
    // pressed, so it is shown disabled (the dialog's tests ask for none).
    for (const String& name : form.UnwiredButtons())
      if (TControl* button = form.Control(name)) button->SetEnabled(false);

    TOpeningPlan plan = PlanFor(opening);
    form.Pages().SetActivePageIndex(plan.page);
    const bool keywordHandedOver = opening.word != nullptr;
    // A keyword to add: the editor takes it, its name field has the focus.
    if (opening.word) {
      form.Pages().SetActivePageIndex(kKeywordsPage);
      keywordEditor.TakeKeyword(std::move(opening.word));
    }
    if (plan.settingsPage >= 0) form.SettingsPages().SetActivePageIndex(plan.settingsPage);
    // The importer's tasks asked for from outside: Cancel closes the dialog.
    importer.SetExternalCaller(plan.importer != TImporterTask::None);
    switch (plan.importer) {
      case TImporterTask::None: break;
      case TImporterTask::Export: importer.StartExport(); break;
      case TImporterTask::File: importer.StartImportFromFile(); break;
      case TImporterTask::Url:
        if (!Trim(opening.param).empty()) importer.ImportKeywordsWithUrl(opening.param);
        else if (!importer.StartImportFromUrl()) plan.show = false;
        break;
      case TImporterTask::StartMenu:
        // The page shows at once; the scan runs once the dialog is up.
        importer.StartStartMenuImport();
        form.OnShown = [&importer] { importer.StartMenuScan(); };
        break;
    }
    if (plan.page == kKeywordsPage && opening.task.empty() && (opening.tag == 1 || opening.tag == 4))
      keywords.Editor().GetCurrentWord(host.LauncherInputText(), CurrentItem.get(), false);
    // Whatever opened it, a dialog showing the keyword list without a keyword
    // to name starts with the focus in the list.
    if (!keywordHandedOver && form.Pages().ActivePageIndex() == kKeywordsPage)
      form.FocusOnShow(form.Control(u"KeyWordListView"));
    switch (plan.visual) {
      case TVisualTask::None: break;
      case TVisualTask::ListWizard: visual.ListWizard(); break;
      case TVisualTask::OpenSkin: visual.LoadSkin(u""); break;
      case TVisualTask::LoadSkin: visual.LoadSkin(opening.param); break;
    }
    // A task that was all there was to do leaves the dialog unshown.
    if (plan.show) {
      // The keyword page opens maximized when the user asked for that.
      if (auto* maxed = form.ControlAs<TCheckBox>(u"OpenEditorMaxedBox");
          maxed && maxed->Checked() && form.Pages().ActivePageIndex() == kKeywordsPage)
        form.MaximizeOnShow();
      const TSetupClosingState closed = form.ShowModal(host.OwnerWindow());
      form.OnKeywordHandedOver = nullptr;
      // The closing dialog sorts the keywords by name when the setting asks for it.
      if (Settings.autosorteditor) SortKeywordList(KeywordList, 0);
      GrabSettings(controls, Settings, host);
      SetupGeometryMemory().Remember(closed);
    }
  }
  host.AfterSettingsDialog(Settings.center != center);
}

}  // namespace qx
