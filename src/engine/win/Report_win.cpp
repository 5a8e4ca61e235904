/*
 * Gathers the figures for the report and carries out small system changes: the Run value, the
 * shortcut links and the process priority. ReadReportSystemFacts fills one structure from the
 * helpers above it, and a figure that cannot be read keeps its default instead of stopping the
 * rest. ModuleFilePath is the common base: it gives the report its program path, the version
 * reader its default file and the shortcut its target. Failures come back as return values, so
 * showing them is left to the caller.
 */
#include "engine/win/Report_win.h"
#include "support/win/tools_win.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "engine/DateText.h"
#include "support/tools.h"
#include "ui/Com.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

using RegKey = UniqueHandle<RegKeyTraits>;

// For example, version 6.1 build 7601 with a service pack text gives "Windows (Version 6.1, Build
// 7601, Service Pack 1)"; without that text the part after the build number is left out.
String OsVersionText() {
  // RtlGetVersion tells the truth where GetVersionEx is shimmed by the manifest.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW v{};
  // The size must be set before the call, because the function reads it to learn which structure
  // it was given.
  v.dwOSVersionInfoSize = sizeof(v);
  bool ok = false;
  // ntdll is loaded in every Windows process, so its handle is only looked up and must not be
  // freed.
  if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
    auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
    ok = fn && fn(&v) == 0;
  }
  if (!ok) return u"Windows";
  String s = u"Windows (Version " + IntToStr(static_cast<int64_t>(v.dwMajorVersion)) + u"." +
             IntToStr(static_cast<int64_t>(v.dwMinorVersion)) + u", Build " +
             IntToStr(static_cast<int64_t>(v.dwBuildNumber));
  if (v.szCSDVersion[0]) s += u", " + FromW(v.szCSDVersion);
  return s + u")";
}

// Asks for the native system, so a 32-bit program on 64-bit x64 Windows gets X64 here while bits32
// in the report is true. An unlisted processor counts as X86.
TArchitecture NativeArchitecture() {
  SYSTEM_INFO si{};
  ::GetNativeSystemInfo(&si);
  switch (si.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return TArchitecture::X64;
    case PROCESSOR_ARCHITECTURE_ARM: return TArchitecture::Arm;
    case 12 /* PROCESSOR_ARCHITECTURE_ARM64 */: return TArchitecture::Arm64;
    default: return TArchitecture::X86;
  }
}

}  // namespace

