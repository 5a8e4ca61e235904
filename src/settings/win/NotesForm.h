// The notes window "TNotesForm": a memo over the notes file with a bottom bar
// (Undo, find box, result label, stay on top). The notes logic drives it
// through NotesWindowPort and receives its events.
#pragma once

#include <windows.h>

#include <memory>

#include "settings/Notes.h"
#include "support/win/FolderMon.h"
#include "ui/Form.h"
#include "ui/Handle.h"

namespace qx {

inline constexpr wchar_t kNotesFormClass[] = L"TNotesForm";
inline constexpr char16_t kNotesCaption[] = u"Notes (Quorelix)";

class TNotesForm : public TForm, public NotesWindowPort {
 public:
  // Creates the window hidden, owned by owner.
  TNotesForm(TNotes& notes, HWND owner);
  ~TNotesForm() override;

  // NotesWindowPort
  String MemoText() override;
  void SetMemoText(const String& text) override;
  int MemoLineCount() override;
  void ShowNotes() override;
  void SetTopmost(bool topmost) override;
  bool StayOnTopChecked() override;
  void SetStayOnTopChecked(bool checked) override;
  TNotesGeometry Geometry() override;
  void SetGeometry(const TNotesGeometry& g) override;
  void SetFindResult(const String& text) override;
  String FindBoxText() override;
  void PlaceCaret(int pos) override;
  void ApplyDesign(const TNotesDesign& design) override;
  void StartFolderMonitor(const String& folder) override;
  void StopFolderMonitor() override;

  // The controls, for the settings dialog's readers and for tests.
  HWND Memo() const { return memo_; }
  HWND FindEdit() const { return findEdit_; }
  HWND UndoButton() const { return undoButton_; }
  HWND StayOnTopCheckBox() const { return stayOnTop_; }
  HWND FindResultLabel() const { return findResult_; }
  const TFolderMon* FolderMon() const { return FFolderMon.get(); }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  // Keys shared by the memo, the find box, the Undo button and the box;
  // true when the key was consumed.
  bool ControlKeyDown(HWND control, WPARAM key);
  bool ControlChar(HWND control, WPARAM ch);
  void Layout();
  void CreateControls();

  TNotes& notes_;
  bool destroying_ = false;
  HWND memo_ = nullptr;
  HWND undoButton_ = nullptr;
  HWND findEdit_ = nullptr;
  HWND findResult_ = nullptr;
  HWND stayOnTop_ = nullptr;
  UniqueGdiObject uiFont_;
  UniqueGdiObject memoFont_;
  UniqueGdiObject memoBrush_;
  COLORREF memoTextColor_ = 15855875;
  COLORREF memoBackColor_ = 5060904;
  std::unique_ptr<TFolderMon> FFolderMon;
};

}  // namespace qx
