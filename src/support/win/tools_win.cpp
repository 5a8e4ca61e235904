#include "support/win/tools_win.h"

#include <bcrypt.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cstring>
#include <functional>
#include <vector>

#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Com.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// A keyword's program run for its output is waited for without a limit, while
// the launcher keeps answering: the user ends it by ending that program, or by
// closing Quorelix, which ends it. The start-apps export is bounded: it starts
// PowerShell, which can be slow on a cold start but must not hang the import.
constexpr DWORD kStartAppsLimitMs = 120000;


String DecodeCodePage(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring w(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), w.data(), n);
  String text = FromW(w);
  // A program may write zeros (UTF-16 output, padding); they end no text here.
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  return text;
}

// What one capture came to.
struct CaptureRun {
  CapturedOutput::Status status = CapturedOutput::Status::NotStarted;
  std::string bytes;
};

// A pipe whose read end can be waited on with a limit: the child writes into
// the inheritable client end, the reader's end is overlapped.
bool CreateCapturePipe(UniqueKernelHandle& readEnd, UniqueKernelHandle& writeEnd) {
  static std::atomic<unsigned> serial{0};
  wchar_t name[96];
  swprintf(name, 96, L"\\\\.\\pipe\\qx-capture-%lu-%u-%llu", GetCurrentProcessId(), serial.fetch_add(1),
           static_cast<unsigned long long>(GetTickCount64()));
  HANDLE rd = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
  if (rd == INVALID_HANDLE_VALUE) return false;
  readEnd.reset(rd);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE wr = CreateFileW(name, GENERIC_WRITE, 0, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (wr == INVALID_HANDLE_VALUE) return false;
  writeEnd.reset(wr);
  return true;
}

// Starts a program hidden with its output and error on a pipe, and collects
// every byte until the program ends, within limitMs (INFINITE: no limit). Only the child's end of
// the pipe is inheritable, and where the system allows it the child inherits
// nothing else. A program still running at the limit, or when stop is
// signalled, is ended together with the programs it started; once the program
// has ended, a program it left holding the pipe is not waited for beyond what
// is already written.
CaptureRun CaptureProcess(const String& application, String commandLine, const String& folder,
                          DWORD limitMs, HANDLE stop) {
  CaptureRun run;
  UniqueKernelHandle readEnd, writeEnd;
  if (!CreateCapturePipe(readEnd, writeEnd)) return run;
  HANDLE wr = writeEnd.get();

  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE inherit[2] = {wr, nullptr};
  DWORD count = 1, info = 0;
  if (input && input != INVALID_HANDLE_VALUE && GetHandleInformation(input, &info) &&
      (info & HANDLE_FLAG_INHERIT))
    inherit[count++] = input;

  auto start = [&](bool withList, PROCESS_INFORMATION& pi) {
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof(STARTUPINFOW);
    si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = input;
    si.StartupInfo.hStdOutput = wr;
    si.StartupInfo.hStdError = wr;
    std::vector<char> attrBuf;
    SIZE_T size = 0;
    DWORD flags = CREATE_SUSPENDED;  // joins the job before it runs
    if (withList) {
      InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
      attrBuf.resize(size);
      auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
      if (size == 0 || !InitializeProcThreadAttributeList(attrs, 1, 0, &size)) return false;
      if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit,
                                     count * sizeof(HANDLE), nullptr, nullptr)) {
        DeleteProcThreadAttributeList(attrs);
        return false;
      }
      si.StartupInfo.cb = sizeof si;
      si.lpAttributeList = attrs;
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    String cmd = commandLine;  // CreateProcessW may write into it
    const BOOL ok = CreateProcessW(application.empty() ? nullptr : W(application),
                                   reinterpret_cast<wchar_t*>(cmd.data()), nullptr, nullptr, TRUE,
                                   flags, nullptr, folder.empty() ? nullptr : W(folder),
                                   &si.StartupInfo, &pi);
    if (si.lpAttributeList) DeleteProcThreadAttributeList(si.lpAttributeList);
    return ok != FALSE;
  };

  // Where the system refuses the handle list (or a handle in it), the plain
  // start still inherits only handles marked inheritable.
  PROCESS_INFORMATION pi{};
  const bool started = start(true, pi) || start(false, pi);
  writeEnd.reset();  // the pipe breaks when the child's copies close
  if (!started) return run;
  UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  // The programs it starts belong to the same job, so that stopping ends them
  // too; where no job can be made, stopping ends the program alone.
  UniqueKernelHandle job(CreateJobObjectW(nullptr, nullptr));
  if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
  ResumeThread(thread.get());
  run.status = CapturedOutput::Status::Finished;

  UniqueKernelHandle readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!readDone) {
    TerminateProcess(process.get(), 1);
    run.status = CapturedOutput::Status::NotStarted;
    return run;
  }
  constexpr DWORD kDrainMs = 300;  // after the program's end: output still on its way
  const ULONGLONG deadline = limitMs == INFINITE ? ~0ULL : GetTickCount64() + limitMs;
  bool ended = false, stopNow = false;
  char block[4096];
  for (;;) {
    OVERLAPPED ov{};
    ov.hEvent = readDone.get();
    ResetEvent(ov.hEvent);
    DWORD got = 0;
    if (!ReadFile(readEnd.get(), block, sizeof block, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
      break;  // the pipe is broken: every writer has closed it
    bool complete = false;
    while (!complete && !stopNow) {
      const ULONGLONG now = GetTickCount64();
      DWORD wait = deadline == ~0ULL ? INFINITE : now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
      if (ended) wait = std::min(wait, kDrainMs);
      // The read first, then the program's end (until seen), then the stop.
      HANDLE handles[3] = {ov.hEvent};
      DWORD n = 1;
      const bool watchProcess = !ended;
      if (watchProcess) handles[n++] = process.get();
      if (stop) handles[n++] = stop;
      const DWORD r = WaitForMultipleObjects(n, handles, FALSE, wait);
      if (r == WAIT_OBJECT_0) {
        complete = true;
      } else if (watchProcess && r == WAIT_OBJECT_0 + 1) {
        ended = true;
      } else if (r == WAIT_TIMEOUT && ended && GetTickCount64() < deadline) {
        stopNow = true;  // the program is gone; a leftover holds the pipe
      } else {
        // The limit passed, or the program is to stop.
        if (!ended) run.status = CapturedOutput::Status::TimedOut;
        stopNow = true;
      }
    }
    if (!complete) {
      CancelIoEx(readEnd.get(), &ov);
      GetOverlappedResult(readEnd.get(), &ov, &got, TRUE);
      if (got > 0) run.bytes.append(block, got);
      break;
    }
    if (!GetOverlappedResult(readEnd.get(), &ov, &got, FALSE)) break;
    run.bytes.append(block, got);
  }
  if (run.status == CapturedOutput::Status::TimedOut) {
    if (job) TerminateJobObject(job.get(), 1);
    TerminateProcess(process.get(), 1);
  } else if (!ended) {
    WaitForSingleObject(process.get(), kDrainMs);
  }
  return run;
}

// Runs a capture to its end without holding up the windows: on the main
// thread it runs on a worker while messages are handled, and the program is
// stopped when the launcher is asked to quit meanwhile.
CaptureRun CaptureAnswering(const String& application, const String& commandLine, const String& folder,
                            DWORD limitMs) {
  CaptureRun run;
  UniqueKernelHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE stopEvent = stop.get();
  Application().RunWhileAnswering(
      [&] { run = CaptureProcess(application, commandLine, folder, limitMs, stopEvent); },
      [stopEvent] {
        if (stopEvent) SetEvent(stopEvent);
      });
  return run;
}

String SystemDirectory() {
  wchar_t buf[MAX_PATH];
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? FromW(buf, n) : String();
}

// A text as a PowerShell single-quoted literal: nothing inside is interpreted
// except the quote characters, which are doubled (PowerShell takes the
// typographic single quotes for quotes as well).
String PowerShellLiteral(StringView text) {
  String r = u"'";
  for (char16_t c : text) {
    if (c == u'\'' || c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B) r += c;
    r += c;
  }
  return r + u"'";
}

// Standard base64 of the UTF-16LE bytes, the form PowerShell's
// -EncodedCommand takes.
String EncodedCommand(StringView script) {
  static constexpr char16_t kB64[] =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  for (char16_t c : script) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  String out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint8_t(bytes[i + 2]);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += two ? kB64[(v >> 6) & 63] : u'=';
    out += u'=';
  }
  return out;
}

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
  std::vector<INPUT> inputs;
  for (const auto& [vk, up] : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  }
  SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Formats whose data is a plain memory block the clipboard hands out and
