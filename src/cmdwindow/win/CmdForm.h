// The command window under the input line: the result list with its painted
// rows, the text output and the multi-line editor. It lives from start-up to
// exit; the launcher drives it through the operations below and answers its
// requests through the hosts below (TCmdFormHosts).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "cmdwindow/CmdList.h"
#include "cmdwindow/ListDisplay.h"
#include "matching/ListContent.h"
#include "skin/Icons.h"
#include "store/ExeWord.h"
#include "support/Text.h"
#include "ui/Form.h"

namespace qx {

class TBmpListBox;

// What the command window needs of the launcher, one interface per job. The
// launcher's input line and its jobs implement them; the window's own tests
// pass a recording fake.

// The input line the list and the editor write into.
struct CmdInputLineHost {
  virtual ~CmdInputLineHost() = default;

  virtual String InputText() = 0;
  // Puts text into the line as the program's own text (the line's change
  // tracking is told) and selects selLength characters from selStart.
  virtual void SetInputFromList(const String& text, int selStart, int selLength) = 0;
  // The editor's text as the line's text (SetInputText: remembered as the
  // program's text, no completion suggestion), caret at caret.
  virtual void SetInputFromEditor(const String& text, int caret) = 0;
  virtual void RestoreInputColor() = 0;  // back to "textcolor"
  virtual void FocusInput() = 0;         // only when the line can take the focus
  // The icon and title beside the line for its text and CurrentItem.
  virtual void SetIconForCurrentWord() = 0;
  // The line shows nothing typed and the list behaves like a drop-down.
  virtual bool CheckListAuto() = 0;
  virtual void ResetCurrentSearch() = 0;
  // The launcher's dispatcher (3 list for the text, 4 refresh, 6 folder of the item).
  virtual void ProcessInput(TInputAction action) = 0;
  // Runs the line at top level.
  virtual void ExecuteLine(const String& line, bool elevated, bool forceBrowser) = 0;
};

// The custom elements, whose rules belong to the launcher.
struct CmdElementsHost {
  virtual ~CmdElementsHost() = default;

  // Opens the editor with the line's text and caret.
  virtual void OpenEditWindowWithInput() = 0;
  // Closes the editor: the caret goes back to the line, which takes the focus.
  virtual void CloseEditWindow(bool keepList) = 0;
  // An element went: the window goes too when nothing is left to show.
  virtual void DismissACustomElement() = 0;
};

// The launcher window: its state, place and look.
struct CmdLauncherWindowHost {
  virtual ~CmdLauncherWindowHost() = default;

  virtual bool Closing() = 0;
  virtual bool IsLauncherHidden() = 0;
  virtual RECT LauncherBounds() = 0;        // screen rectangle of the main window
  virtual int ElementsPanelWidth() = 0;     // width the list follows
  virtual int SkinImageHeight() = 0;        // height of the launcher's skin picture area
  // The launcher's skin picture area shows the list's picture as `draw` says,
  // so that launcher and list share one picture.
  virtual void ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) = 0;
  virtual int InputLineLeft() = 0;          // the line's left offset in the main window
  virtual int InputLineWidth() = 0;
  virtual void DrawArrowButton(bool up) = 0;
  virtual void ApplyDesign(const String& sender) = 0;  // "resize" after an edge drag
  virtual void RepaintLauncher() = 0;
  virtual void FitOnScreen(bool forced) = 0;
  virtual void CenterLauncher(int monitor) = 0;  // -1 nearest monitor, -2 primary screen
  virtual void Toast(const String& text) = 0;
};

// Row actions that belong to the launcher.
struct CmdRowActionsHost {
  virtual ~CmdRowActionsHost() = default;

  virtual bool KillHist(const String& rowText) = 0;  // true when a history entry went
  virtual void CloseWindowRow(HWND window) = 0;
  virtual void KillWindowRow(HWND window) = 0;
  virtual void CopyFullPathOfInput(bool shiftDown) = 0;
  virtual void ShowRowContextMenu(int row, POINT screen) = 0;
  // List keys whose action belongs to the launcher: pinning and moving
  // pinned rows, the row's menu, input assist in the editor, the settings
  // dialog, its keyword list, "Add Keyword...", the internal browser and the
  // help page.
  virtual void RunListAction(CmdKeyAction action) = 0;
  // The internal browser made ready, hidden on a blank page ("browserpreload").
  virtual void PreloadBrowser() = 0;
};

