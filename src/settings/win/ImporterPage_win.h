// The settings dialog's importer page: export, import from a file or an
// address, the Start-menu import and the removal of invalid keywords, shown
// on their own page while the dialog's other tabs are hidden.
#pragma once

#include <functional>
#include <memory>

#include "settings/KeywordExchange.h"
#include "settings/StartMenuImport.h"
#include "settings/win/SetupForm.h"
#include "store/Workers.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"

namespace qx {

// What the page needs from the program.
struct ImporterHost {
  virtual ~ImporterHost() = default;
  virtual HotkeyPort& KeywordHotkeys() = 0;
  virtual ImportSourcePort& ImportNet() = 0;
  // The keyword import from the "importurl" setting, as the program runs it;
  // the text it reports.
  virtual String RunConfiguredImport() = 0;
};

// The dialogs the page asks through; tests answer them from a script.
struct ImporterDialogs {
  virtual ~ImporterDialogs() = default;
  // A ".qkw" file to read or to write, starting in folder; empty when cancelled.
  virtual String OpenKeywordFile(HWND owner, const String& folder) = 0;
  virtual String SaveKeywordFile(HWND owner, const String& folder) = 0;
  // "Import keywords from url"; nullopt when cancelled.
  virtual std::optional<String> AskUrl(HWND owner) = 0;
  // The five-button question (Yes, No, Ignore, No to all, Yes to all).
  virtual TImportAnswer AskReplace(HWND owner, const String& question) = 0;
  virtual void Tell(HWND owner, const String& text) = 0;
  // The busy cursor while a scan runs (on), the arrow again (off).
  virtual void SetBusy(bool busy) = 0;
};
ImporterDialogs& SystemImporterDialogs();

// The Start-menu scan's system side; tests pass a fake tree.
StartMenuPort& SystemStartMenu();

class TImporterView {
 public:
  // list: the keywords the page exports, imports into and cleans.
  TImporterView(TSetupForm& form, ImporterHost& host, TKeywordList& list, ImporterDialogs& dialogs = SystemImporterDialogs(),
                StartMenuPort& startMenu = SystemStartMenu());
  ~TImporterView();

  // Creates the page's controls and wires "Test" beside the import address.
  void Build();

  // The start actions; each shows the page, the others tabs hidden.
  void StartExport();
  void StartExportSelected(const std::vector<TExeWord*>& selected);
  // The open dialog; false when it was cancelled.
  bool StartImportFromFile();
  void ImportKeywords(const String& fileName);
  // Prompts for the address first; false when the prompt was cancelled.
  bool StartImportFromUrl();
  void ImportKeywordsWithUrl(const String& url);
  // Shows the page, disabled; StartMenuScan fills it.
  void StartStartMenuImport();
  void StartMenuScan();
  // "No invalid keywords found." when there is nothing to remove.
  void FindDead();

  // An import or export asked for from outside the dialog: Cancel closes it.
  void SetExternalCaller(bool external) { external_ = external; }
  // Keywords were added, replaced or removed: the keyword list shows them.
  std::function<void()> OnKeywordsChanged;
  TImporterPage& Page() { return page_; }

  void Ok();
  void Cancel();

 private:
  class TPort;
  void Show();
  void Fill();
  void Layout();
  void ApplyLayout();
  void TakeChecks();
  void End(TImporterOutcome outcome);
  void DrawRow(HDC dc, const RECT& rect, int index, bool selected);
  HWND Owner() const { return form_.Handle(); }

  TSetupForm& form_;
  ImporterHost& host_;
  TKeywordList& keywords_;
  ImporterDialogs& dialogs_;
  StartMenuPort& startMenuPort_;
  TImporterPage page_;
  std::unique_ptr<TStartMenuImport> startMenu_;
  bool external_ = false;
  TLabel* title_ = nullptr;
  TLabel* context_ = nullptr;
  TButton* selectAll_ = nullptr;
  TButton* deselect_ = nullptr;
  TButton* invert_ = nullptr;
  TButton* hide_ = nullptr;
  TControl* separator_ = nullptr;
  TCheckListBox* list_ = nullptr;
  TLabel* descriptionLabel_ = nullptr;
  TEdit* description_ = nullptr;
  TCheckBox* noTags_ = nullptr;
  TCheckBox* noHotkeys_ = nullptr;
  TCheckBox* noIcons_ = nullptr;
  TLabel* note_ = nullptr;
  TLabel* legend_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
};

}  // namespace qx
