// The shell port against the real shell under Wine, with the recorder program
// standing in for what is launched.
#include "engine/win/ShellLaunch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "ui/Application.h"
#include "support/win/tools_win.h"
#include "ui/WinText.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

// The recorder is expected in the same folder as the test program.
fs::path Recorder() {
  wchar_t buf[MAX_PATH * 2];
  ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return fs::path(buf).parent_path() / L"recorder.exe";
}

// Waits until the recorder has written its whole report.
std::string WaitForReport(const fs::path& file) {
  std::string report;
  const bool whole = qxtest::WaitFor(
      [&] {
        // Opened anew on each try, because the recorder may not have created the file yet or may
        // still be writing it. The closing "end" line tells a whole report from a partial one.
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        report = ss.str();
        return report.find("end\n") != std::string::npos;
      },
      15000);
  // A partial report is dropped, so after a timeout the callers' searches fail on an empty text.
  return whole ? report : std::string();
}

// Child processes inherit the environment variable, which is how the recorder learns where to
// write. The destructor removes it again, so later launches do not report into a deleted folder.
struct RecorderOut {
  qxtest::TempDir dir;
  fs::path file = dir.path() / L"out.txt";
  RecorderOut() { ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", file.c_str()); }
  ~RecorderOut() { ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", nullptr); }
};

}  // namespace

TEST(ShellLaunchWin, StartsTheProgramWithOneQuotedArgumentInItsFolder) {
  ASSERT_TRUE(fs::exists(Recorder()));
  RecorderOut out;
  ShellCall call;
  call.verb = u"open";
  call.file = FromW(Recorder().wstring());
  // Holds the hard cases for quoting: a space, a quote, and a backslash at the end, which would
  // escape the closing quote if it were not doubled.
  const String url = u"https://a.example/x y\"z\\";
  // The second argument shows that the quoted one ends where it should; with bad quoting the two
  // would run together.
  call.parameters = QuoteCommandArgument(url) + u" second";
  call.directory = out.dir.str().substr(0, out.dir.str().size() - 1);
  call.showCmd = kShowMinimized;
  // ShellExecute reports success with a value above 32; values up to 32 are error codes.
  EXPECT_GT(ShellExecuteWin(call), 32);
  const std::string report = WaitForReport(out.file);
  EXPECT_NE(report.find("argc=2\narg=" + ToUtf8(url) + "\narg=second\n"), std::string::npos) << report;
  EXPECT_NE(report.find("cwd=" + ToUtf8(call.directory)), std::string::npos) << report;
  // SW_SHOWMINIMIZED has the value 2.
  EXPECT_NE(report.find("show=2"), std::string::npos) << report;
}

TEST(ShellLaunchWin, FailuresReturnShellCodes) {
  ShellCall call;
  call.verb = u"open";
  call.file = u"C:\\no\\such\\program-h7.exe";
  const int r = ShellExecuteWin(call);
  EXPECT_LE(r, 32);
  call.file.clear();
  EXPECT_LE(ShellExecuteWin(call), 32);
  TWinShell shell;
  // An item with nothing filled in gives 0, the same as a failure.
  EXPECT_EQ(shell.ExecuteShellItem(TMyShellItem{}, false), 0);
  EXPECT_EQ(shell.RunAndCapture(u"C:\\no\\such\\program-h7.exe", u"", u"").status,
            CapturedOutput::Status::NotStarted);
}

// A captured program is waited for without a limit while the main thread
// keeps handling messages, until it ends (here the user ends it) with what it
// wrote; one that ends but leaves a program holding its output is done when it
// ends.
TEST(ShellLaunchWin, CaptureWaitsForTheProgramAndKeepsTheWindowsAnswering) {
  ASSERT_TRUE(Application().Initialize(nullptr));
  TWinToolsSystem system;
  // The replacement lives on this test's stack, so the previous system has to be put back before
  // the test returns.
  TToolsSystem* const previous = &ToolsSystem();
  SetToolsSystem(&system);
  TWinShell shell;
  const String recorder = FromW(Recorder().wstring());

  const CapturedOutput left = shell.RunAndCapture(recorder, u"--leave-child", u"");
  EXPECT_EQ(left.status, CapturedOutput::Status::Finished);
  EXPECT_NE(left.text.find(u"parent done"), String::npos) << ToUtf8(left.text);

  bool answered = false;
  const auto began = std::chrono::steady_clock::now();
  // Posted before the capture starts, so it can run only if RunAndCapture handles messages while
  // it waits. It then sleeps 1.5 seconds and ends the recorder, which would otherwise hang on.
  Application().Post([&] {
    answered = true;
    ::Sleep(1500);
    qxtest::EndProgramsNamed(L"recorder.exe");
  });
  const CapturedOutput hung = shell.RunAndCapture(recorder, u"--hang", u"");
  EXPECT_TRUE(answered);
  EXPECT_EQ(hung.status, CapturedOutput::Status::Finished);
  // A capture that gave up on its own before the recorder was ended would come back sooner than
  // this.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
  EXPECT_NE(hung.text.find(u"hanging"), String::npos) << ToUtf8(hung.text);
  SetToolsSystem(previous);
}

TEST(ShellLaunchWin, WorkerReportsItsResultOnTheMainThread) {
  ASSERT_TRUE(Application().Initialize(nullptr));
  RecorderOut out;
  const DWORD mainThread = ::GetCurrentThreadId();
  struct Report {
    // -1 means no answer yet, because the results checked here are 0 or more.
    int result = -1;
    DWORD thread = 0;
  };
  auto run = [&](const String& file) {
    TShellExeJob job;
    job.sco = file;
    job.wait = 20;
    Report rep;
    TShellExeThread::Start(job, [&rep](int r) {
      rep.result = r;
      rep.thread = ::GetCurrentThreadId();
    });
    qxtest::WaitFor(
        [&] {
          // The result is delivered through the main thread's message queue, so the wait has to
          // process messages or it would never see it.
          Application().ProcessMessages();
          return rep.result >= 0;
        },
        15000);
    return rep;
  };
  const Report failed = run(u"C:\\no\\such\\program-h7.exe");
  EXPECT_GE(failed.result, 0);
  EXPECT_LE(failed.result, 32);
  EXPECT_EQ(failed.thread, mainThread);
  const Report started = run(FromW(Recorder().wstring()));
  EXPECT_GT(started.result, 32);
  // The job sets no parameters, so the recorder counts no arguments.
  EXPECT_NE(WaitForReport(out.file).find("argc=0"), std::string::npos);
}
