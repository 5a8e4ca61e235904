// Keystroke to painted list in the running launcher under Wine. The launcher
// writes each keystroke's handling time, up to the painted list, into the file
// QX_KEY_TIMING names; this program prepares a data folder, types a sequence
// of keys into the launcher's line with SendInput, waits for each key's line
// in that file before the next key, and prints the median, the 95th
// percentile and the worst. Not part of the test run; see bench/wine_keys.sh.
//
//   qxkeysbench.exe prepare FOLDER TREE [KEYWORDS] [HISTORY]
//     Writes FOLDER\quorelix.ini (KEYWORDS keywords, default 10000, and
//     HISTORY history entries, default 1000, with TREE as the index folder),
//     starts FOLDER\quorelix64.exe once, rebuilds the index through a keyword
//     that runs $REFRESHINDEX$, and ends the launcher, which writes the index
//     cache ("scancache.dat") that the typing runs read at start.
//   qxkeysbench.exe type FOLDER TIMINGFILE
//     Starts the launcher with the cached index, types the sequence and
//     prints the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The pause between one key's painted list and the next key, in milliseconds.
constexpr DWORD kPauseMs = 60;

// --- Names -----------------------------------------------------------------------------

// The syllables the keyword names are made of; bench/wine_keys.sh makes the
// indexed file names of the same ones, so typed words find both.
const char* const kSyllables[] = {"pro", "ject", "note", "pad", "mail", "re", "port", "data", "base", "win",
                                  "dow", "code", "edit", "or",  "ter",  "min", "al",   "pic", "ture", "view",
                                  "mu",  "sic", "play", "er",   "calc", "ul",  "at",   "doc", "share", "net"};

std::string Name(std::mt19937& rng) {
  std::uniform_int_distribution<int> syllable(0, std::size(kSyllables) - 1), count(2, 4), sep(0, 5);
  std::string s;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && sep(rng) == 0) s += ' ';
    s += kSyllables[syllable(rng)];
  }
  return s;
}

// --- The data folder ---------------------------------------------------------------------

bool WriteIni(const std::wstring& folder, const std::wstring& tree, int keywords, int history) {
  std::mt19937 rng(34);
  std::string ini = "\xEF\xBB\xBF[Setup]\r\nhide=0\r\nautoindex=0\r\ncacheindex=1\r\nscanwindowsitems=0\r\n"
                    "indexuwp=0\r\nmaxhistory=" +
                    std::to_string(history) + "\r\n";
  std::string treeUtf8(tree.begin(), tree.end());  // the script's folders are ASCII
  ini += "scandirs=\"" + treeUtf8 + "\",\"*\",\"4\"|\r\n\r\n";
  // Programs with a file of their own, web pages, folders and programs alone.
  const char* const commands[] = {"C:\\windows\\notepad.exe C:\\notes\\", "C:\\windows\\system32\\cmd.exe /k echo ",
                                  "https://example.org/", "C:\\windows\\system32\\", "C:\\windows\\regedit.exe"};
  std::vector<std::string> names;
  for (int i = 0; i < keywords; ++i) {
    std::string name = Name(rng);
    // Some names repeat with a number, as users number their variants.
    if (i % 7 == 0) name += std::to_string(i % 13);
    names.push_back(name);
    const size_t kind = i % std::size(commands);
    ini += "[W]\r\nkeywords=" + name + "\r\ncommand=" + commands[kind] +
           (kind < 3 ? std::to_string(i) + (kind == 0 ? ".txt" : "") : std::string()) + "\r\n\r\n";
  }
  // History entries are what was run: keyword names and typed text.
  ini += "[History]\r\n";
  for (int i = 0; i < history; ++i) {
    const std::string entry = i % 3 == 2 ? Name(rng) + " " + std::to_string(i) : names[rng() % names.size()];
    ini += "H" + std::to_string(i) + "=" + entry + "\r\n";
  }
  // The keyword the preparation runs to index the folder.
  ini += "\r\n[W]\r\nkeywords=qxbenchreindex\r\ncommand=$REFRESHINDEX$\r\n";
  std::ofstream out(std::filesystem::path(folder + L"\\quorelix.ini"), std::ios::binary);
  out << ini;
  return static_cast<bool>(out);
}

