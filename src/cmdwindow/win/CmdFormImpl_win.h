// Inside the command window: its child windows, the rows behind the list and
// the state of keys, dragging and the editor. Shared by the window's units only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cmdwindow/CmdList.h"
#include "cmdwindow/ListDisplay.h"
#include "cmdwindow/win/CmdForm.h"
#include "store/ClipHistory.h"
#include "cmdwindow/win/RowIconLookup_win.h"
#include "ui/Picture.h"
#include "cmdwindow/win/RowPainting_win.h"
#include "support/win/JvBMPListBox.h"
#include "ui/Handle.h"

namespace qx {

// A plain child panel: its colour, an optional caption, and a hook that sees
// its messages first (mouse, notifications of its children).
class TCmdPanel : public TForm {
 public:
  using Hook = std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)>;

  bool Create(HWND parent, int x, int y, int w, int h, bool visible);
  void SetColor(COLORREF c);
  void SetText(const String& text);

  COLORREF color = RGB(0, 0, 0);
  COLORREF textColor = RGB(0, 0, 0);
  HFONT font = nullptr;
  UINT textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  int textLeft = 0;  // left padding of a left-aligned caption
  HCURSOR cursor = nullptr;
  HBITMAP picture = nullptr;  // drawn at the top left when set
  Hook hook;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  String text_;
};

// One result row of the list, which draws it from here: its text, the copy of its item, the
// title and icon looked up after its first painting, and its shortcut number.
struct TCmdRow {
  String text;
  std::unique_ptr<TListObject> item;
  String number;
  bool looked = false;
  bool lookedNetwork = false;  // the look-up was allowed to reach network paths
  String lookTitle;            // the looked-up title
  String titleFor;             // the shown text title was made for
  String paintedShown;         // the text its last paint showed
  String title;
  UniqueIcon icon;
};

// The editor menu's fixed entries.
enum TEditMenuId : UINT {
  kMenuOpenFile = 1,
  kMenuSaveAs,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuZoomIn,
  kMenuZoomOut,
  kMenuZoomReset,
  kMenuSpellCheck,
  kMenuRegexFirst = 100,  // the keyword entries follow from here
};

struct TCmdForm::Impl final : CmdListPort, RowTitlePort {
  Impl(TCmdForm& f, const TCmdFormHosts& h) : form(f), hosts(h), lookup(h.window, h.titles) {}

  TCmdForm& form;
  TCmdFormHosts hosts;  // what the launcher does for the window, by job

  // --- child windows
  TCmdPanel bg;  // BGPanel
  TBmpListBox list;  // EntryList
  HWND memo = nullptr;  // TextMemo
  TCmdPanel editPanel, navPanel, submitButton, closeButton;
  HWND multi = nullptr;  // MultiEdit
  bool richEdit = false;
  UniqueModule richLibrary;
  TCmdPanel pinPanel;  // PinPanel with its picture
  TPicture pinPicture;
  int pinWidth = 0, pinHeight = 0;
  String pinToldFile;  // a picture the user was already told about

  // --- fonts and brushes
  UniqueGdiObject listFont, boldFont, titleFont, memoFont, navFont, editFont;
  UniqueGdiObject backBrush, editBrush;
  COLORREF editBack = RGB(255, 255, 255), editText = RGB(0, 0, 0);

  // --- the rows (EntryListTitle, EntryListNumber and the icons)
  std::vector<TCmdRow> rows;
  String shownListText = u"l";
  bool listShownOnce = false;
  // The launcher's and the window's bounds when the window was last placed:
  // while both stay, the place is the same and the monitor is not asked again.
  std::optional<std::pair<RECT, RECT>> placedFor;
  bool layoutDirty = true;
  bool userResized = false;  // the list height was dragged
  int rowTextHeight = 0, rowTextTop = 0;
  int bgWidth = -1, bgHeight = 0;
  String loadedListPicture = u"l";  // "l": loaded again at the next layout
  String listPictureTold;
  TPicture keptListPicture;  // kept for stretching and for placing again after a resize
  TSelectionOverlay overlay;
  TRowIconLookup lookup;

  // --- keys, dragging, editor
  TCmdListState keys;
  bool swallowChar = false;  // the key-down was handled: its character must not arrive
  TDragZone drag = TDragZone::None;
  HCURSOR zoneCursor = nullptr;
  bool settingEditor = false;  // SetMultiText is changing the editor
  bool browserShown = false;   // the internal browser's page is on the panel
  int zoom = 100;

