// Pinning rows of the command window's list from the running launcher, and
// files dropped on the input line or handed over by a second start.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "matching/PinnedRows.h"
#include "support/win/ExplorerDrop.h"

namespace qx {

class TLauncherInput;

// The pin keys and menu actions over the command window and the input line.
class TWinPinnedRows final : public PinnedRowsPort {
 public:
  explicit TWinPinnedRows(TLauncherInput& input);
  TWinPinnedRows(const TWinPinnedRows&) = delete;
  TWinPinnedRows& operator=(const TWinPinnedRows&) = delete;

  // Pins or unpins the selected list row; fromMenu true for the item menu's
  // "Pin", false for the list's own keys.
  void TogglePin(bool fromMenu);
  // The input menu's "Pin item" (Ctrl+P on the input line): pins the line.
  void PinInputItem();
  // Moves the selected pinned row; posi 1 to the top, 2 to the bottom, else one step.
  void MovePinned(bool up, int posi);

  TPinnedRows& Rows() { return rows_; }

  // --- PinnedRowsPort
  bool CommandWindowExists() override;
  bool CommandWindowVisible() override;
  bool PinnedShown() override;
  int SelectedRow() override;
  int ListRowCount() override;
  String RowText(int row) override;
  const TListObject* RowObject(int row) override;
  String InputText() override;
  void RefreshList() override;
  bool ListCanFocus() override;
  void FocusListAndSelect(int row) override;
  void Toast(const String& text) override;
  void ResetCurrentSearch(bool clearText) override;

 private:
  TLauncherInput& input_;
  TPinnedRows rows_;
};

// Files dropped on the input line, passed on the command line or handed over
// by a second start, read as new keywords.
class TWinDroppedFiles final : public ShortcutReader {
 public:
  // tellUser shows a message the user must read (a message box in the
  // program); openEditor hands a new keyword to the keyword editor.
  TWinDroppedFiles(std::function<void(const String&)> tellUser,
                   std::function<void(std::unique_ptr<TExeWord>)> openEditor);
  TWinDroppedFiles(const TWinDroppedFiles&) = delete;
  TWinDroppedFiles& operator=(const TWinDroppedFiles&) = delete;

  // The window starts accepting dropped files and folders; the first one
  // dropped is received.
  void AcceptDropsOn(HWND window);
  TExplorerDrop& Target() { return target_; }
  // The second target: the alpha skin's window, which lies over the input
  // line while it stays on top; nullptr ends it.
  void AcceptAlphaDropsOn(HWND window);
  bool AlphaDropsAccepted() const { return alphaTarget_.DestinationControl() != nullptr; }

  // Reads path as a new keyword and opens the keyword editor on it.
  void Receive(const String& path);

  std::optional<TShortcut> ReadShortcut(const String& path) override;

 private:
  std::function<void(const String&)> tellUser_;
  std::function<void(std::unique_ptr<TExeWord>)> openEditor_;
  TExplorerDrop target_;
  TExplorerDrop alphaTarget_;
};

}  // namespace qx
