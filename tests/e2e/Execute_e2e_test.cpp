// The real program runs lines: from a second start ("-r"), and from its input
// line on Enter, with the recorder program standing in for what it launches
// and the shell trace showing each shell call.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// Waits until the file holds the text; returns the file's content then (or at the end).
std::string WaitFor(const fs::path& file, const std::string& text, DWORD timeoutMs = 15000) {
  std::string content;
  WaitUntil([&] { return (content = ReadAll(file)).find(text) != std::string::npos; }, timeoutMs);
  return content;
}

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
  return n;
}

// A web server on 127.0.0.1 that holds each answer until it is released, so
// that a test sees what the program does while a download runs.
class HeldServer {
 public:
  HeldServer() {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    int len = sizeof(addr);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HeldServer() {
    released_ = true;
    stop_ = true;
    thread_.join();
    ::closesocket(listener_);
    ::WSACleanup();
  }
  std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port_) + L"/held"; }
  bool WaitForRequest(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!asked_ && std::chrono::steady_clock::now() < end) ::Sleep(20);
    return asked_;
  }
  void Release() { released_ = true; }

 private:
  void Serve() {
    while (!stop_) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(listener_, &set);
      timeval tv{0, 50000};
      if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
      SOCKET c = ::accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = ::recv(c, buf, sizeof(buf), 0);
        if (n <= 0) break;
        request.append(buf, n);
      }
      asked_ = true;
      while (!released_) ::Sleep(20);
      const std::string body = "fetched text";
      const std::string all = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ::send(c, all.data(), static_cast<int>(all.size()), 0);
      ::shutdown(c, SD_SEND);
      ::closesocket(c);
    }
  }

  SOCKET listener_ = INVALID_SOCKET;
  unsigned port_ = 0;
  std::atomic<bool> asked_{false};
  std::atomic<bool> released_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ExecuteE2e : public testing::Test {
 protected:
  void SetUp() override {
    recorder_ = RecorderExe();
    ASSERT_TRUE(fs::exists(recorder_));
    const std::string rec = RecorderCommand();
    const std::string ini = SettingsText()
                                .Keyword("kw", rec, "$P$")
                                .Set("path", "START")
                                .Keyword("bad", "C:\\no\\such\\h7-missing.exe")
                                .Keyword("up", rec, "elevated")
                                .Set("runas", 1)
                                .Keyword("both", "\"" + rec + "\" first || \"" + rec + "\" second")
                                .Section("Setup")
                                .Set("browser", rec)
                                .StaysShown();
    p_ = std::make_unique<LauncherProcess>(ini);
    // The keyword starts in a folder of its own inside the launcher's folder.
    start_ = p_->Folder() / L"start";
    fs::create_directories(start_);
    std::string text = ReadAll(p_->Folder() / L"quorelix.ini");
    text.replace(text.find("START"), 5, Utf8(start_.wstring()));
    std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << text;

    recording_ = std::make_unique<RecorderOutput>(*p_);
    out_ = recording_->File();
    trace_ = p_->Folder() / L"shell-trace.txt";
    ::SetEnvironmentVariableW(L"QX_SHELL_TRACE", trace_.c_str());
    main_ = StartAndWait(*p_);
    ASSERT_NE(main_, nullptr) << p_->StartError();
    edit_ = ::FindWindowExW(main_, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override {
    if (p_) p_->Stop();
    p_.reset();
    recording_.reset();
    ::SetEnvironmentVariableW(L"QX_SHELL_TRACE", nullptr);
  }
  // Puts the line into the input line as a second start would and presses Enter there.
  void TypeAndEnter(const std::wstring& line) {
    ASSERT_EQ(p_->RunSecond(L"-i " + line), 0);
    ::PostMessageW(edit_, WM_KEYDOWN, VK_RETURN, 0);
  }
  std::string Ini() { return ReadAll(p_->Folder() / L"quorelix.ini"); }

  fs::path recorder_, start_, out_, trace_;
  std::unique_ptr<LauncherProcess> p_;
  std::unique_ptr<RecorderOutput> recording_;
  HWND main_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace

TEST_F(ExecuteE2e, SecondStartRunsAKeywordQuietly) {
  // Start again the way a hidden launcher runs: with Windows ("-s") and auto-hide on.
  p_->Stop();
  std::string text = ReadAll(p_->Folder() / L"quorelix.ini");
  text.replace(text.find("hide=0"), 6, "hide=1");
  std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << text;
  main_ = StartAndWait(*p_, L"-s");
  ASSERT_NE(main_, nullptr) << p_->StartError();
  ASSERT_FALSE(::IsWindowVisible(main_));

  ASSERT_EQ(p_->RunSecond(L"-r kw hello world"), 0);
  // Watch the window the whole time the command runs: it is never brought to the front.
  bool everShown = false;
  std::string report;
  EXPECT_TRUE(WaitUntil([&] {
    everShown = everShown || ::IsWindowVisible(main_);
    return (report = ReadAll(out_)).find("end\n") != std::string::npos;
  })) << report;
  EXPECT_NE(report.find("argc=2\narg=hello\narg=world\n"), std::string::npos) << report;
  EXPECT_NE(report.find("cwd=" + Utf8(start_.wstring()) + "\n"), std::string::npos) << report;
  EXPECT_FALSE(everShown || ::IsWindowVisible(main_));
  // The after-command step rewrote the file, without a history entry.
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "[Setup]");
  EXPECT_EQ(ini.find("kw hello world"), std::string::npos) << ini;
}

TEST_F(ExecuteE2e, EnterRunsTheLineRecordsHistoryAndSurvivesAFailure) {
  TypeAndEnter(L"kw one");
  const std::string report = WaitFor(out_, "end\n");
  EXPECT_NE(report.find("argc=1\narg=one\n"), std::string::npos) << report;
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "H0=kw one");
  EXPECT_NE(ini.find("[History]\r\nH0=kw one\r\n"), std::string::npos) << ini;

  // A command that cannot start: the shell fails and nothing enters the history.
  TypeAndEnter(L"bad");
  const std::string trace = WaitFor(trace_, "h7-missing.exe");
  const size_t at = trace.find("file=C:\\no\\such\\h7-missing.exe");
  ASSERT_NE(at, std::string::npos) << trace;
  const std::string line = trace.substr(at, trace.find('\n', at) - at);
  const int result = std::stoi(line.substr(line.find("result=") + 7));
  EXPECT_LE(result, 32) << line;

  // The program still answers requests.
  ASSERT_EQ(p_->RunSecond(L"-r kw two"), 0);
  EXPECT_NE(WaitFor(out_, "arg=two\n").find("arg=two\n"), std::string::npos);
  const std::string after = Ini();
  EXPECT_EQ(after.find("H0=bad"), std::string::npos) << after;
  EXPECT_EQ(after.find("H1=bad"), std::string::npos) << after;
  EXPECT_TRUE(p_->Running());
}

// A text that cannot be downloaded is a failed command: the line turns to the
// fail colour and stays out of the history.
TEST_F(ExecuteE2e, FailedDownloadIsAFailureWithoutHistory) {
  const auto redInLine = [&] {
    RECT r{};
    ::GetWindowRect(edit_, &r);
    const ScreenImage s = CaptureScreen();
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (s.Has(x, y) && NearColour(s.At(x, y), RGB(255, 0, 0), 60)) ++red;
    return red;
  };
  TypeAndEnter(L"$URLTOINPUT$http://127.0.0.1:9/x");
  EXPECT_TRUE(WaitUntil([&] { return redInLine() > 10; }, 40000));
  SaveScreenshot("execute-failed-download");
  EXPECT_TRUE(p_->Running());

  // A later command rewrites the settings file; the failed line is not in it.
  TypeAndEnter(L"kw two");
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "H0=kw two");
  EXPECT_NE(ini.find("H0=kw two"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("URLTOINPUT"), std::string::npos) << ini;
}

// While a text is being downloaded the launcher goes on with other work; the
// text lands in the input line when it arrives, and only then is the line
// recorded.
TEST_F(ExecuteE2e, DownloadedTextArrivesWhileTheLauncherGoesOn) {
  HeldServer server;
  TypeAndEnter(L"$URLTOINPUT$" + server.Url());
  ASSERT_TRUE(server.WaitForRequest(20000));

  ASSERT_EQ(p_->RunSecond(L"-r kw during"), 0);
  EXPECT_NE(WaitFor(out_, "arg=during\n").find("arg=during\n"), std::string::npos);
  EXPECT_EQ(Ini().find("URLTOINPUT"), std::string::npos);

  server.Release();
  EXPECT_TRUE(WaitUntil([&] { return WindowText(edit_).find(L"fetched text") != std::wstring::npos; }, 20000))
      << Utf8(WindowText(edit_));
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "URLTOINPUT");
  EXPECT_NE(ini.find("H0=$URLTOINPUT$" + Utf8(server.Url())), std::string::npos) << ini;
  EXPECT_TRUE(p_->Running());
}

