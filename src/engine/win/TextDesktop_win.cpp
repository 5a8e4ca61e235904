/*
 * Moves text, file names and pictures between the clipboard and the program, and sends keystrokes
 * to other windows. The clipboard is a system-wide resource that one window holds at a time, so
 * the readers here open it through a scoped object and give it up on every return. A picture is
 * saved along one of two paths: BMP is written directly from the clipboard's memory, while PNG and
 * JPEG go through the imaging codecs. Synthesized keys go to whichever window has the focus, so
 * the target must be in front before they are sent.
 */
#include "engine/win/TextDesktop_win.h"

#include <commdlg.h>
#include <shellapi.h>
#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TextFile.h"
#include "support/tools.h"
#include "support/win/SendKeysWin.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Com.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

// Open for the lifetime of the object; closed on every path out.
class ClipboardOpen {
 public:
  explicit ClipboardOpen(HWND owner) : open_(OpenClipboardRetry(owner)) {}
  ~ClipboardOpen() {
    if (open_) CloseClipboard();
  }
  // A copy would close the clipboard a second time, perhaps after someone else had opened it.
  ClipboardOpen(const ClipboardOpen&) = delete;
  ClipboardOpen& operator=(const ClipboardOpen&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_;
};

// Locks a clipboard handle for reading.
class GlobalView {
 public:
  // The handle stays the clipboard's property, so it is unlocked but never freed. Declare a view
  // after its ClipboardOpen: destruction runs in reverse, and the lock has to go before the
  // clipboard closes.
  explicit GlobalView(HANDLE h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
  ~GlobalView() {
    if (p_) GlobalUnlock(h_);
  }
  GlobalView(const GlobalView&) = delete;
  GlobalView& operator=(const GlobalView&) = delete;
  const void* data() const { return p_; }
  // The size of the memory block, which may be larger than the data put into it; use it as an
  // upper bound.
  size_t size() const { return p_ ? GlobalSize(h_) : 0; }

 private:
  HANDLE h_;
  void* p_;
};

// The clipboard's bitmap as a DIB file: file header and the packed DIB.
bool WriteBmpFile(const String& path) {
  ClipboardOpen open(nullptr);
  if (!open) return false;
  GlobalView dib(GetClipboardData(CF_DIB));
  if (!dib.data() || dib.size() < sizeof(BITMAPINFOHEADER)) return false;
  const auto* info = static_cast<const BITMAPINFOHEADER*>(dib.data());
  size_t colors = info->biClrUsed;
  // Zero colours at 8 bits or fewer means a full table: 8 bits give 256 entries, 1 bit gives 2.
  if (colors == 0 && info->biBitCount <= 8) colors = size_t(1) << info->biBitCount;
  // Distance from the start of the DIB to its pixels: a 40-byte header with 256 colours of 4 bytes
  // gives 40 + 1024 = 1064.
  size_t offset = info->biSize + colors * sizeof(RGBQUAD);
  // With the plain 40-byte header the three colour masks follow it, adding 12 bytes; larger
  // headers already contain them.
  if (info->biCompression == BI_BITFIELDS && info->biSize == sizeof(BITMAPINFOHEADER)) offset += 3 * sizeof(DWORD);
  if (offset > dib.size()) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = static_cast<DWORD>(sizeof(file) + dib.size());
  // Counted from the start of the file, so the 14 bytes of the file header are added: 1064 becomes
  // 1078.
  file.bfOffBits = static_cast<DWORD>(sizeof(file) + offset);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(static_cast<const char*>(dib.data()), dib.size());
  return WriteFileBytes(path, bytes);
}

// PNG and JPEG through the system's imaging codecs.
bool WriteEncodedFile(const String& path, TImageFormat format) {
  // The work sits in a lambda so that every COM object, the file stream among them, is released
  // before the result is tested. The deletion below could otherwise meet a file that is still
  // open.
  bool ok = [&] {
    const ComApartment com(COINIT_APARTMENTTHREADED);
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())))
      return false;
    ComPtr<IWICBitmap> bitmap;
    {
      // This scope closes the clipboard once the bitmap object exists, so other programs are not
      // kept out during encoding.
      ClipboardOpen open(nullptr);
      if (!open) return false;
      const HBITMAP hbm = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
      // May be null, as many bitmaps have no palette; only the bitmap itself is required.
      const HPALETTE pal = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
      if (!hbm || FAILED(factory->CreateBitmapFromHBITMAP(hbm, pal, WICBitmapIgnoreAlpha, bitmap.put()))) return false;
    }
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(W(path), GENERIC_WRITE)))
      return false;
    ComPtr<IWICBitmapEncoder> encoder;
    const GUID container = format == TImageFormat::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg;
    if (FAILED(factory->CreateEncoder(container, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
      return false;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> props;
    if (FAILED(encoder->CreateNewFrame(frame.put(), props.put()))) return false;
    // The quality has to be in the property bag before the frame's Initialize receives it. It runs
    // from 0 to 1, and the result of Write is not checked, so a refused option does not stop the
    // save.
    if (format == TImageFormat::Jpeg && props) {
      PROPBAG2 option{};
      wchar_t name[] = L"ImageQuality";
      option.pstrName = name;
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_R4;
      value.fltVal = 0.9f;
      props->Write(1, &option, &value);
    }
    UINT width = 0, height = 0;
    // A variable because SetPixelFormat writes back the format the encoder actually chose.
    WICPixelFormatGUID pixel = GUID_WICPixelFormat24bppBGR;
    // The order matters: size and format follow Initialize and precede the pixels, and the frame
    // is committed before the encoder. The first failure skips the rest.
    return SUCCEEDED(frame->Initialize(props.get())) && SUCCEEDED(bitmap->GetSize(&width, &height)) &&
           SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&pixel)) &&
           SUCCEEDED(frame->WriteSource(bitmap.get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
           SUCCEEDED(encoder->Commit());
  }();
  if (!ok) DeleteFileAt(path);  // no half-written picture
  return ok;
}

// "Name|*.ext|..." with NUL separators and a double NUL at the end.
}  // namespace

