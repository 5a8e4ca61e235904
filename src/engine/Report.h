// The diagnostic report, the version text, the maker's web pages and the small
// system settings around them (start with Windows, the "Send to" link, the
// process priority), each acting on the system through a narrow port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/Launch.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kBuildDateText[] = u"Build date: 18Oct2026";
inline constexpr char16_t kReportFileName[] = u"quorelix-report.txt";
inline constexpr char16_t kReportCaption[] = u"Report generated";
// The maker's documentation site; every page of the program is a path on it.
inline constexpr char16_t kMakerSite[] = u"https://quorelix.app";
inline constexpr char16_t kRunKeyPath[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kRunValueName[] = u"Quorelix";
inline constexpr char16_t kSendToName[] = u"Quorelix";

// --- Version ------------------------------------------------------------------
// The program file's fixed version numbers: major, minor, release, build.
using TFileVersion = std::array<uint16_t, 4>;

struct VersionSource {
  virtual ~VersionSource() = default;
  // nullopt when the version data cannot be read; errorCode is the system's.
  virtual std::optional<TFileVersion> ReadFileVersion(uint32_t& errorCode) = 0;
  virtual void ShowMessage(const String& text) = 0;
};
// Not owned; nullptr: no version resource (every part reads 0). Installing a
// source forgets what the previous one answered.
void SetVersionSource(VersionSource* source);
// "major.minor.release.build"; the version is read once per run and a failure
// is reported once, because the idle line asks every second.
String GetVersionText();
String VersionErrorText(uint32_t errorCode);

// --- The maker's pages and folders ----------------------------------------------
String MakerPageUrl(StringView path);  // the site followed by the path
String CheckVersionUrl();              // "/download?version=20404"

// Opening a folder or a page the way the launch routine does.
struct OpenTargetPort {
  virtual ~OpenTargetPort() = default;
  virtual void OpenFolder(const String& folder) = 0;       // show state 1
  virtual void OpenPage(const String& url, bool async) = 0;  // show state 5
};

// The launch routine as an OpenTargetPort; results are ignored.
class TLaunchOpener final : public OpenTargetPort {
 public:
  explicit TLaunchOpener(TLauncher& launcher) : launcher_(launcher) {}
  void OpenFolder(const String& folder) override;
  void OpenPage(const String& url, bool async) override;

 private:
  TLauncher& launcher_;
};

// The pages of the maker's site; asynchronous when the setting "dontwait" is on.
class TMakerPages {
 public:
  TMakerPages(OpenTargetPort& open, const TSettings& settings) : open_(open), settings_(settings) {}
  void CheckVersion();
  void OpenHelp(StringView suffix);          // "/docs" + suffix
  void OpenTips();                           // "/tips"
  void MoreSkins();                          // "/skins"
  void OpenSettingsHelp(StringView suffix);  // "/help-settings" + suffix
  void WebSite();                            // the home page

 private:
  void Open(StringView path);
  OpenTargetPort& open_;
  const TSettings& settings_;
};

// --- The diagnostic report ---------------------------------------------------------
enum class TArchitecture { X86, X64, Arm, Arm64 };
String ArchitectureText(TArchitecture arch);

// What the report tells about the program file and the machine.
struct TReportSystemFacts {
  String programPath;
  int64_t programSize = -1;
  bool bits32 = false;
  String osVersion;
  TArchitecture architecture = TArchitecture::X64;
  bool aero = false;  // desktop composition
  int bitsPerPixel = 0;
  int monitorCount = 0;
  int pixelsPerInch = 96;
  int primaryWidth = 0;
  int primaryHeight = 0;
};

// Counts of the program-wide lists; a list that does not exist has none.
struct TReportCounts {
  std::optional<int> indexed, keywords, history, pinned, tags;
};
TReportCounts ReportCountsFromGlobals();

// Written in place of the values of setup keys that are the user's own words,
// addresses or keyword names: the report names them but leaves their values out.
inline constexpr char16_t kReportWithheld[] = u"(withheld)";

// Fills the report's sections in order: "Report", "Quorelix", "Windows", "Setup".
void FillReport(TCustomIniFile& ini, const TReportSystemFacts& facts, const TReportCounts& counts,
                const TSettings& settings, const String& dataFolder, TDateTime now);
String ReportMessageText(const String& dataFolder);

struct ReportPort {
  virtual ~ReportPort() = default;
  virtual TReportSystemFacts SystemFacts() = 0;
  virtual TDateTime Now() = 0;
  // Modal, owned by the main window.
  virtual void ShowMessageBox(const String& caption, const String& text) = 0;
};

// Writes dataFolder + "quorelix-report.txt" (a failing save is swallowed),
// shows where it is and then opens the data folder. False when it was not saved.
bool WriteReport(ReportPort& port, OpenTargetPort& open, const TSettings& settings, const String& dataFolder,
                 const TReportCounts& counts);

// --- Small system commands ---------------------------------------------------------
// The message of the "More Info" entry: the process lines of a window item;
// nullopt for any other item.
std::optional<String> MoreInfoText(const TListObject* currentItem);

// The Run value's data: the quoted program path and " -s".
String StartupRunData(const String& programPath);
struct RunKeyPort {
  virtual ~RunKeyPort() = default;
  virtual bool WriteRunValue(const String& name, const String& data) = 0;  // creates the key
  virtual bool DeleteRunValue(const String& name) = 0;
};
void RegStartUp(bool isadd, const String& programPath, RunKeyPort& key);

// folder + "\" + name + ".lnk"
String SendToLinkPath(StringView sendToFolder, StringView name);

enum class TPriorityClass { High, AboveNormal, Normal, BelowNormal, Idle };
// 0 high, 1 above normal, 3 below normal, 4 idle, anything else normal.
TPriorityClass PriorityClassFor(int n);
struct ProcessPriorityPort {
  virtual ~ProcessPriorityPort() = default;
  virtual void SetPriorityClass(TPriorityClass priority) = 0;
};
void SetProcessPriority(int n, ProcessPriorityPort& port);
// The setting "priority": 0 and 1 raise the priority, every other value means normal.
void SetMainPriority(int p, ProcessPriorityPort& port);

}  // namespace qx