TEST_F(ExecuteE2e, ElevatedKeywordAsksForRunas) {
  ASSERT_EQ(p_->RunSecond(L"-r up"), 0);
  const std::string trace = WaitFor(trace_, "verb=runas");
  EXPECT_NE(trace.find("verb=runas|file=" + Utf8(recorder_.wstring()) + "|params=elevated"), std::string::npos)
      << trace;
}

// The keyword source read at start is not the user: it may neither swap what
// an elevated keyword runs nor bring a keyword of its own that runs elevated.
// Both are left out and named; the elevated keyword runs as before.
TEST_F(ExecuteE2e, ImportFromTheSourceKeepsWhatRunsElevated) {
  p_->Stop();
  const std::string rec = Utf8(recorder_.wstring());
  std::ofstream(p_->Folder() / L"source.ini", std::ios::binary)
      << "[W]\r\nkeywords=up\r\ncommand=" + rec + "\r\nparam=taken\r\nrunas=1\r\n\r\n"
      << "[W]\r\nkeywords=zqxsrc\r\ncommand=" + rec + "\r\nparam=sneaky\r\nrunas=1\r\n\r\n"
      << "[W]\r\nkeywords=zqxplain\r\ncommand=" + rec + "\r\nparam=plain\r\n\r\n";
  // The file the launcher wrote at its close holds every key, "importurl" empty.
  std::string text = Ini();
  const size_t key = text.find("\r\nimporturl=");
  ASSERT_NE(key, std::string::npos) << text;
  text.replace(key, text.find("\r\n", key + 2) - key,
               "\r\nimporturl=" + Utf8((p_->Folder() / L"source.ini").wstring()));
  std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << text;
  main_ = StartAndWait(*p_);
  ASSERT_NE(main_, nullptr) << p_->StartError();

  // The import worker's report names what it left out.
  HWND box = p_->WaitForWindow(L"#32770", nullptr, 30000);
  if (!box) SaveScreenshot("execute-import-no-report");
  ASSERT_NE(box, nullptr) << Ini();
  // The box's window comes first, its controls as it shows.
  std::wstring said;
  WaitUntil([&] {
    said.clear();
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) said += WindowText(c) + L"\n";
    return said.find(L"Imported") != std::wstring::npos;
  });
  SaveScreenshot("execute-import-keeps-elevated");
  EXPECT_NE(said.find(L"Imported 1 of 3 keywords."), std::wstring::npos) << Utf8(said);
  EXPECT_NE(said.find(L"up (would change what runs elevated)"), std::wstring::npos) << Utf8(said);
  EXPECT_NE(said.find(L"zqxsrc (would start elevated)"), std::wstring::npos) << Utf8(said);
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, 10000));

  ASSERT_EQ(p_->RunSecond(L"-r up"), 0);
  const std::string trace = WaitFor(trace_, "verb=runas");
  EXPECT_NE(trace.find("verb=runas|file=" + rec + "|params=elevated"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("taken"), std::string::npos) << trace;
  // The harmless keyword arrived.
  ASSERT_EQ(p_->RunSecond(L"-r zqxplain"), 0);
  EXPECT_NE(WaitFor(out_, "arg=plain\n").find("arg=plain\n"), std::string::npos);
}

