#include "support/SystemPorts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/TextFile.h"
#include "support/TextFile.h"

namespace qx {

std::atomic<bool> UwpRefreshCancel{false};

namespace {

// Installed once at start, before any worker; the workers call through it.
TToolsSystem g_fallback;
std::atomic<TToolsSystem*> g_installed{nullptr};

}  // namespace

TToolsSystem& ToolsSystem() {
  TToolsSystem* s = g_installed.load();
  return s ? *s : g_fallback;
}

void SetToolsSystem(TToolsSystem* system) { g_installed = system; }

// The fallbacks serve the native build: they use what a plain process has and
// report "not available" for what only Windows provides.

std::optional<String> TToolsSystem::ExpandEnvironment(const String& text) {
  // Like the system: a known name between two "%" is replaced, anything else
  // stays as written.
  String out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t a = text.find(u'%', i);
    if (a == String::npos) break;
    const size_t b = text.find(u'%', a + 1);
    if (b == String::npos) break;
    out.append(text, i, a - i);
    const std::string name = ToUtf8(StringView(text).substr(a + 1, b - a - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) {
      out += FromUtf8(value);
      i = b + 1;
    } else {
      out += u'%';
      out.append(text, a + 1, b - a - 1);
      i = b;  // the closing "%" may open the next name
    }
  }
  out.append(text, i, String::npos);
  return out;
}

bool TToolsSystem::FileExistsQuiet(const String& path) { return FileExists(path); }
bool TToolsSystem::DirectoryExistsQuiet(const String& path) { return DirectoryExists(path); }

int64_t TToolsSystem::FileSize(const String& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(ToFsPath(path), ec);
  return ec ? -1 : int64_t(size);
}

String TToolsSystem::ResolveShortcutTarget(const String&) { return {}; }
bool TToolsSystem::CreateShortcut(const String&, const String&, const String&, const String&) {
  return false;
}
String TToolsSystem::SpecialFolderPath(int) { return {}; }
String TToolsSystem::AppPath(const String&) { return {}; }
CapturedOutput TToolsSystem::RunAndCapture(const String&, const String&, const String&) { return {}; }
bool TToolsSystem::ExportStartApps(const String&, const String&) { return false; }
uint32_t TToolsSystem::SystemColor(int) { return 0; }
String TToolsSystem::KeyName(int) { return {}; }
int TToolsSystem::WindowsVersionCode() { return 1; }

bool TToolsSystem::RandomBytes(uint8_t* out, size_t count) {
#ifndef _WIN32
  if (FILE* f = std::fopen("/dev/urandom", "rb")) {
    const size_t got = std::fread(out, 1, count, f);
    std::fclose(f);
    return got == count;
  }
#endif
  try {
    std::random_device rd;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(rd());
    return true;
  } catch (...) {
    return false;
  }
}

void TToolsSystem::SetMasterVolume(double) {}
double TToolsSystem::GetMasterVolume() { return 0.0; }
void TToolsSystem::PasteText(const String&, const TPasteDelays&, bool) {}

}  // namespace qx
