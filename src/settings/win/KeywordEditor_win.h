// The keyword editor panel below the keyword list: the selected keyword's
// fields, its hotkey, icon and permission, the Apply and Test buttons, and the
// drop targets of the list and the panel. The rules on plain data are in
// settings/KeywordEditor.h; what the panel needs of the running program is
// KeywordEditorHost.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "matching/PinnedRows.h"
#include "settings/KeywordEditor.h"
#include "settings/KeywordRows.h"
#include "settings/win/SetupForm.h"
#include "support/win/ExplorerDrop.h"
#include "ui/Handle.h"

namespace qx {

class TImporterView;
class TListView;

struct KeywordEditorHost {
  virtual ~KeywordEditorHost() = default;
  // The Test button: runs word as the forced keyword, without history.
  virtual void RunKeywordTest(const TExeWord& word, bool elevated) = 0;
  // The keyword hotkeys: false when the system refused the key.
  virtual bool AddOrUpdateKeywordHotkey(int key, int modifiers, TExeWord& word) = 0;
  virtual void RemoveKeywordHotkey(TExeWord& word) = 0;
  // The launcher's icon for a keyword name; empty when it finds none.
  virtual UniqueIcon KeywordIcon(const String& name) = 0;
  // The path of the indexed item of that name; empty for none.
  virtual String IndexedItemPath(const String& name) = 0;
  // A dropped shortcut read as the launcher reads one; nullopt when unreadable.
  virtual std::optional<DropPort::TShortcut> ReadShortcut(const String& path) = 0;
  // Apply writes the settings file at once.
  virtual void WriteSettingsNow() = 0;
  virtual void Inform(const String& text) = 0;
  // One line of text; nullopt on Cancel.
  virtual std::optional<String> AskText(const String& caption, const String& prompt, const String& value) = 0;
};

// Creates the panel's controls on the keyword page, named as the dialog knows
// them, hidden and disabled.
void CreateKeywordEditorControls(TSetupForm& form, HWND page);
// The panel's height at the current scale.
int KeywordEditorHeight();
// Places the panel's controls in the box given (page client coordinates).
void LayoutKeywordEditor(TSetupForm& form, int x, int y, int w, int h);

class TKeywordEditorPanel final : public KeywordEditorPort, private DropPort {
 public:
  TKeywordEditorPanel(TSetupForm& form, TKeywordList& list, KeywordEditorHost& host, const TSettings& settings);
  ~TKeywordEditorPanel() override;
  TKeywordEditorPanel(const TKeywordEditorPanel&) = delete;
  TKeywordEditorPanel& operator=(const TKeywordEditorPanel&) = delete;

  // Wires the controls to the list page's editor (the page is made with this
  // panel as its editor) and makes the list and the drag panel drop targets;
  // relayout lays the page out again when the panel shows or hides.
  void Attach(TKeywordListEditor& listEditor, std::function<void()> relayout);
  void SetImporter(TImporterView* importer) { importer_ = importer; }
  // Shows or hides the whole panel; the list takes the room.
  void SetPanelVisible(bool visible);
  bool PanelVisible() const;

  // --- KeywordEditorPort
  void ShowKeyword(TExeWord* word) override;
  void EditKeyword(TExeWord* word) override;
  void ShowDisabledState() override;

  // A keyword handed over from outside: added to the list, selected, and the
  // name field focused.
  void TakeKeyword(std::unique_ptr<TExeWord> word);

  TExeWord* EditedKeyword() const { return edited_; }
  // Stores the fields into the keyword when "Auto apply" is checked; the
  // writing assistance calls it after inserting a suggestion.
  void AutoApply();
  // Stores the fields and refreshes the selected row.
  void GetCurItem();
  void ApplyButtonClick();
  void TestButtonClick();
  void KeywordCheck();
  void ClosePanelButtonClick();
  // A file dropped on the list (sender 2) or on the drag panel (sender 1).
  void DropOnList(const String& path);
  void DropOnPanel(const String& path);

  int curHotkey = -1;
  int curHotkeyModifier = -1;
  // After the fields were filled from a keyword (or emptied): the command
  // fields' colouring runs again.
  std::function<void()> OnFieldsLoaded;

 private:
  // --- DropPort, for files dropped on the list and the panel
  std::optional<TShortcut> ReadShortcut(const String& path) override;
  void ImportKeywordFile(const String& path) override;
  void RestoreStartFolder() override;
  String EditorKeywordsField() override;
  void FillEditorFields(const TExeWord& word, bool withKeywords) override;
  void AddKeywordToDialog(const TExeWord& word) override;

  // The edited keyword is still in the list; forgets it when it is not.
  bool EditedInList();
  void SelectItem(int row, bool selected);
  void LoadKeyword(TExeWord* word);
  void ResetFields();
  TKeywordFields ReadFields() const;
  void WriteFields(const TKeywordFields& fields);
  void SetPanelEnabled(bool enabled);
  void HideEditorPanelIfIdle(unsigned generation);
  void HotkeyKeyDown(WPARAM key);
  void ClearHotkey();
  void UpdateKeywordIcon();
  void ChangeIcon();
  void EditIconPath();
  void IconFromIndexedItem();
  void ResetIcon();
  void ShowIconMenu();
  void FindFile();
  void WireControls();
  void UnwireControls();
  void RebuildTags();

  TSetupForm& form_;
  TKeywordList& list_;
  KeywordEditorHost& host_;
  const TSettings& settings_;
  TKeywordListEditor* listEditor_ = nullptr;
  std::function<void()> relayout_;
  TListView* view_ = nullptr;
  TImporterView* importer_ = nullptr;
  TExeWord* edited_ = nullptr;
  TDuplicateNames others_;
  unsigned panelHideGeneration_ = 0;
  bool permissionShown_ = false;  // the permission label, also while the panel is hidden
  UniqueIcon icon_;
  TExplorerDrop listDrop_;
  TExplorerDrop panelDrop_;
  String droppedPath_;  // the file being received, while GetDrag runs
};

}  // namespace qx
