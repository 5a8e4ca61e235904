// The Windows side of text macros, grabbing and the clipboard commands: the
// clipboard's text, file list and bitmap, the save dialog, synthesized keys
// and the foreground window. The parts that belong to the main window (input
// line, notes, edit window, the remembered target window) stay abstract.
#pragma once

#include "support/win/tools_win.h"

#include <windows.h>

#include "engine/ClipboardTokens.h"
#include "engine/TextMacros.h"
#include "engine/TextRules.h"

namespace qx {

class TWinClipboardText : public ClipboardTextPort {
 public:
  explicit TWinClipboardText(HWND owner = nullptr) : owner_(owner) {}
  bool HasText() override;
  std::optional<String> ReadText() override;
  bool WriteText(const String& text) override;

 private:
  HWND owner_;
};

bool ClipboardHoldsFileList();
// The first path of the clipboard's file list, at most MAX_PATH characters.
String ClipboardFirstFileName();
bool ClipboardHoldsBitmap();
bool EmptySystemClipboard(HWND owner = nullptr);
// Writes the clipboard's bitmap as PNG, JPEG (quality 90) or BMP.
bool SaveClipboardBitmapAs(const String& path, TImageFormat format);
// The save dialog with an overwrite prompt; nullopt when cancelled.
std::optional<String> ShowSaveDialog(HWND owner, const TSaveDialogRequest& request);

// Types and pastes into the window in front.
class TWinTextMacroSystem : public TextMacroSystemPort {
 public:
  void TypeKeyScript(const String& script) override;
  void PasteText(const String& text, bool pressEnter) override;
};

class TWinGrabSystem : public GrabSystemPort {
 public:
  // The application window and the main window are not foreign.
  TWinGrabSystem(HWND applicationWindow, HWND mainWindow) : app_(applicationWindow), main_(mainWindow) {}
  bool ForeignWindowInFront() override;
  void PressCtrlKey(char16_t letter) override;
  void ProcessMessages() override;
  void Sleep(int milliseconds) override;
  TDateTime Now() override { return LocalNow(); }
  bool ClipboardHasFiles() override { return ClipboardHoldsFileList(); }
  String ClipboardFirstFile() override { return ClipboardFirstFileName(); }
  void EmptyClipboard() override { EmptySystemClipboard(main_); }

 private:
  HWND app_;
  HWND main_;
};

class TWinClipboardTokenSystem : public ClipboardTokenPort {
 public:
  explicit TWinClipboardTokenSystem(HWND owner) : owner_(owner) {}
  // The window that was in front before the launcher showed, when it still
  // exists; nullptr otherwise.
  virtual HWND TargetWindow() = 0;

  bool BringBackTarget() override;
  void Sleep(int milliseconds) override;
  uint32_t TickCount() override { return GetTickCount(); }
  TDateTime Now() override { return LocalNow(); }
  void PressCtrlV() override;
  void KeyEvent(uint8_t virtualKey, TKeyMove move) override;
  void ProcessMessages() override;
  bool ClipboardHasBitmap() override { return ClipboardHoldsBitmap(); }
  bool SaveClipboardBitmap(const String& path, TImageFormat format) override {
    return SaveClipboardBitmapAs(path, format);
  }
  std::optional<String> SaveFileDialog(const TSaveDialogRequest& request) override {
    return ShowSaveDialog(owner_, request);
  }
  void ShowMessage(const String& text) override;

 protected:
  HWND owner_;
};

}  // namespace qx
