// Pinning and unpinning entries from the input line or a list row, moving
// pinned rows with the selection kept, and turning a dropped or handed-over
// file, folder or shortcut into a new keyword.
#pragma once

#include <memory>
#include <optional>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// What pinning needs from the command window's list and the launcher.
struct PinnedRowsPort {
  virtual ~PinnedRowsPort() = default;
  virtual bool CommandWindowExists() = 0;
  virtual bool CommandWindowVisible() = 0;
  virtual bool PinnedShown() = 0;  // the list shows the pinned section
  virtual int SelectedRow() = 0;   // -1 when no row is selected
  virtual int ListRowCount() = 0;
  virtual String RowText(int row) = 0;
  virtual const TListObject* RowObject(int row) = 0;
  virtual String InputText() = 0;
  // Rebuilds the list as the pinned rows ask for it (refresh with "refreshpinned").
  virtual void RefreshList() = 0;
  virtual bool ListCanFocus() = 0;
  virtual void FocusListAndSelect(int row) = 0;
  virtual void Toast(const String& text) = 0;
  virtual void ResetCurrentSearch(bool clearText) = 0;
};

// Where pinning finds the program's data; tests give their own.
struct PinnedRowsData {
  const TSettings* settings = &Settings;
  TShellItemList* pinned = &PinnedList;
  const std::unique_ptr<TListObject>* currentItem = &CurrentItem;
};

class TPinnedRows {
 public:
  TPinnedRows(const PinnedRowsData& data, PinnedRowsPort& port);

  // The pin command acts on the input line, else on the selected list row.
  bool PinFromInputMenu = false;

  bool IsPinnedRowSelected();
  int SelectedPinnedIndex();
  void RefreshPinnedSelect(int row);
  void TogglePinCurrent(bool fromMenu);
  void MoveSelectedPinned(bool up, int posi);

 private:
  bool BothHeaders() const;
  int FirstPinnedRow() const { return BothHeaders() ? 1 : 0; }
  int LastPinnedRow() const;

  PinnedRowsData data_;
  PinnedRowsPort& port_;
};

// --- Dropped files ------------------------------------------------------------------
// "new..." for a name that holds ":", "/" or "\", else the name without blanks, lower case.
String DefaultKeywordFromPath(StringView name);

// What reading a dropped file needs from the shell.
struct ShortcutReader {
  virtual ~ShortcutReader() = default;
  struct TShortcut {
    String target;   // the target's file-system path
    String workdir;
    String arguments;
  };
  // Loads and resolves a shortcut without user interface; nullopt when it cannot be loaded.
  virtual std::optional<TShortcut> ReadShortcut(const String& path) = 0;
};

// The new keyword a file stands for: named after the file, with the file as
// command, or for a shortcut its target, start folder and arguments; nullptr
// when a shortcut cannot be loaded. The launcher opens the keyword editor on
// it (files dropped on the input line, passed on the command line or handed
// over by a second start); a keyword exchange file is an ordinary file here.
std::unique_ptr<TExeWord> KeywordFromDroppedFile(const String& s, ShortcutReader& reader);

// Where in the keyword editor a file was dropped.
enum class TEditorDrop { Fields, KeywordList };

// What a file dropped on the keyword editor needs from it.
struct DropPort : ShortcutReader {
  virtual void ImportKeywordFile(const String& path) = 0;  // into the open settings dialog
  virtual void RestoreStartFolder() = 0;
  virtual String EditorKeywordsField() = 0;
  // Command, start folder, parameters and comment; the names too with withKeywords.
  virtual void FillEditorFields(const TExeWord& word, bool withKeywords) = 0;
  virtual void AddKeywordToDialog(const TExeWord& word) = 0;  // a new keyword in the list
};

// A keyword exchange file dropped on the list is imported; any other file
// fills the editor's fields or is added to the list as a new keyword. False
// only after a keyword exchange file was imported.
bool GetDrag(const String& s, TEditorDrop target, DropPort& port);

}  // namespace qx