// --- Version ------------------------------------------------------------------------
String ModuleFilePath(HMODULE module) {
  // A path that does not fit is cut and the call returns the full buffer size, so only a smaller
  // result proves the path complete. The buffer then doubles, 260 to 520 to 1040, until it fits.
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return FromW(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

// errorCode is written only when nullopt is returned; on success it keeps the caller's value.
std::optional<TFileVersion> TWinVersionSource::ReadFileVersion(uint32_t& errorCode) {
  const String file = moduleFile_.empty() ? ModuleFilePath() : moduleFile_;
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(W(file), &handle);
  if (size == 0) {
    errorCode = ::GetLastError();
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  // Will point into data and not to a copy, so data has to live until the four numbers are taken
  // out.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!::GetFileVersionInfoW(W(file), 0, size, data.data()) ||
      !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO)) {
    errorCode = ::GetLastError();
    return std::nullopt;
  }
  // Each 32-bit half packs two numbers: a high half of 0x00020005 reads as 2 and 5.
  return TFileVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                      HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

// Without an owner the box disables no window; it only holds up the calling thread until it is
// closed.
void TWinVersionSource::ShowMessage(const String& text) {
  ::MessageBoxW(nullptr, W(text), L"Quorelix", MB_OK | MB_ICONWARNING);
}

// --- Report -------------------------------------------------------------------------
TReportSystemFacts ReadReportSystemFacts() {
  TReportSystemFacts f;
  f.programPath = ModuleFilePath();
  f.programSize = FileSize64(f.programPath);
  f.bits32 = sizeof(void*) == 4;
  f.osVersion = OsVersionText();
  f.architecture = NativeArchitecture();
  BOOL composition = FALSE;
  // Both must hold: the call worked and it reported composition as on.
  f.aero = SUCCEEDED(::DwmIsCompositionEnabled(&composition)) && composition;
  if (HDC dc = ::GetDC(nullptr)) {
    f.bitsPerPixel = ::GetDeviceCaps(dc, BITSPIXEL);
    f.pixelsPerInch = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
  }
  f.monitorCount = ::GetSystemMetrics(SM_CMONITORS);
  f.primaryWidth = ::GetSystemMetrics(SM_CXSCREEN);
  f.primaryHeight = ::GetSystemMetrics(SM_CYSCREEN);
  return f;
}

TDateTime TWinReportPort::Now() { return LocalNow(); }

void TWinReportPort::ShowMessageBox(const String& caption, const String& text) {
  ::MessageBoxW(owner_, W(text), W(caption), MB_OK | MB_ICONINFORMATION);
}

// --- Run key ------------------------------------------------------------------------
bool TRegistryRunKey::WriteRunValue(const String& name, const String& data) {
  HKEY raw = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, W(keyPath_), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return false;
  RegKey key(raw);
  // The size is in bytes and includes the terminating null, as REG_SZ expects: "abc" gives (3 + 1)
  // * 2 = 8.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.get(), W(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(W(data)), bytes) ==
         ERROR_SUCCESS;
}

// Opens the key without creating it, so deleting never leaves a new empty key behind. A missing
// key or value returns false.
bool TRegistryRunKey::DeleteRunValue(const String& name) {
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, W(keyPath_), 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return false;
  RegKey key(raw);
  return ::RegDeleteValueW(key.get(), W(name)) == ERROR_SUCCESS;
}

// --- Send to link -------------------------------------------------------------------
bool SetShortcutIn(const String& folder, bool create, const String& name, const String& target,
                   const String& workingFolder) {
  const String link = SendToLinkPath(folder, name);
  if (!create) return ::DeleteFileW(W(link)) != 0;
  // Declared before the COM pointers so that it is destroyed after them; they must be released
  // while COM is still initialised.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  ComPtr<IShellLinkW> shellLink;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.put_void())))
    return false;
  if (FAILED(shellLink->SetPath(W(target))) || FAILED(shellLink->SetWorkingDirectory(W(workingFolder))))
    return false;
  ComPtr<IPersistFile> file;
  // Nothing reaches the disk before Save; the earlier steps only fill the object in memory.
  return SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, file.put_void())) &&
         SUCCEEDED(file->Save(W(link), TRUE));
}

bool SetProgramShortcut(bool create, const String& name) {
  wchar_t sendTo[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_SENDTO, nullptr, 0, sendTo))) return false;
  const String program = ModuleFilePath();
  return SetShortcutIn(FromW(sendTo), create, name, program, ExtractFileDir(program));
}

// --- Priority ---------------------------------------------------------------------------

DWORD PriorityClassValue(TPriorityClass priority) {
  switch (priority) {
    case TPriorityClass::High: return HIGH_PRIORITY_CLASS;
    case TPriorityClass::AboveNormal: return ABOVE_NORMAL_PRIORITY_CLASS;
    case TPriorityClass::BelowNormal: return BELOW_NORMAL_PRIORITY_CLASS;
    case TPriorityClass::Idle: return IDLE_PRIORITY_CLASS;
    case TPriorityClass::Normal: break;
  }
  // Normal arrives here through its break, as does any value outside the enumeration.
  return NORMAL_PRIORITY_CLASS;
}

// The leading :: is needed, since the plain name would find this method and not the system
// function.
void TWinProcessPriority::SetPriorityClass(TPriorityClass priority) {
  ::SetPriorityClass(::GetCurrentProcess(), PriorityClassValue(priority));
}

}  // namespace qx