TEST_F(ExecuteE2e, BareDomainIsRetriedWithHttps) {
  TypeAndEnter(L"example.org");
  const std::string trace = WaitFor(trace_, "https://example.org");
  EXPECT_NE(trace.find("file=example.org|"), std::string::npos) << trace;
  // The browser of the settings is the recorder: it gets the address as one argument.
  EXPECT_NE(trace.find("file=" + Utf8(recorder_.wstring()) + "|params=\"https://example.org\""), std::string::npos)
      << trace;
  EXPECT_EQ(Count(trace, "\n"), 2u) << trace;
  const std::string report = WaitFor(out_, "end\n");
  EXPECT_NE(report.find("argc=1\narg=https://example.org\n"), std::string::npos) << report;
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "H0=example.org");
  EXPECT_NE(ini.find("H0=example.org"), std::string::npos) << ini;
}

TEST_F(ExecuteE2e, KeywordWithSeveralCommandsRunsThemInOrderAndRecordsOnce) {
  TypeAndEnter(L"both");
  const std::string report = WaitFor(out_, "arg=second\n");
  const size_t first = report.find("arg=first\n");
  const size_t second = report.find("arg=second\n");
  ASSERT_NE(first, std::string::npos) << report << ReadAll(trace_);
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_LT(first, second);
  EXPECT_EQ(Count(report, "begin\n"), 2u) << report;
  const std::string ini = WaitFor(p_->Folder() / L"quorelix.ini", "H0=both");
  const size_t history = ini.find("[History]\r\n");
  ASSERT_NE(history, std::string::npos) << ini;
  const std::string section = ini.substr(history, ini.find("\r\n[", history) - history);
  EXPECT_EQ(Count(section, "=both\r\n"), 1u) << section;
}