// takes back as such.
bool IsMemoryFormat(UINT f) {
  switch (f) {
    case CF_TEXT: case CF_OEMTEXT: case CF_UNICODETEXT: case CF_DIB: case CF_DIBV5:
    case CF_HDROP: case CF_LOCALE: case CF_SYLK: case CF_DIF: case CF_TIFF: case CF_RIFF:
    case CF_WAVE: case CF_PENDATA:
      return true;
    default:
      return f >= 0xC000 && f <= 0xFFFF;  // registered formats
  }
}

// Everything the clipboard held, to be put back after a paste.
class ClipboardSnapshot {
 public:
  ClipboardSnapshot() = default;
  ClipboardSnapshot(const ClipboardSnapshot&) = delete;
  ClipboardSnapshot& operator=(const ClipboardSnapshot&) = delete;
  ~ClipboardSnapshot() {
    if (emf_) DeleteEnhMetaFile(emf_);
    if (bitmap_) DeleteObject(bitmap_);
  }

  // Reads the open clipboard.
  void Take() {
    const bool hasDib = IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_DIBV5);
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
      HANDLE h = GetClipboardData(f);
      if (!h) continue;
      if (IsMemoryFormat(f)) {
        const SIZE_T size = GlobalSize(h);
        const void* p = GlobalLock(h);
        if (!p) continue;
        blocks_.push_back({f, std::string(static_cast<const char*>(p), size)});
        GlobalUnlock(h);
      } else if (f == CF_ENHMETAFILE && !emf_) {
        emf_ = CopyEnhMetaFile(static_cast<HENHMETAFILE>(h), nullptr);
      } else if (f == CF_BITMAP && !hasDib && !bitmap_) {
        bitmap_ = static_cast<HBITMAP>(CopyImage(h, IMAGE_BITMAP, 0, 0, 0));
      }
    }
  }

  // Writes back into the open, emptied clipboard; the clipboard owns what it takes.
  void Restore() {
    for (const auto& b : blocks_) {
      HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, b.data.size() ? b.data.size() : 1);
      if (!g) continue;
      if (void* p = GlobalLock(g)) {
        memcpy(p, b.data.data(), b.data.size());
        GlobalUnlock(g);
      }
      if (!SetClipboardData(b.format, g)) GlobalFree(g);
    }
    if (emf_ && SetClipboardData(CF_ENHMETAFILE, emf_)) emf_ = nullptr;
    if (bitmap_ && SetClipboardData(CF_BITMAP, bitmap_)) bitmap_ = nullptr;
    MarkOwnClipboardWrite();
  }

 private:
  struct Block {
    UINT format;
    std::string data;
  };
  std::vector<Block> blocks_;
  HENHMETAFILE emf_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