  // CreateChildren makes every element; the rest act on them.
  void CreateChildren();
  void CreateEditor();
  void ApplyColors();

  // --- list
  std::vector<String> RowTexts() const;
  std::vector<String> RowNumbers() const;
  void Layout(int width, int newHeight, bool callerIsList, const String& sender);
  void MakeListFonts();
  void ApplyListPicture(const String& sender, bool callerIsList);
  // Places the picture by the skin's list tile position: the list's
  // background and, for positions that span launcher and list, the
  // launcher's picture. False when the position does not apply.
  bool PlaceByPosition(const TPicture& picture);
  void Refill(const String& joined);
  void ClearRows();
  void DrawRow(HDC dc, int index, const RECT& rect, UINT state);
  // Icons and titles are looked up after the paint that first shows their
  // rows, never within it: a row is painted without them until then.
  bool RowNeedsLook(const TCmdRow& row) const;
  void LookUpRow(TCmdRow& row, const String& shown);
  void ScheduleRowLooks();
  void LookUpShownRows();
  bool rowLooksScheduled = false;
  bool IsPinnedRowSelected();
  void ReselectAfterDelete(int index);
  void DeleteSelectedRow();

  // --- keys
  static unsigned Modifiers(LPARAM lp);
  bool ListKeyDown(int key, unsigned mods);
  void RunAction(const CmdKeyDecision& d, int key, unsigned mods);
  bool EditorKeyDown(int key, unsigned mods);
  bool TextKeyDown(int key, unsigned mods);
  void ShowRowMenu(int row, POINT screen);
  void TakeAndAsk(CmdKeyAction action);

  // --- editor
  String EditorText() const;
  int EditorCaret() const;
  void EditorChanged();
  void ExecuteEditor(unsigned mods);
  void ShowEditMenu(POINT screen);
  bool EditMenuShortcut(int key, unsigned mods);
  void RunEditMenu(UINT id, const std::vector<TRegexMenuItem>& regex);
  void OpenTextFile();
  void SaveTextFile();
  void SetZoom(int percent);
  void LayoutEditPanel();
  // The rich edit's own spell checking follows "spellcheckedit"; a system
  // without one keeps the setting and leaves the text unmarked.
  void ApplySpellChecking();
  void ToggleSpellChecking();
  // With spell checking on: the editor emptied and stirred with a Shift key,
  // so that the text put in next is checked.
  void PrepareSpellCheckedText();
  // With spell checking on: the text put in again, caret and selection kept.
  void RefreshMultiText();

  // --- pin picture
  void SetPinImage(bool boundsCheck, const String& previousFileName);
  void PositionPinImage();
  void PickPinPicture();
  void TellOnce(String& told, const String& file, const String& text);

  // --- dragging
  void DragDown(POINT formPoint, HWND from);
  void DragMove(POINT formPoint);
  void DragUp();
  bool SetZoneCursor();

  // --- CmdListPort
  int SelectedIndex() override { return list.ItemIndex(); }
  std::vector<String> Rows() override { return RowTexts(); }
  bool FolderExists(const String& path) override;
  void RestoreInputColor() override { hosts.input.RestoreInputColor(); }
  void SetInput(const String& text, int selStart, int selLength) override {
    hosts.input.SetInputFromList(text, selStart, selLength);
  }
  int InputLength() override { return static_cast<int>(hosts.input.InputText().size()); }
  bool TakeItem(int row) override;
  void RemoveListFocus() override { form.RemoveListFocus(); }
  void OpenExpandedEditor() override { hosts.elements.OpenEditWindowWithInput(); }
  void ProcessMessages() override;
  bool ShiftHeld() override { return ::GetKeyState(VK_SHIFT) < 0; }
  void Execute(bool elevated, bool forceInternalBrowser) override {
    hosts.input.ExecuteLine(hosts.input.InputText(), elevated, forceInternalBrowser);
  }

  // --- RowTitlePort
  String MinusCommandHint(const String& text) override { return hosts.titles.MinusCommandHint(text); }
  bool Calculate(const String& text, String& result) override { return hosts.titles.Calculate(text, result); }
  String FormatCaptureTime(double ts) override { return qx::FormatCaptureTime(ts); }

  // --- subclassed controls
  static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK MemoProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK EditorProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT ListMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT MemoMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT EditorMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
};

// The element's own visibility, also while the window is hidden.
inline bool IsShown(HWND h) { return h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE); }
// The DPI the row plan scales with.
TDpi CmdFormDpi();
// Line ends as the edit controls want them.
String WithCrLf(StringView text);

}  // namespace qx
