#include "engine/Report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Dates.h"
#include "common/TempDir.h"
#include "engine/DateText.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

struct FakeVersion : VersionSource {
  std::optional<TFileVersion> version;
  uint32_t error = 0;
  int reads = 0;
  std::vector<String> messages;
  std::optional<TFileVersion> ReadFileVersion(uint32_t& errorCode) override {
    ++reads;
    errorCode = error;
    return version;
  }
  void ShowMessage(const String& text) override { messages.push_back(text); }
};

struct VersionGuard {
  explicit VersionGuard(VersionSource* s) { SetVersionSource(s); }
  ~VersionGuard() { SetVersionSource(nullptr); }
};

TEST(Version, ReadOnceAndFailureReportedOnce) {
  FakeVersion ok;
  ok.version = TFileVersion{2, 4, 1, 77};
  {
    VersionGuard guard(&ok);
    EXPECT_EQ(GetVersionText(), u"2.4.1.77");
    EXPECT_EQ(ok.reads, 1);
  }
  FakeVersion broken;
  broken.error = 1813;
  VersionGuard guard(&broken);
  EXPECT_EQ(GetVersionText(), u"0.0.0.0");
  EXPECT_EQ(GetVersionText(), u"0.0.0.0");
  EXPECT_EQ(broken.messages, (std::vector<String>{u"GetFileVersionInfoSize error #:1813"}));
}

struct FakeReportPort : ReportPort, OpenTargetPort {
  std::vector<std::string> log;
  TReportSystemFacts facts;
  TReportSystemFacts SystemFacts() override { return facts; }
  TDateTime Now() override { return qxtest::MakeDateTime(2026, 3, 5, 9, 7, 0); }
  void ShowMessageBox(const String& caption, const String& text) override {
    log.push_back("box:" + ToUtf8(caption) + ":" + ToUtf8(text));
  }
  void OpenFolder(const String& folder) override { log.push_back("folder:" + ToUtf8(folder)); }
  void OpenPage(const String& url, bool async) override { log.push_back("page:" + ToUtf8(url)); }
};

TEST(Report, SectionsCountsAndEverySettingButSecrets) {
  qxtest::TempDir dir;
  FakeReportPort port;
  port.facts.programPath = u"C:\\Prog\\quorelix64.exe";
  port.facts.programSize = 123456;
  port.facts.osVersion = u"Windows 10";
  port.facts.architecture = TArchitecture::Arm64;
  port.facts.bitsPerPixel = 32;
  port.facts.monitorCount = 2;
  port.facts.pixelsPerInch = 144;
  port.facts.primaryWidth = 2560;
  port.facts.primaryHeight = 1440;
  TSettings settings;
  settings.reminder = u"see the doctor";
  settings.importurl = u"https://private.example/keys?token=abc";
  TReportCounts counts;
  counts.keywords = 12;
  counts.history = 3;
  counts.tags = 0;  // present lists are counted even when empty; absent ones are left out

  EXPECT_TRUE(WriteReport(port, port, settings, dir.str(), counts));

  TMemIniFile ini(dir.file(kReportFileName));
  StringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections, (StringList{u"Report", u"Quorelix", u"Windows", u"Setup"}));
  EXPECT_EQ(ini.ReadString(u"Report", u"Generated", u""), u"05-Mar-2026 09:07");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"Size", u""), u"123456bytes");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"Bit", u""), u"64-bit");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"Build", u""), u"Build date: 18Oct2026");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"AppDataFolder", u""), dir.str());
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"KeywordCount", u""), u"12");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"TagsCount", u""), u"0");
  EXPECT_EQ(ini.ReadString(u"Quorelix", u"IndexedCount", u"absent"), u"absent");
  EXPECT_EQ(ini.ReadString(u"Windows", u"Architecture", u""), u"ARM 64-bit");
  EXPECT_EQ(ini.ReadString(u"Windows", u"ColorSchema", u""), u"32bit");
  EXPECT_EQ(ini.ReadString(u"Windows", u"PixelsPerInch", u""), u"144");
  EXPECT_EQ(ini.ReadString(u"Setup", u"separator", u""), u"||");
  // Every setting is there as the settings file has it; a keyword source's
  // address keeps its host and path, never its credentials.
  EXPECT_EQ(ini.ReadString(u"Setup", u"reminder", u""), u"see the doctor");
  EXPECT_EQ(ini.ReadString(u"Setup", u"importurl", u""), u"https://private.example/keys?(withheld)");
  const String text = ReadTextFile(dir.file(kReportFileName)).value_or(u"");
  EXPECT_EQ(text.find(u"token=abc"), String::npos);

  const struct {
    const char16_t* url;
    const char16_t* reported;
  } urls[] = {
      {u"https://ann:s3cret@host.example/k.qkw", u"https://(withheld)@host.example/k.qkw"},
      {u"https://ann@host.example:8443/k.qkw?key=1", u"https://(withheld)@host.example:8443/k.qkw?(withheld)"},
      {u"https://host.example/a@b.qkw", u"https://host.example/a@b.qkw"},
      {u"C:\\keys\\team.qkw", u"C:\\keys\\team.qkw"},
  };
  for (const auto& u : urls) {
    settings.importurl = u.url;
    ASSERT_TRUE(WriteReport(port, port, settings, dir.str(), counts));
    EXPECT_EQ(TMemIniFile(dir.file(kReportFileName)).ReadString(u"Setup", u"importurl", u""), u.reported)
        << ToUtf8(u.url);
  }
  port.log.resize(2);

  ASSERT_EQ(port.log.size(), 2u);
  EXPECT_EQ(port.log[0], "box:Report generated:" + ToUtf8(ReportMessageText(dir.str())));
  EXPECT_NE(port.log[0].find("quorelix-report.txt\" will now be opened..."), std::string::npos);
  EXPECT_EQ(port.log[1], "folder:" + ToUtf8(dir.str()));
}

