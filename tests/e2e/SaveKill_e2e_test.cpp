// No save may lose the settings: the real program saves "quorelix.ini" (a
// large keyword list) and "c.dat" (a long clipboard history) over and over
// and is ended from this process at random moments. After every end both
// files are whole, the old or a new version, and the next start reads them
// without asking for recovery.
//
// QX_SAVEKILL_KILLS sets the number of ends (300 by default); QX_SAVEKILL_STRETCH
// multiplies the moments of the ends (1 by default; a slower program, such as
// one under Wine's heap checks, needs more time to reach its saves). QX_SAVEKILL_PART
// "i/n" runs part i of n: its share of the ends, from a random sequence of its
// own, so that the parts can run side by side and together end the program as
// often as one run would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

constexpr int kKeywords = 4000;
constexpr int kClipEntries = 1500;
constexpr char kBom[] = "\xEF\xBB\xBF";

std::string Number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", i);
  return buf;
}

std::string KillTestSettings() {
  SettingsText s;
  // The switch token saves the settings each time it runs.
  s.Keyword("ontop", "$SETSTAYONTOP$");
  for (int i = 0; i < kKeywords; ++i)
    s.Keyword("kw" + Number(i) + ",alias" + Number(i),
              "C:\\Program Files\\Tools " + Number(i) + "\\tool.exe --option-" + Number(i) + " \"$P$\"")
        .Set("comment", "keyword number " + Number(i) + " of the kill test")
        .Set("group", "kill test");
  s.Shown().Set("stayontop", 0).Set("clipboardsniffer", 1).Set("clipboardhours", 876000).Set("backup", 0);
  return s;
}

// Four hex digits per UTF-16 code unit, low byte first, as "c.dat" keeps text.
std::string Hex(const std::string& ascii) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : ascii) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += "00";
  }
  return out;
}

std::string ClipText() {
  std::string s = kBom;
  for (int i = 0; i < kClipEntries; ++i)
    s += "[C" + std::to_string(i) + "]\r\ntxt=" + Hex("clipboard entry " + Number(i) + " of the kill test") +
         "\r\ntime=" + Hex("2025-12-09 12:00:00") + "\r\n\r\n";
  return s;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A whole settings file: every keyword once and in order, the settings
// section, and nothing cut off at the end.
std::string SettingsProblem(const std::string& text) {
  if (text.empty()) return "missing or empty";
  if (text.rfind(kBom, 0) != 0) return "no byte-order mark at the start";
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return "cut off at the end";
  size_t at = 0;
  for (int i = 0; i < kKeywords; ++i) {
    const std::string line = "keywords=kw" + Number(i) + ",alias" + Number(i) + "\r\n";
    at = text.find(line, at);
    if (at == std::string::npos) return "keyword " + Number(i) + " missing or out of order";
  }
  if (Count(text, "\r\nkeywords=") != kKeywords + 1) return "keywords doubled";
  if (Count(text, "\r\n[Setup]\r\n") != 1 || Count(text, "\r\nstayontop=") != 1) return "settings section not whole";
  return {};
}

// A whole history file: sections C0, C1, ... in order, each with its text and
// time, at least as many as before, ending as the writer ends it.
std::string ClipProblem(const std::string& text, int atLeast, int* entries) {
  if (text.rfind(kBom, 0) != 0) return "missing or no byte-order mark";
  if (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0) return "cut off at the end";
  const int n = static_cast<int>(Count(text, "\r\ntxt="));
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const std::string header = "[C" + std::to_string(i) + "]\r\ntxt=";
    at = text.find(header, at);
    if (at == std::string::npos) return "entry " + std::to_string(i) + " missing or out of order";
    const size_t time = text.find("\r\ntime=", at);
    if (time == std::string::npos || time > text.find("\r\n\r\n", at)) return "entry without its time";
  }
  if (Count(text, "\r\ntime=") != static_cast<size_t>(n)) return "times and texts differ in number";
  if (n < atLeast) return "entries lost: " + std::to_string(n) + " of " + std::to_string(atLeast);
  *entries = n;
  return {};
}

std::vector<fs::path> LeftOvers(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == L".tmp") out.push_back(e.path());
  return out;
}

int Stretch() {
  const char* v = std::getenv("QX_SAVEKILL_STRETCH");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 1;
}

int KillCount() {
  const char* v = std::getenv("QX_SAVEKILL_KILLS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 300;
}

long long MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

struct Part {
  int index = 0, count = 1;
};

Part ThisPart() {
  Part p;
  const char* v = std::getenv("QX_SAVEKILL_PART");
  if (v && std::sscanf(v, "%d/%d", &p.index, &p.count) == 2 && p.count > 0 && p.index >= 0 && p.index < p.count)
    return p;
  return {};
}

// This part's share of all ends: the first parts take one more when they do
// not divide evenly.
int KillsOfPart(int all, Part part) { return all / part.count + (part.index < all % part.count ? 1 : 0); }

}  // namespace

