// The real program runs lines: from a second start ("-r"), and from its input
// line on Enter, with the recorder program standing in for what it launches
// and the shell trace showing each shell call.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// Waits until the file holds the text; returns the file's content then (or at the end).
std::string WaitFor(const fs::path& file, const std::string& text, int timeoutMs = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string content;
  while (std::chrono::steady_clock::now() < end) {
    content = ReadAll(file);
    if (content.find(text) != std::string::npos) return content;
    ::Sleep(50);
  }
  return content;
}

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
  return n;
}

class ExecuteE2e : public testing::Test {
 protected:
  void SetUp() override {
    recorder_ = BuildFolder() / L"recorder.exe";
    ASSERT_TRUE(fs::exists(recorder_));
    const std::string rec = Utf8(recorder_.wstring());
    const std::string ini = "[W]\r\nkeywords=kw\r\ncommand=" + rec + "\r\nparam=$P$\r\npath=START\r\n\r\n" +
                            "[W]\r\nkeywords=bad\r\ncommand=C:\\no\\such\\h7-missing.exe\r\n\r\n" +
                            "[W]\r\nkeywords=up\r\ncommand=" + rec + "\r\nparam=elevated\r\nrunas=1\r\n\r\n" +
                            "[W]\r\nkeywords=both\r\ncommand=\"" + rec + "\" first || \"" + rec + "\" second\r\n\r\n" +
                            "[Setup]\r\nbrowser=" + rec + "\r\nhide=0\r\n";
    p_ = std::make_unique<LauncherProcess>(ini);
    // The keyword starts in a folder of its own inside the launcher's folder.
    start_ = p_->Folder() / L"start";
    fs::create_directories(start_);
    std::string text = ReadAll(p_->Folder() / L"quorelix.ini");
    text.replace(text.find("START"), 5, Utf8(start_.wstring()));
    std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << text;

    out_ = p_->Folder() / L"recorder-out.txt";
    trace_ = p_->Folder() / L"shell-trace.txt";
    ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", out_.c_str());
    ::SetEnvironmentVariableW(L"QX_SHELL_TRACE", trace_.c_str());
    ASSERT_TRUE(p_->Start());
    main_ = p_->WaitForWindow(L"TMainform", L"Quorelix");
    ASSERT_NE(main_, nullptr);
    edit_ = ::FindWindowExW(main_, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override {
    if (p_) p_->Stop();
    p_.reset();
    ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", nullptr);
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
  ASSERT_TRUE(p_->Start(L"-s"));
  main_ = p_->WaitForWindow(L"TMainform", L"Quorelix");
  ASSERT_NE(main_, nullptr);
  ASSERT_FALSE(::IsWindowVisible(main_));

  ASSERT_EQ(p_->RunSecond(L"-r kw hello world"), 0);
  // Watch the window the whole time the command runs: it is never brought to the front.
  bool everShown = false;
  std::string report;
  for (int i = 0; i < 300 && report.find("end\n") == std::string::npos; ++i) {
    everShown = everShown || ::IsWindowVisible(main_);
    report = ReadAll(out_);
    ::Sleep(50);
  }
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

TEST_F(ExecuteE2e, ElevatedKeywordAsksForRunas) {
  ASSERT_EQ(p_->RunSecond(L"-r up"), 0);
  const std::string trace = WaitFor(trace_, "verb=runas");
  EXPECT_NE(trace.find("verb=runas|file=" + Utf8(recorder_.wstring()) + "|params=elevated"), std::string::npos)
      << trace;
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
  LauncherProcess p("[Setup]\r\ncalcdisplaystyle=2\r\nhide=0\r\n");
  ASSERT_TRUE(p.Start());
  HWND main = p.WaitForWindow(L"TMainform", L"Quorelix");
  ASSERT_NE(main, nullptr);
  HWND edit = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(p.RunSecond(L"-i (2+3)*4"), 0);
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  std::wstring text;
  for (int i = 0; i < 100 && text.find(L'=') == std::wstring::npos; ++i) {
    ::Sleep(50);
    wchar_t buf[128] = {};
    ::SendMessageW(edit, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(buf));
    text = buf;
  }
  EXPECT_EQ(text, L"(2+3)*4 = 20");
}