bool PutClipboardText(const String& text) {
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!g) return false;
  void* p = GlobalLock(g);
  if (!p) {
    GlobalFree(g);
    return false;
  }
  memcpy(p, text.c_str(), bytes);
  GlobalUnlock(g);
  if (SetClipboardData(CF_UNICODETEXT, g)) {
    MarkOwnClipboardWrite();
    return true;
  }
  GlobalFree(g);
  return false;
}

}  // namespace

// --- The system implementation ------------------------------------------------

std::optional<String> TWinToolsSystem::ExpandEnvironment(const String& text) {
  const DWORD n = ExpandEnvironmentStringsW(W(text), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring buf(n, L'\0');
  const DWORD m = ExpandEnvironmentStringsW(W(text), buf.data(), n);
  if (m == 0 || m > n) return std::nullopt;
  return FromW(buf.c_str());
}

bool TWinToolsSystem::FileExistsQuiet(const String& path) {
  if (path.empty()) return false;
  QuietErrors quiet;
  const DWORD attr = GetFileAttributesW(W(path));
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link counts only when its target is there.
  UniqueKernelHandle h(CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return h && GetFileInformationByHandle(h.get(), &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool TWinToolsSystem::DirectoryExistsQuiet(const String& path) {
  if (path.empty()) return false;
  QuietErrors quiet;
  const DWORD attr = GetFileAttributesW(W(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t TWinToolsSystem::FileSize(const String& path) {
  if (path.empty()) return -1;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(path), &fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FindClose(h);
  return int64_t(uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow);
}

String TWinToolsSystem::ResolveShortcutTarget(const String& linkFile) {
  // COM for the calling thread: callers run on worker threads too.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return {};
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())) ||
      FAILED(file->Load(W(linkFile), STGM_READ)))
    return {};
  link->Resolve(nullptr, SLR_NO_UI | SLR_NOSEARCH | SLR_NOTRACK | SLR_NOUPDATE);
  wchar_t buf[MAX_PATH * 4] = {};
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (SUCCEEDED(link->GetIDList(&pidl)) && pidl) {
    const bool ok = SHGetPathFromIDListW(pidl, buf);
    CoTaskMemFree(pidl);
    if (ok && buf[0]) return FromW(buf);
  }
  buf[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH))) return FromW(buf);
  return {};
}

bool TWinToolsSystem::CreateShortcut(const String& target, const String& linkFile,
                                     const String& description, const String& arguments) {
  // COM for the calling thread: callers run on worker threads too.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return false;
  link->SetArguments(W(arguments));
  link->SetDescription(W(description));
  if (FAILED(link->SetPath(W(target)))) return false;
  ComPtr<IPersistFile> file;
  return SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.put_void())) &&
         SUCCEEDED(file->Save(W(linkFile), TRUE));
}