// The launcher's texts for the rows' titles.
struct CmdRowTitleHost {
  virtual ~CmdRowTitleHost() = default;

  // The text shown for a dash command row's title ("-s" and the like).
  virtual String MinusCommandHint(const String& text) = 0;
  // A calculation for a "calcchar" row's title; false when it does not compute.
  virtual bool Calculate(const String& text, String& result) = 0;
};

// All the command window asks of the launcher, one reference per job.
struct TCmdFormHosts {
  CmdInputLineHost& input;
  CmdElementsHost& elements;
  CmdLauncherWindowHost& window;
  CmdRowActionsHost& rows;
  CmdRowTitleHost& titles;
};

class TCmdForm : public TForm {
 public:
  TCmdForm();
  ~TCmdForm() override;

  // Creates the window, its list, text output and editor (hidden).
  bool Create(HWND owner, const TCmdFormHosts& hosts);

  // --- the result list as the launcher fills and shows it
  // Lays out and shows the list for the rows of ListContent (callerIsList),
  // or shows the window for another element. newHeight > 0 is a height the
  // user dragged; sender "resize" only re-lays out and repaints.
  void DisplayList(bool doFocus, bool callerIsList, int newHeight = 0, const String& sender = {});
  // Frees the rows' icons and objects and leaves one empty row.
  void ClearList();
  // Places the window under (or above) the launcher.
  void SetListPos();
  // The design changed: sizes and row metrics are measured again.
  void MarkLayoutDirty(bool resetRowMetrics);
  // The list picture is loaded again at the next layout, even from the same file.
  void ForceListPictureReload();

  // --- taking rows
  bool GetListWord(bool isarrow, bool forceExpandEdit, int key);
  void RemoveListFocus();
  // Selects and takes the row whose number is digit (1..9); nothing when none.
  void TakeNumberedRow(int digit);
  int RowCount() const;
  int SelectedRow() const;
  String RowText(int row) const;
  const TListObject* RowObject(int row) const;
  bool ListHasFocus() const;
  void FocusListAndSelect(int row);

  // --- the other elements (the launcher decides when they show and go)
  void SetMemoText(const String& text);
  void ShowMemo();   // visible and in front
  bool FocusMemo();  // false when the window cannot take the focus
  void HideTextMemo();
  bool TextMemoVisible() const;
  // The multi-line editor's colours, label and font.
  void ApplyEditStyle(const TEditWindowStyle& style);
  void ShowEditPanel();  // visible and in front
  void FocusEditor();    // and the caret scrolled into view
  void HideEditPanel();
  int EditorCaret() const;  // in the text's characters (CR LF counts two)
  // The window shows for a custom element: placed, sized, without the list's focus.
  void LayoutForCustomElement();
  void ClearListSelection();
  bool EditorPanelVisible() const;
  bool EditorHasFocus() const;
  void SetMultiText(const String& s, int cpos);  // cpos -2: the end
  String MultiText() const;
  // The editor control (input assist places its popup under it); null before it exists.
  HWND EditorHandle() const;
  // What a click on the editor's "Execute" button does.
  void EditSubmitButtonClick();
  // Text output, editor or the internal browser shows.
  bool AnyCustomElementVisible() const;
  // The internal browser's page is (or is no longer) the element on the panel.
  void SetBrowserElement(bool shown);
  bool BrowserElementShown() const;
  // The panel the browser's page control lives on; null before the window exists.
  HWND BrowserParent() const;

  // The pin picture from "pin" and "pinfile"; with boundsCheck a picture
  // taller than the list is refused and previousFileName comes back.
  void SetPinImage(bool boundsCheck, const String& previousFileName);
  // The picture file the user picks for the pin; none when cancelled.
  std::optional<String> ChoosePinFile();

  TBmpListBox& EntryList();
  // Makes the result list control visible in the window.
  void ShowEntryList();

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCreate() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

extern TCmdForm* CmdForm;

}  // namespace qx