// --- The launcher --------------------------------------------------------------------------

struct Launcher {
  PROCESS_INFORMATION pi{};
  HWND main = nullptr;
  HWND edit = nullptr;
};

template <class Pred>
bool WaitUntil(Pred pred, DWORD ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (pred()) return true;
    ::Sleep(5);
  }
  return pred();
}

struct FindArgs {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK FindByClass(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<FindArgs*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  wchar_t cls[64] = {};
  ::GetClassNameW(w, cls, 64);
  if (pid != f->pid || lstrcmpW(cls, f->cls) != 0) return TRUE;
  f->found = w;
  return FALSE;
}

HWND ProcessWindow(DWORD pid, const wchar_t* cls) {
  FindArgs f{pid, cls, nullptr};
  ::EnumWindows(FindByClass, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

bool StartLauncher(const std::wstring& folder, const std::wstring& args, Launcher& l) {
  std::wstring cmd = L"\"" + folder + L"\\quorelix64.exe\"" + args;
  STARTUPINFOW si{sizeof si};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &l.pi)) {
    std::fprintf(stderr, "cannot start the launcher (error %lu)\n", ::GetLastError());
    return false;
  }
  // The window may exist a moment before its line does.
  if (!WaitUntil(
          [&] {
            l.main = ProcessWindow(l.pi.dwProcessId, L"TMainform");
            l.edit = l.main ? ::FindWindowExW(l.main, nullptr, L"Edit", nullptr) : nullptr;
            return l.edit != nullptr;
          },
          60000)) {
    std::fprintf(stderr, "the launcher's window and line did not show\n");
    ::TerminateProcess(l.pi.hProcess, 1);
    ::WaitForSingleObject(l.pi.hProcess, 5000);
    return false;
  }
  return true;
}

bool Answers(HWND w) {
  DWORD_PTR r = 0;
  return ::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &r) != 0;
}

std::wstring Text(HWND w) {
  wchar_t buf[256] = {};
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &got);
  return std::wstring(buf, std::min<size_t>(got, 255));
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO gi{sizeof gi};
  return ::GetGUIThreadInfo(thread, &gi) ? gi.hwndFocus : nullptr;
}

bool Focus(const Launcher& l) {
  const DWORD thread = ::GetWindowThreadProcessId(l.edit, nullptr);
  return WaitUntil(
      [&] {
        if (::GetForegroundWindow() == l.main && FocusOf(thread) == l.edit) return true;
        ::SetForegroundWindow(l.main);
        const DWORD self = ::GetCurrentThreadId();
        if (::AttachThreadInput(self, thread, TRUE)) {
          ::SetFocus(l.edit);
          ::AttachThreadInput(self, thread, FALSE);
        }
        ::Sleep(50);
        return false;
      },
      15000);
}

void StopLauncher(const std::wstring& folder, Launcher& l) {
  Launcher second;
  std::wstring cmd = L"\"" + folder + L"\\quorelix64.exe\" -exit";
  STARTUPINFOW si{sizeof si};
  if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &second.pi)) {
    ::WaitForSingleObject(second.pi.hProcess, 30000);
    ::CloseHandle(second.pi.hThread);
    ::CloseHandle(second.pi.hProcess);
  }
  if (::WaitForSingleObject(l.pi.hProcess, 120000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the launcher did not end: stopped\n");
    ::TerminateProcess(l.pi.hProcess, 1);
    ::WaitForSingleObject(l.pi.hProcess, 5000);
  }
  ::CloseHandle(l.pi.hThread);
  ::CloseHandle(l.pi.hProcess);
}

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