String TWinToolsSystem::SpecialFolderPath(int folderId) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, folderId, nullptr, 0, buf))) return {};
  return FromW(buf);
}

String TWinToolsSystem::AppPath(const String& programName) {
  return GetAppPathUnder(HKEY_LOCAL_MACHINE, programName);
}

CapturedOutput TWinToolsSystem::RunAndCapture(const String& program, const String& parameters,
                                             const String& folder) {
  CapturedOutput out;
  if (program.empty()) return out;  // no search: the program is named by its path
  const CaptureRun run = CaptureAnswering(program, u" " + parameters, folder, INFINITE);
  out.status = run.status;
  out.limitMs = 0;
  // Decoded once, so that a character split across two reads stays whole.
  out.text = DecodeCodePage(CP_ACP, run.bytes);
  return out;
}

bool TWinToolsSystem::ExportStartApps(const String& folder, const String& fileName) {
  bool started = false;
  qx::ExportStartApps(folder, fileName, &started);
  return started;
}

uint32_t TWinToolsSystem::SystemColor(int index) { return GetSysColor(index); }

String TWinToolsSystem::KeyName(int virtualKey) {
  const UINT scan = MapVirtualKeyW(UINT(virtualKey), MAPVK_VK_TO_VSC);
  if (scan == 0) return {};
  wchar_t buf[64] = {};
  const int n = GetKeyNameTextW(LONG(scan << 16), buf, 64);
  return n > 0 ? FromW(buf, size_t(n)) : String();
}

int TWinToolsSystem::WindowsVersionCode() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof vi;
  if (!GetVersionExW(&vi)) return 1;
  const TPlatformFamily family = vi.dwPlatformId == VER_PLATFORM_WIN32_NT ? TPlatformFamily::NT
                                 : vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS
                                     ? TPlatformFamily::Win9x
                                     : TPlatformFamily::Other;
  return WindowsVersionCodeOf(family, vi.dwMajorVersion, vi.dwMinorVersion);
}

bool TWinToolsSystem::RandomBytes(uint8_t* out, size_t count) {
  // Loaded by name so that the programs need no import library for it.
  using GenRandom = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
  static const GenRandom gen = [] {
    HMODULE m = LoadLibraryW(L"bcrypt.dll");
    return m ? reinterpret_cast<GenRandom>(reinterpret_cast<void*>(GetProcAddress(m, "BCryptGenRandom")))
             : GenRandom(nullptr);
  }();
  if (!gen) return false;
  while (count > 0) {
    const ULONG chunk = ULONG(std::min<size_t>(count, 1u << 20));
    if (gen(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return false;
    out += chunk;
    count -= chunk;
  }
  return true;
}

namespace {

bool WithEndpointVolume(const std::function<void(IAudioEndpointVolume*)>& use) {
  // COM for the calling thread: callers run on worker threads too.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  ComPtr<IMMDeviceEnumerator> devices;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), devices.put_void())))
    return false;
  ComPtr<IMMDevice> device;
  if (FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, device.put()))) return false;
  ComPtr<IAudioEndpointVolume> volume;
  if (FAILED(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr,
                              volume.put_void())))
    return false;
  use(volume.get());
  return true;
}

}  // namespace

