#include "engine/win/SystemTokens_win.h"

#include <mmsystem.h>
#include <shellapi.h>

#include "support/tools.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

constexpr wchar_t kCdAlias[] = L"qxcdtray";

}  // namespace

void TWinSystemActions::EmptyRecycleBin() {
  // Looked up at run time: when the shell library or its function is missing
  // the command does nothing.
  using EmptyFn = HRESULT(WINAPI*)(HWND, LPCSTR, DWORD);
  const UniqueModule shell(LoadLibraryW(L"Shell32.dll"));
  if (!shell) return;
  if (auto fn = reinterpret_cast<EmptyFn>(reinterpret_cast<void*>(GetProcAddress(shell.get(), "SHEmptyRecycleBinA"))))
    fn(owner_, "", SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI);
}

void TWinSystemActions::PressKey(uint8_t virtualKey) {
  INPUT keys[2] = {KeyInput(virtualKey, false), KeyInput(virtualKey, true)};
  SendInput(2, keys, sizeof(INPUT));
  if (processMessages_) processMessages_();
}

void TWinSystemActions::PressWindowsS() {
  INPUT keys[4] = {KeyInput(VK_LWIN, false), KeyInput('S', false), KeyInput('S', true), KeyInput(VK_LWIN, true)};
  SendInput(4, keys, sizeof(INPUT));
}

void TWinSystemActions::StartScreenSaver() { PostMessageW(mainWindow_, WM_SYSCOMMAND, SC_SCREENSAVE, 0); }

void TWinSystemActions::LockWorkstation() { LockWorkStation(); }

double TWinSystemActions::GetMasterVolume() { return qx::GetMasterVolume(); }

void TWinSystemActions::SetMasterVolume(double level) { qx::SetMasterVolume(level); }

std::vector<String> CdTrayCommands(const String& drive, bool close) {
  const String alias = FromW(kCdAlias);
  const String device = drive.empty() ? String(u"cdaudio") : drive + u": type cdaudio";
  return {u"open " + device + u" alias " + alias + u" shareable",
          u"set " + alias + (close ? u" door closed wait" : u" door open wait"), u"close " + alias};
}

void TWinSystemActions::CdTrayOpenClose(const String& drive, bool close) {
  // A missing drive or device fails at the first step; nothing is reported,
  // and the device is closed whatever happened to the door.
  const std::vector<String> commands = CdTrayCommands(drive, close);
  if (mciSendStringW(W(commands[0]), nullptr, 0, nullptr) != 0) return;
  mciSendStringW(W(commands[1]), nullptr, 0, nullptr);
  mciSendStringW(W(commands[2]), nullptr, 0, nullptr);
}

}  // namespace qx
