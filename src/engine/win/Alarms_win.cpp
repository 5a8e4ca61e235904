#include "engine/win/Alarms_win.h"

#include <mmsystem.h>

#include "support/TextFile.h"
#include "ui/WinText.h"

namespace qx {

namespace {
constexpr char16_t kAlias[] = u"qxsound";
}

String MciOpenCommand(const String& path) {
  // MCI has no escape for a double quote; a path cannot hold one anyway.
  String clean;
  for (char16_t c : path)
    if (c != u'"') clean += c;
  return u"open \"" + clean + u"\" type mpegvideo alias " + kAlias;
}

TMciPlayer::~TMciPlayer() { Send(String(u"close ") + kAlias); }

void TMciPlayer::Send(const String& command) {
  last_ = command;
  ::mciSendStringW(W(command), nullptr, 0, nullptr);
}

bool TMciPlayer::FileExists(const String& path) { return qx::FileExists(path); }

void TMciPlayer::Play(const String& path) {
  Send(String(u"close ") + kAlias);
  Send(MciOpenCommand(path));
  Send(String(u"play ") + kAlias);
}

void MessageBoxWithAppIcon(HWND owner, const String& caption, const String& text) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The program's icon is the resource "MAINICON", or the first icon (id 1).
  const bool named = ::FindResourceW(instance, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */) != nullptr;
  MSGBOXPARAMSW p{};
  p.cbSize = sizeof(p);
  p.hwndOwner = owner;
  p.hInstance = instance;
  p.lpszText = W(text);
  p.lpszCaption = W(caption);
  p.dwStyle = MB_OK | MB_USERICON;
  p.lpszIcon = named ? L"MAINICON" : MAKEINTRESOURCEW(1);
  if (!::MessageBoxIndirectW(&p)) {
    // No icon resource (a test program): the box still has to appear.
    ::MessageBoxW(owner, W(text), W(caption), MB_OK);
  }
}

void DefaultBeep() { ::MessageBeep(MB_OK); }

}  // namespace qx
