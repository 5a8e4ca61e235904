// Text macros and grabbing: expands a keyword's macro text (files, line
// breaks, time, addresses, a password, recent clipboard entries) and types or
// pastes it; copies or cuts the selection of the window in front by keystrokes
// and reads it back through the clipboard.
#pragma once

#include "engine/EnginePorts.h"
#include "engine/Execute.h"
#include "engine/Substitute.h"
#include "engine/TextRules.h"
#include "store/ClipHistory.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// What a grab returns when nothing is left for the caller to run.
inline constexpr char16_t kNothingToRun[] = u"anullexea";

// Where a macro's values come from and where its text goes.
struct TextMacroSystemPort {
  virtual ~TextMacroSystemPort() = default;
  virtual String TimeText() = 0;  // the answer of the "$TIME$" token
  virtual String LocalIPs() = 0;  // every local address
  // Plays a keystroke script into the window in front, waiting between keys.
  virtual void TypeKeyScript(const String& script) = 0;
  // Through the clipboard: Ctrl+V, Enter when asked, old clipboard restored.
  virtual void PasteText(const String& text, bool pressEnter) = 0;
};

// A keystroke script that types text exactly as it stands: braces lose their
// script meaning, line breaks still press Enter.
String LiteralKeyScript(StringView text);

class TTextMacros : public TextMacroPort {
 public:
  explicit TTextMacros(TextMacroSystemPort& system, const TClipList* history = &ClipHistory)
      : system_(system), history_(history) {}

  // Expands text in place and sends it: pasted (Enter after when asked) or
  // typed as a keystroke script.
  void SendTextMacro(String& text, const TExeWord* keyword, bool paste, bool pressEnter);
  // The after-send typing of a launched keyword.
  void SendTextMacro(const String& text, bool paste, bool pressEnter) override;

 private:
  TextMacroSystemPort& system_;
  const TClipList* history_;
};

// The desktop as grabbing needs it.
struct GrabSystemPort {
  virtual ~GrabSystemPort() = default;
  virtual bool ProgramActive() = 0;   // the program is the active application
  virtual bool MainFormActive() = 0;  // ... and its active form is the main window
  // The window in front is neither the application window nor the main window.
  virtual bool ForeignWindowInFront() = 0;
  // Control down, the letter's key down and up, Control up.
  virtual void PressCtrlKey(char16_t letter) = 0;
  virtual void ProcessMessages() = 0;
  virtual void Sleep(int milliseconds) = 0;
  virtual TDateTime Now() = 0;
  virtual bool ClipboardHasFiles() = 0;
  virtual String ClipboardFirstFile() = 0;  // at most 260 characters; empty without files
  virtual void EmptyClipboard() = 0;
  // The main window's input line.
  virtual String CopyInputSelection() = 0;  // to the clipboard; returns the selected text
  virtual void CutInputSelection() = 0;
  virtual void PasteIntoInput() = 0;
  virtual void ShowWithText(const String& text) = 0;  // launcher shown, text selected
  virtual void CaretToInputStart() = 0;               // nothing selected
};

struct TGrabData {
  const TClipboardTracking* tracking = &ClipboardTracking;
  const TKeywordList* keywords = &KeywordList;
  const TSettings* settings = &Settings;
  const SubstitutePorts* substitute = nullptr;  // nullptr: the installed ports
};

class TTextGrabber : public ClipboardPort {
 public:
  TTextGrabber(GrabSystemPort& system, ClipboardTextPort& clipboard, TGrabData data = {})
      : system_(system), clipboard_(clipboard), data_(data) {}

  // The selection of the window in front, copied or cut by keystrokes, as
  // one trimmed line. Empty when nothing arrived, or when files were copied
  // and allowFiles is on (filesCopied then says so).
  String GrabSelectedText(bool cut, bool allowFiles, bool* filesCopied = nullptr);

  // The common step of the grab placeholders; mode is "cc", "ccu", "ce",
  // "ci", "cx" or a caller's own word. Returns kNothingToRun when nothing is
  // left for the caller.
  String GrabTextFor(const String& text, const String& command, bool justGrab, bool allowFiles,
                     const String& mode);

  String GetClipboardFirstFile();

  // ClipboardPort
  String ClipboardToSingleLine() override;
  String GrabTextFor(const String& command, const String& mode, bool allowFiles) override;
  void CopyInActiveWindow() override;
  void CutInActiveWindow() override;
  void PasteInActiveWindow() override;

 private:
  void WaitForForeignWindow();

  GrabSystemPort& system_;
  ClipboardTextPort& clipboard_;
  TGrabData data_;
};

}  // namespace qx