void TWinToolsSystem::SetMasterVolume(double level) {
  if (!(level >= 0.0 && level <= 1.0)) return;
  WithEndpointVolume([&](IAudioEndpointVolume* v) { v->SetMasterVolumeLevelScalar(float(level), nullptr); });
}

double TWinToolsSystem::GetMasterVolume() {
  float level = 0;
  bool ok = false;
  WithEndpointVolume([&](IAudioEndpointVolume* v) { ok = SUCCEEDED(v->GetMasterVolumeLevelScalar(&level)); });
  return ok ? double(level) : 0.0;
}

namespace {

// The clipboard wants an owner window for SetClipboardData to be reliable. It
// lives only while the clipboard is open, so that no one waits on a window
// whose thread sleeps through the paste delays.
class ClipboardSession {
 public:
  ClipboardSession()
      : owner_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr)) {
    // Other programs (clipboard managers) may hold the clipboard for a moment;
    // a paste that could not put back what was there would lose it.
    for (int round = 0; round < 20 && !open_; ++round) open_ = OpenClipboardRetry(owner_);
  }
  ~ClipboardSession() {
    if (open_) CloseClipboard();
    if (owner_) DestroyWindow(owner_);
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool open() const { return open_; }

 private:
  HWND owner_;
  bool open_ = false;
};

}  // namespace

void TWinToolsSystem::PasteText(const String& text, const TPasteDelays& delays, bool pressEnter) {
  ClipboardSnapshot saved;
  bool placed = false;
  {
    ClipboardSession clip;
    if (!clip.open()) return;  // without the clipboard there is nothing safe to paste
    saved.Take();
    EmptyClipboard();
    placed = PutClipboardText(text);
  }
  if (placed) {
    Sleep(DWORD(std::max(delays.before, 0)));
    SendCtrlV();
    Sleep(DWORD(std::max(delays.after, 0)));
    if (pressEnter) SendEnter();
    Sleep(DWORD(std::max(delays.final, 0)));
  }
  ClipboardSession clip;
  if (clip.open()) {
    EmptyClipboard();
    saved.Restore();
  }
}

void InstallWinTools() {
  static TWinToolsSystem system;
  SetToolsSystem(&system);
}

// --- Windows-only routines ------------------------------------------------------

String GetParamsAfterSwitch(StringView sw) {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (n == 0) {
      exe.clear();
      break;
    }
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  return GetParamsAfterSwitch(FromW(GetCommandLineW()), FromW(exe), sw);
}