bool Press(WORD vk) {
  INPUT in[2] = {Key(vk, false), Key(vk, true)};
  return ::SendInput(2, in, sizeof(INPUT)) == 2;
}

bool TypeChars(const Launcher& l, const std::string& text) {
  for (const char c : text) {
    if (!Press(LOBYTE(::VkKeyScanW(static_cast<wchar_t>(c)))) || !Answers(l.edit)) return false;
  }
  return true;
}

// --- The typed sequence ----------------------------------------------------------------------

// A key to press: a character of a word, or Backspace.
std::vector<WORD> Sequence(size_t atLeast) {
  std::mt19937 rng(5107);
  std::vector<WORD> keys;
  std::uniform_int_distribution<int> chars(3, 9), back(1, 3), action(0, 3);
  size_t inLine = 0;
  while (keys.size() < atLeast) {
    // A word typed in part, then corrected or wiped: what the user does.
    const std::string word = Name(rng);
    const size_t n = std::min<size_t>(word.size(), static_cast<size_t>(chars(rng)));
    for (size_t i = 0; i < n; ++i) keys.push_back(LOBYTE(::VkKeyScanW(static_cast<wchar_t>(word[i]))));
    inLine += n;
    const int next = action(rng);
    const size_t erase = next == 0 ? inLine : std::min<size_t>(inLine, static_cast<size_t>(back(rng)));
    for (size_t i = 0; i < erase; ++i) keys.push_back(VK_BACK);
    inLine -= erase;
    if (next == 1 && inLine > 0) {
      keys.push_back(VK_SPACE);
      ++inLine;
    }
  }
  for (; inLine > 0; --inLine) keys.push_back(VK_BACK);
  return keys;
}