TEST(Report, FailedSaveStillShowsAndOpens) {
  qxtest::TempDir dir;
  FakeReportPort port;
  const String missing = dir.file(u"no\\such\\folder\\");
  EXPECT_FALSE(WriteReport(port, port, TSettings(), missing, {}));
  EXPECT_EQ(port.log.size(), 2u);
}

TEST(Pages, Paths) {
  FakeReportPort port;
  TSettings settings;
  TMakerPages pages(port, settings);
  pages.OpenHelp(u"#keys");
  pages.MoreSkins();
  pages.OpenSettingsHelp(u"/misc");
  pages.WebSite();
  const std::string site = ToUtf8(kMakerSite);
  EXPECT_EQ(port.log, (std::vector<std::string>{"page:" + site + "/docs#keys", "page:" + site + "/skins",
                                                "page:" + site + "/help-settings/misc", "page:" + site}));
}

struct FakeRunKey : RunKeyPort {
  std::vector<std::string> log;
  bool WriteRunValue(const String& name, const String& data) override {
    log.push_back("set:" + ToUtf8(name) + "=" + ToUtf8(data));
    return true;
  }
  bool DeleteRunValue(const String& name) override {
    log.push_back("delete:" + ToUtf8(name));
    return false;
  }
};

TEST(SmallCommands, RunValueShortcutPathAndMoreInfo) {
  FakeRunKey key;
  RegStartUp(true, u"C:\\Program Files\\Q\\quorelix64.exe", key);
  RegStartUp(false, u"ignored", key);
  EXPECT_EQ(key.log, (std::vector<std::string>{"set:Quorelix=\"C:\\Program Files\\Q\\quorelix64.exe\" -s",
                                               "delete:Quorelix"}));
  EXPECT_EQ(SendToLinkPath(u"C:\\Users\\u\\SendTo", kSendToName), u"C:\\Users\\u\\SendTo\\Quorelix.lnk");

  TMyWindowItem window;
  window.moreinfo = u"notepad.exe\r\nPID 42";
  TMyShellItem shell;
  EXPECT_EQ(MoreInfoText(&window), std::optional<String>(u"notepad.exe\r\nPID 42"));
  EXPECT_EQ(MoreInfoText(&shell), std::nullopt);
  EXPECT_EQ(MoreInfoText(nullptr), std::nullopt);
}

struct FakePriority : ProcessPriorityPort {
  std::vector<TPriorityClass> set;
  void SetPriorityClass(TPriorityClass p) override { set.push_back(p); }
};

TEST(SmallCommands, Priorities) {
  using P = TPriorityClass;
  FakePriority process, main;
  for (int n : {0, 1, 2, 3, 4, 5, -1}) SetProcessPriority(n, process);
  EXPECT_EQ(process.set, (std::vector<P>{P::High, P::AboveNormal, P::Normal, P::BelowNormal, P::Idle, P::Normal,
                                         P::Normal}));
  for (int p : {0, 1, 2, 3}) SetMainPriority(p, main);
  EXPECT_EQ(main.set, (std::vector<P>{P::High, P::AboveNormal, P::Normal, P::Normal}));
}

}  // namespace