String GetAppPathUnder(HKEY root, const String& programName) {
  if (programName.empty()) return {};
  const String key = u"software\\microsoft\\windows\\currentversion\\app paths\\" + programName;
  HKEY raw = nullptr;
  if (RegOpenKeyExW(root, W(key), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return {};
  UniqueRegKey k(raw);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(buf.size() * sizeof(wchar_t));
  if (RegQueryValueExW(k.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                       &size) != ERROR_SUCCESS)
    return {};
  return FromW(buf.c_str());
}

String ExportStartApps(const String& folder, const String& fileName, bool* started) {
  if (started) *started = false;
  const String system = SystemDirectory();
  if (system.empty()) return {};
  // The path travels as a PowerShell literal inside an encoded command, with
  // no command shell in between: no quote, "%" or wildcard in it can change
  // what runs.
  String path = folder;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += fileName;
  const String script = u"Get-StartApps | Export-Csv -LiteralPath " + PowerShellLiteral(path) +
                        u" -Delimiter ';' -NoTypeInformation -Encoding UTF8";
  const String exe = system + u"\\WindowsPowerShell\\v1.0\\powershell.exe";
  const String cmd = u"\"" + exe + u"\" -NoProfile -NonInteractive -EncodedCommand " +
                     EncodedCommand(script);
  const CaptureRun run = CaptureAnswering(exe, cmd, system, kStartAppsLimitMs);
  if (run.status == CapturedOutput::Status::NotStarted) return {};
  if (run.status == CapturedOutput::Status::TimedOut) {
    // A list cut short would drop every app it did not reach.
    DeleteFileW(W(path));
    return {};
  }
  if (started) *started = true;
  return DecodeCodePage(CP_OEMCP, run.bytes);
}

bool PickIconDialog(HWND owner, String& iconPath, int& iconIndex) {
  wchar_t buf[260] = {};
  const size_t n = std::min<size_t>(iconPath.size(), 259);
  memcpy(buf, iconPath.data(), n * sizeof(wchar_t));
  int index = iconIndex;
  if (!PickIconDlg(owner, buf, 260, &index)) return false;
  iconPath = FromW(buf);
  iconIndex = index;
  return true;
}

uint32_t GetIdleTime() {
  LASTINPUTINFO lii{sizeof lii, 0};
  if (!GetLastInputInfo(&lii)) return 0;
  return IdleTimeFrom(GetTickCount(), lii.dwTime);
}

bool ForceForegroundWindow(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  const DWORD foreThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  const DWORD thisThread = GetCurrentThreadId();
  const bool attach = foreThread != 0 && foreThread != thisThread;
  if (attach) AttachThreadInput(thisThread, foreThread, TRUE);
  const bool ok = SetForegroundWindow(window) != FALSE;
  if (attach) AttachThreadInput(thisThread, foreThread, FALSE);
  return ok;
}

void DigitKeyFilter(char16_t& key) {
  if ((key >= u'0' && key <= u'9') || key == 8) return;
  MessageBoxW(GetActiveWindow(), L"Invalid key", L"Quorelix", MB_OK | MB_ICONWARNING);
  key = 0;
}

void SendCtrlV() { SendKeys({{VK_CONTROL, false}, {'V', false}, {'V', true}, {VK_CONTROL, true}}); }

void SendEnter() { SendKeys({{VK_RETURN, false}, {VK_RETURN, true}}); }

namespace {
UINT OwnWriteFormat() {
  static const UINT format = RegisterClipboardFormatW(L"QuorelixOwnClipboardWrite");
  return format;
}
}  // namespace

void MarkOwnClipboardWrite() {
  const UINT format = OwnWriteFormat();
  if (format == 0) return;
  if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD))) {
    if (void* p = GlobalLock(g)) {
      const DWORD pid = GetCurrentProcessId();
      memcpy(p, &pid, sizeof pid);
      GlobalUnlock(g);
    }
    if (!SetClipboardData(format, g)) GlobalFree(g);
  }
}

bool ClipboardHoldsOwnWrite() {
  const UINT format = OwnWriteFormat();
  return format != 0 && IsClipboardFormatAvailable(format);
}

bool OpenClipboardRetry(HWND owner) {
  for (int i = 0; i < 5; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

bool WriteClipboardText(HWND owner, const String& text) {
  if (!OpenClipboardRetry(owner)) return false;
  const bool ok = EmptyClipboard() && PutClipboardText(text);
  CloseClipboard();
  return ok;
}

double DateTimeFromFileTime(const FILETIME& time) {
  const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // 100 ns ticks from 1601-01-01, which lies 109205 days before 1899-12-30.
  return double(ticks) / 864000000000.0 - 109205.0;
}

double LocalNow() {
  FILETIME utc{}, local{};
  ::GetSystemTimeAsFileTime(&utc);
  ::FileTimeToLocalFileTime(&utc, &local);
  return DateTimeFromFileTime(local);
}

String SearchExePath(const String& name) {
  const String trimmed = Trim(name);
  if (trimmed.empty()) return {};
  wchar_t buf[MAX_PATH];
  const DWORD n = ::SearchPathW(nullptr, W(trimmed), L".exe", MAX_PATH, buf, nullptr);
  if (n == 0 || n >= MAX_PATH) return {};
  return FromW(buf, n);
}

}  // namespace qx