// --- Clipboard ---------------------------------------------------------------------

bool TWinClipboardText::HasText() {
  // Either format will do, because Windows converts plain text to Unicode when ReadText asks for
  // it.
  return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
}

// Returns nullopt when there is no text or it cannot be read, but an empty string when the text
// itself is empty.
std::optional<String> TWinClipboardText::ReadText() {
  if (!HasText()) return std::nullopt;
  ClipboardOpen open(owner_);
  if (!open) return std::nullopt;
  GlobalView view(GetClipboardData(CF_UNICODETEXT));
  if (!view.data()) return std::nullopt;
  const auto* p = static_cast<const wchar_t*>(view.data());
  // Text normally ends at a null, but the block's size also bounds the scan in case there is none.
  const size_t max = view.size() / sizeof(wchar_t);
  size_t n = 0;
  while (n < max && p[n]) ++n;
  return FromW(p, n);
}

bool TWinClipboardText::WriteText(const String& text) { return WriteClipboardText(owner_, text); }

bool ClipboardHoldsFileList() { return IsClipboardFormatAvailable(CF_HDROP); }

String ClipboardFirstFileName() {
  if (!ClipboardHoldsFileList()) return {};
  ClipboardOpen open(nullptr);
  if (!open) return {};
  const HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  // The index 0xFFFFFFFF asks for the number of files; an empty list ends here.
  if (!drop || DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
  wchar_t name[MAX_PATH + 1] = {};
  const UINT n = DragQueryFileW(drop, 0, name, MAX_PATH + 1);
  return FromW(name, std::min<size_t>(n, MAX_PATH));
}

bool ClipboardHoldsBitmap() {
  // Windows derives each of these formats from the other, so one is enough for both ways of
  // saving.
  return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
}

bool EmptySystemClipboard(HWND owner) {
  ClipboardOpen open(owner);
  // The clipboard can only be emptied while open, so a failed open skips the call and returns
  // false.
  return open && EmptyClipboard();
}

bool SaveClipboardBitmapAs(const String& path, TImageFormat format) {
  if (!ClipboardHoldsBitmap()) return false;
  return format == TImageFormat::Bmp ? WriteBmpFile(path) : WriteEncodedFile(path, format);
}

std::optional<String> ShowSaveDialog(HWND owner, const TSaveDialogRequest& request) {
  // The dialog takes the extension without "*.".
  String ext = request.defaultExt;
  if (StartsWith(ext, u"*.")) ext = ext.substr(2);
  // The flags ask before replacing a file, demand an existing folder and keep the process's
  // current directory unchanged.
  return ShowFileDialog({.owner = owner,
                         .save = true,
                         .filter = request.filter,
                         .title = request.title,
                         .fileName = request.fileName,
                         .defaultExt = ext,
                         .flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR});
}


// --- Typing and grabbing -------------------------------------------------------------

void TWinTextMacroSystem::TypeKeyScript(const String& script) { SendKeyString(script, true); }

// The qx:: prefix selects the free function; without it the method would call itself.
void TWinTextMacroSystem::PasteText(const String& text, bool pressEnter) { qx::PasteText(text, pressEnter); }

bool TWinGrabSystem::ForeignWindowInFront() {
  const HWND front = GetForegroundWindow();
  // No foreground window at all, as can happen during a switch, counts as not foreign.
  return front && front != app_ && front != main_;
}

void TWinGrabSystem::PressCtrlKey(char16_t letter) {
  // Letter keys have the code of the capital: 'c' is 0x63, which as a key code is numpad 3, while
  // 'C' is 0x43.
  const BYTE vk = static_cast<BYTE>(UpperAZ(letter));
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  // Control is released last, so it covers the whole letter press and does not stay down
  // afterwards.
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

void TWinGrabSystem::ProcessMessages() { Application().ProcessMessages(); }

void TWinGrabSystem::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

// --- Clipboard commands ------------------------------------------------------------------

bool TWinClipboardTokenSystem::BringBackTarget() {
  if (!ProgramActive()) return false;
  const HWND target = TargetWindow();
  // The window may have been closed since it was remembered, so the handle is tested before use.
  if (!target || !IsWindow(target)) return false;
  ForceForegroundWindow(target);
  // True means the switch was requested; whether the target really came to the front is not
  // checked.
  return true;
}

void TWinClipboardTokenSystem::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

void TWinClipboardTokenSystem::PressCtrlV() { SendCtrlV(); }

void TWinClipboardTokenSystem::KeyEvent(uint8_t virtualKey, TKeyMove move) {
  // Any move other than Up is sent as a press, so the caller must send the matching Up itself.
  keybd_event(virtualKey, 0, move == TKeyMove::Up ? KEYEVENTF_KEYUP : 0, 0);
}

void TWinClipboardTokenSystem::ProcessMessages() { Application().ProcessMessages(); }

void TWinClipboardTokenSystem::ShowMessage(const String& text) {
  MessageBoxW(owner_, W(text), L"Quorelix", MB_OK);
}

}  // namespace qx