TEST(SaveKillE2e, EndingTheProgramDuringSavesNeverLosesTheSettings) {
  LauncherProcess p(KillTestSettings());
  const fs::path ini = p.Folder() / L"quorelix.ini", cdat = p.Folder() / L"c.dat";
  {
    std::FILE* f = _wfopen(cdat.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    const std::string c = ClipText();
    std::fwrite(c.data(), 1, c.size(), f);
    std::fclose(f);
  }
  const Part part = ThisPart();
  std::mt19937 random(20251214 + part.index);
  std::uniform_int_distribution<int> delay(0, 2500);

  const int kills = KillsOfPart(KillCount(), part);
  int clipEntries = kClipEntries;
  std::string before = ReadAll(ini);
  std::map<std::string, int> moments;
  int earliest = 1 << 30, latest = 0, leftovers = 0, saved = 0, clipSaves = 0, drivenTotal = 0;
  long long slowestStart = 0, slowestWindow = 0;

  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const std::string clipBefore = ReadAll(cdat);
    const auto startBegan = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.Start()) << "the start failed: " << p.StartError();
    slowestStart = std::max(slowestStart, MsSince(startBegan));
    const DWORD pid = p.ProcessId();
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    // One end in five is timed from the start (start-up reads the files), the
    // others from the moment the window is there and the saves begin.
    const bool fromStart = k % 5 == 0;
    const int after = (fromStart ? delay(random) : delay(random) * 3 / 5) * Stretch();
    std::atomic<bool> armed{fromStart}, killed{false};
    std::thread killer([&] {
      for (int i = 0; i < 20000 && !armed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(after));
      ::TerminateProcess(process, 77);
      killed = true;
    });

    // Drive saves until the end comes: the switch token rewrites the settings
    // file, each new clipboard text the history file.
    const auto windowBegan = std::chrono::steady_clock::now();
    HWND main = WaitForMain(p, 20000);
    if (main) slowestWindow = std::max(slowestWindow, MsSince(windowBegan));
    armed = true;
    bool windowSeen = main != nullptr;
    int driven = 0;
    if (main) {
      EXPECT_EQ(FindProcessWindow(pid, nullptr, L"Quorelix settings file problem"), nullptr)
          << "the start asked for recovery";
      HWND edit = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
      while (!killed && edit) {
        const wchar_t* line = (driven % 2) ? L"ontop off" : L"ontop on";
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line), SMTO_ABORTIFHUNG, 1000, &r);
        ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        if (driven % 3 == 0) PutOnClipboard(L"kill test " + std::to_wstring(k) + L"." + std::to_wstring(driven));
        ++driven;
        ::Sleep(10);
      }
    }
    killer.join();
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
    p.WaitForExit(10000);
    p.Stop();
    drivenTotal += driven;

    const std::string now = ReadAll(ini);
    const std::string problem = SettingsProblem(now);
    ASSERT_EQ(problem, "") << "after an end " << after << " ms after the " << (fromStart ? "start" : "window")
                           << "; the file ends:\n"
                           << now.substr(now.size() > 600 ? now.size() - 600 : 0);
    int entries = 0;
    const std::string clip = ReadAll(cdat);
    const std::string clipProblem = ClipProblem(clip, clipEntries, &entries);
    ASSERT_EQ(clipProblem, "") << "after an end " << after << " ms after the " << (fromStart ? "start" : "window");

    // Where the end hit: a temporary file left behind means during a write.
    const std::vector<fs::path> tmp = LeftOvers(p.Folder());
    bool iniTmp = false, clipTmp = false;
    for (const fs::path& t : tmp) {
      const std::wstring name = t.filename().wstring();
      iniTmp |= name.rfind(L"quorelix.ini.", 0) == 0;
      clipTmp |= name.rfind(L"c.dat.", 0) == 0;
      std::error_code ec;
      fs::remove(t, ec);
    }
    leftovers += static_cast<int>(tmp.size());
    std::string moment = !windowSeen         ? "during start-up"
                         : iniTmp && clipTmp ? "while writing both files"
                         : iniTmp            ? "while writing quorelix.ini"
                         : clipTmp           ? "while writing c.dat"
                         : now != before     ? "between saves"
                                             : "before the first save";
    ++moments[moment];
    if (now != before) ++saved;
    if (clip != clipBefore) ++clipSaves;
    earliest = std::min(earliest, after);
    latest = std::max(latest, after);
    before = now;
    clipEntries = entries;
  }

  // A last start reads what the last end left, without a question.
  HWND main = StartAndWait(p, L"", 20000);
  ASSERT_NE(main, nullptr) << p.StartError();
  EXPECT_EQ(FindProcessWindow(p.ProcessId(), nullptr, L"Quorelix settings file problem"), nullptr);
  p.Stop();
  EXPECT_EQ(SettingsProblem(ReadAll(ini)), "");

  std::printf("[ save kill ] part %d of %d: %d ends, %d to %d ms after the start or the window; %d changed quorelix.ini, %d changed c.dat, "
              "%d save requests, %d temporary files left behind\n",
              part.index + 1, part.count, kills, earliest, latest, saved, clipSaves, drivenTotal, leftovers);
  std::printf("[ save kill ]   slowest start %lld ms, slowest main window after a start %lld ms\n", slowestStart,
              slowestWindow);
  for (const auto& [moment, n] : moments) std::printf("[ save kill ]   %4d %s\n", n, moment.c_str());
  RecordProperty("kills", kills);
  EXPECT_GT(saved, 0) << "no end came after a save";
}