size_t LinesIn(const std::wstring& file) {
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// One line of the timing file: the key, its milliseconds, then the parts of
// that time the launcher measured (complete, content, display, paint, icons,
// wordicon; a part may hold another).
struct KeyLine {
  double ms = 0;
  std::vector<double> parts;
};

constexpr const char* kParts[] = {"complete", "content", "display", "paint",  "icons",
                                  "wordicon", "keydown", "char",    "keyup", "endpaint"};

std::vector<KeyLine> TimesIn(const std::wstring& file) {
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  std::vector<KeyLine> lines;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    int key = 0;
    KeyLine line;
    if (!(fields >> key >> line.ms)) continue;
    for (double part = 0; fields >> part;) line.parts.push_back(part);
    lines.push_back(std::move(line));
  }
  return lines;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = p * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// --- Steps ------------------------------------------------------------------------------------

int Prepare(const std::wstring& folder, const std::wstring& tree, int keywords, int history) {
  if (!WriteIni(folder, tree, keywords, history)) {
    std::fprintf(stderr, "cannot write the settings\n");
    return 1;
  }
  Launcher l;
  if (!StartLauncher(folder, L"", l)) return 1;
  if (!Answers(l.main) || !Focus(l)) {
    std::fprintf(stderr, "the launcher's line did not take the keyboard focus\n");
    StopLauncher(folder, l);
    return 1;
  }
  const auto began = Clock::now();
  if (!TypeChars(l, "qxbenchreindex") || !Press(VK_RETURN)) return 1;
  std::wstring line;
  const bool done = WaitUntil(
      [&] {
        line = Text(l.edit);
        return line.rfind(L"Indexed items: ", 0) == 0;
      },
      600000);
  const double s = std::chrono::duration<double>(Clock::now() - began).count();
  StopLauncher(folder, l);
  if (!done || line == L"Indexed items: None") {
    std::fprintf(stderr, "the index was not built: \"%ls\"\n", line.c_str());
    return 1;
  }
  const size_t cached = LinesIn(folder + L"\\scancache.dat") + 1;
  std::printf("prepared: %d keywords, %d history entries, %ls in %.1f s; the cache holds %zu items\n", keywords,
              history, line.c_str(), s, cached);
  return 0;
}

int Type(const std::wstring& folder, const std::wstring& timing, size_t keyCount) {
  ::DeleteFileW(timing.c_str());
  ::SetEnvironmentVariableW(L"QX_KEY_TIMING", timing.c_str());
  Launcher l;
  const auto began = Clock::now();
  if (!StartLauncher(folder, L"", l)) return 1;
  // Start-up is over once the list of the empty line shows.
  WaitUntil(
      [&] {
        HWND list = ProcessWindow(l.pi.dwProcessId, L"TCmdForm");
        return list && ::IsWindowVisible(list);
      },
      30000);
  if (!Answers(l.main) || !Focus(l)) {
    std::fprintf(stderr, "the launcher's line did not take the keyboard focus (foreground window \"%ls\")\n",
                 Text(::GetForegroundWindow()).c_str());
    StopLauncher(folder, l);
    return 1;
  }
  const double startS = std::chrono::duration<double>(Clock::now() - began).count();

  const std::vector<WORD> keys = Sequence(keyCount);
  size_t written = LinesIn(timing);
  for (const WORD vk : keys) {
    if (!Press(vk)) {
      std::fprintf(stderr, "SendInput failed\n");
      StopLauncher(folder, l);
      return 1;
    }
    if (!WaitUntil([&] { return LinesIn(timing) > written; }, 30000)) {
      std::fprintf(stderr, "no timing line for key %u after %zu keys\n", vk, written);
      StopLauncher(folder, l);
      return 1;
    }
    written = LinesIn(timing);
    // A fast typist's pause between keys: what the key left for later (timers,
    // posted work) runs in it, as it would between a user's keys.
    ::Sleep(kPauseMs);
    Answers(l.main);
  }
  StopLauncher(folder, l);

  const std::vector<KeyLine> lines = TimesIn(timing);
  if (lines.size() != keys.size()) {
    std::fprintf(stderr, "%zu keys typed, %zu timing lines\n", keys.size(), lines.size());
    return 1;
  }
  std::vector<double> ms;
  for (const KeyLine& line : lines) ms.push_back(line.ms);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%zu keys (start %.1f s): median %.2f ms, p95 %.2f ms, worst %.2f ms, over 16 ms: %zu\n", ms.size(),
              startS, Percentile(ms, 0.5), Percentile(ms, 0.95), sorted.back(),
              static_cast<size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 16.0)));
  // The parts as medians over the keys, and their means over the slowest
  // twentieth of the keys, where the 95th percentile comes from.
  const double slowFrom = Percentile(ms, 0.95);
  std::printf("   parts, median / mean of the slowest 5%%:");
  for (size_t p = 0; p < std::size(kParts); ++p) {
    std::vector<double> all;
    double slowSum = 0;
    size_t slowCount = 0;
    for (const KeyLine& line : lines) {
      const double v = p < line.parts.size() ? line.parts[p] : 0;
      all.push_back(v);
      if (line.ms >= slowFrom) {
        slowSum += v;
        ++slowCount;
      }
    }
    std::printf(" %s %.2f/%.2f", kParts[p], Percentile(all, 0.5), slowCount ? slowSum / slowCount : 0);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"prepare" && argc >= 4)
    return Prepare(argv[2], argv[3], argc > 4 ? _wtoi(argv[4]) : 10000, argc > 5 ? _wtoi(argv[5]) : 1000);
  if (mode == L"type" && argc >= 4) return Type(argv[2], argv[3], argc > 4 ? static_cast<size_t>(_wtoi(argv[4])) : 240);
  std::fprintf(stderr,
               "usage: qxkeysbench prepare FOLDER TREE [KEYWORDS] [HISTORY]\n"
               "       qxkeysbench type FOLDER TIMINGFILE [KEYS]\n");
  return 2;
}