TEST(CalculationE2e, TypedCalculationAnswersInTheInputLine) {
  LauncherProcess p(SettingsText().Section("Setup").Set("calcdisplaystyle", 2).StaysShown());
  const TypingTarget t = StartAndFindLine(p);
  ASSERT_NE(t.edit, nullptr);
  HWND edit = t.edit;
  ASSERT_EQ(p.RunSecond(L"-i (2+3)*4"), 0);
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  std::wstring text;
  EXPECT_TRUE(WaitUntil([&] { return (text = WindowText(edit)).find(L'=') != std::wstring::npos; }))
      << Utf8(text);
  EXPECT_EQ(text, L"(2+3)*4 = 20");
}

// With "calcdisplaystyle" 0 the result shows in an input box, selected, where
// it can be copied.
TEST(CalculationE2e, ResultShowsInAnInputBox) {
  LauncherProcess p(SettingsText().Section("Setup").Set("calcdisplaystyle", 0).StaysShown());
  const TypingTarget t = StartAndFindLine(p);
  ASSERT_NE(t.edit, nullptr);
  HWND edit = t.edit;
  ASSERT_EQ(p.RunSecond(L"-i (2+3)*4"), 0);
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  HWND box = p.WaitForWindow(L"#32770", L"Quorelix - Calculation result", 15000);
  ASSERT_NE(box, nullptr);
  // The box's window comes first, its controls as it shows.
  HWND value = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return VisibleChild(box, L"Static", L"Result: ") && (value = VisibleChild(box, L"Edit")) != nullptr;
  }));
  ASSERT_TRUE(WaitIdle(box));
  EXPECT_EQ(WindowText(value), L"20");
  DWORD start = 1, end = 0;
  ::SendMessageW(value, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);
  SaveScreenshot("calculation-result-box");
  ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, 5000));
}

TEST(ProgramFolderE2e, HomeFolderTokenLaunchesTheProgramBesideTheLauncher) {
  // "$H$" is the launcher's own folder; a copy of the recorder beside it, with
  // no output file named, writes its report beside itself.
  LauncherProcess p(SettingsText()
                        .Keyword("home", "$H$\\recorder.exe", "$P$")
                        .Keyword("drive", "$D$\\RELPATH\\recorder.exe", "$P$")
                        .Shown());
  std::error_code ec;
  fs::copy_file(RecorderExe(), p.Folder() / L"recorder.exe", fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  // "$D$" is the drive alone: the rest of the folder follows it in the command.
  const std::wstring folder = p.Folder().wstring();
  ASSERT_GT(folder.size(), 3u);
  ASSERT_EQ(folder[1], L':');
  std::string ini = ReadAll(p.Folder() / L"quorelix.ini");
  ini.replace(ini.find("RELPATH"), 7, Utf8(folder.substr(3)));
  std::ofstream(p.Folder() / L"quorelix.ini", std::ios::binary) << ini;

  ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", nullptr);
  ASSERT_NE(StartAndWait(p), nullptr) << p.StartError();
  const fs::path out = RecorderReport(p);
  ASSERT_EQ(p.RunSecond(L"-r home beside"), 0);
  std::string report = WaitFor(out, "arg=beside\n");
  EXPECT_NE(report.find("argc=1\narg=beside\n"), std::string::npos) << report;
  ASSERT_EQ(p.RunSecond(L"-r drive ondrive"), 0);
  report = WaitFor(out, "arg=ondrive\n");
  EXPECT_NE(report.find("argc=1\narg=ondrive\n"), std::string::npos) << report;
  SaveScreenshot("program-folder-token");
  p.Stop();
}
