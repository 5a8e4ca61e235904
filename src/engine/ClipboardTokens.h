// The clipboard, notes and typing commands of the interpreter: saving and
// cleaning the clipboard, text rules on it, notes, typing history entries and
// prepared text, and pressing raw keys in the window the user was working in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Interpreter.h"
#include "engine/TextMacros.h"
#include "engine/TextRules.h"
#include "store/GlobalLists.h"
#include "support/Text.h"

namespace qx {

enum class TImageFormat { Png, Jpeg, Bmp };

struct TSaveDialogRequest {
  String title;
  String filter;      // "Name|*.ext|Name|*.ext"
  String defaultExt;  // "*.txt"
  String fileName;    // proposed name
};

enum class TKeyMove { Down, Up };

// The desktop and the program's windows as these commands need them.
struct ClipboardTokenPort {
  virtual ~ClipboardTokenPort() = default;
  // Puts PrevForegroundWindow in front when the program is active and the
  // window still exists; true when it did.
  virtual bool BringBackTarget() = 0;
  virtual void Sleep(int milliseconds) = 0;
  virtual uint32_t TickCount() = 0;
  virtual TDateTime Now() = 0;
  virtual bool ProgramActive() = 0;
  virtual void PressCtrlV() = 0;  // four key events
  virtual void KeyEvent(uint8_t virtualKey, TKeyMove move) = 0;
  virtual void ProcessMessages() = 0;

  virtual bool ClipboardHasBitmap() = 0;
  // Writes the clipboard bitmap; false when there was none or writing failed.
  virtual bool SaveClipboardBitmap(const String& path, TImageFormat format) = 0;
  // The chosen file, overwrite prompt on; nullopt when cancelled.
  virtual std::optional<String> SaveFileDialog(const TSaveDialogRequest& request) = 0;
  virtual void ShowMessage(const String& text) = 0;

  // The main window's parts.
  virtual void OpenNotes(const String& text) = 0;  // adds a line, or only shows the notes when empty
  virtual void ClearClipboardHistory() = 0;        // history and its file, with its message
  // The edit window with no text, focus on, caret -2.
  virtual void ShowEditWindow(bool keepText) = 0;
  virtual void ShowIfInactive() = 0;
};

// The name the save dialogs propose: "saveclipboard_yyyy-mm-dd_hh-nn-ss".
String ProposedClipboardFileName(TDateTime now);
// The image format of a file name by its extension; nullopt for any other.
std::optional<TImageFormat> ImageFormatOf(StringView fileName);

// One raw key of a "$KEYS$" list.
struct TRawKey {
  uint8_t vk = 0;
  enum Mode { Press, Hold, Release } mode = Press;
  bool operator==(const TRawKey&) const = default;
};
// The keys of a list such as "h17,86,r17"; items that do not read are left out.
std::vector<TRawKey> ParseRawKeyList(StringView list);

// Takes a "{pause n}" or "{PAUSE n}" block out of the text; returns n, or
// nullopt when there is none. Pauses are capped like those of keystroke scripts.
std::optional<int> TakePauseBlock(String& text);

class TClipboardTokens : public InternalTokenFamily, public ClipboardPastePort {
 public:
  TClipboardTokens(ClipboardTokenPort& port, ClipboardTextPort& clipboard, TTextMacros& macros,
                   TTextGrabber& grabber, TextMacroSystemPort& typing, const TClipList* history = &ClipHistory)
      : port_(port), clipboard_(clipboard), macros_(macros), grabber_(grabber), typing_(typing), history_(history) {}

  TTokenResult Run(TTokenCall& call) override;

  // The clipboard text written back as plain text only; empty without text.
  String CleanClipboardText();
  void SaveClipboardToFile();
  void PasteWhenClipboardHolds(const String& text) override;

 private:
  String RulesOf(const TTokenCall& call) const;
  void RunKeys(TTokenCall& call);
  void TypeHistoryEntry(int n);

  ClipboardTokenPort& port_;
  ClipboardTextPort& clipboard_;
  TTextMacros& macros_;
  TTextGrabber& grabber_;
  TextMacroSystemPort& typing_;
  const TClipList* history_;
};

}  // namespace qx
