/*
 * Builds the diagnostic report and holds small system routines around it: version text,
 * documentation pages, the start-up entry and process priority. WriteReport drives the report:
 * FillReport puts the sections into an in-memory ini, the file is saved, a message names its place
 * and the folder is opened. The version comes from one process-wide cache, so a source must be
 * installed before the first request, or zeros are kept until one is. Other system actions go
 * through ports or a launcher handed in by the caller.
 */
#include "engine/Report.h"

#include <algorithm>

#include <initializer_list>

#include "engine/DateText.h"
#include "store/GlobalLists.h"
#include "store/IndexStore.h"

namespace qx {

namespace {

struct VersionCache {
  VersionSource* source = nullptr;
  bool read = false;
  TFileVersion parts{0, 0, 0, 0};
};

VersionCache& Cache() {
  static VersionCache cache;
  return cache;
}

const TFileVersion& Version() {
  VersionCache& c = Cache();
  if (!c.read) {
    // Set before the source is asked, so a failed read is not tried again, and a version request
    // made while ShowMessage is up gets the zeros instead of a second message.
    c.read = true;
    if (c.source) {
      uint32_t error = 0;
      if (auto v = c.source->ReadFileVersion(error)) c.parts = *v;
      else c.source->ShowMessage(VersionErrorText(error));
    }
  }
  return c.parts;
}

// A keyword source's address without the secrets it may carry: a user and
// password before the host, and the query (an access key, a token).
String WithoutCredentials(StringView url) {
  String out(url);
  const size_t scheme = out.find(u"://");
  const size_t hostStart = scheme == String::npos ? 0 : scheme + 3;
  // npos is the largest size_t, so min picks whichever of "/" and "?" exists and gives npos when
  // the host runs to the end of the text.
  const size_t hostEnd = std::min(out.find(u'/', hostStart), out.find(u'?', hostStart));
  const size_t at = out.rfind(u'@', hostEnd == String::npos ? String::npos : hostEnd);
  if (at != String::npos && at >= hostStart && (hostEnd == String::npos || at < hostEnd))
    out.replace(hostStart, at - hostStart, kReportWithheld);
  // Searched again because the replacement above may have moved the "?". A "?" that ends the
  // address has nothing after it and stays as it is.
  const size_t query = out.find(u'?');
  if (query != String::npos && query + 1 < out.size()) out.replace(query + 1, String::npos, kReportWithheld);
  return out;
}

}  // namespace

// The whole cache entry is replaced, so the read flag and the old numbers go together and the next
// request asks the new source.
void SetVersionSource(VersionSource* source) { Cache() = VersionCache{source, false, {0, 0, 0, 0}}; }

String GetVersionText() {
  const TFileVersion& v = Version();
  return IntToStr(v[0]) + u"." + IntToStr(v[1]) + u"." + IntToStr(v[2]) + u"." + IntToStr(v[3]);
}

String VersionErrorText(uint32_t errorCode) {
  return u"GetFileVersionInfoSize error #:" + IntToStr(static_cast<int64_t>(errorCode));
}

// --- Pages ---------------------------------------------------------------------
String MakerPageUrl(StringView path) { return String(kMakerSite) + String(path); }
String CheckVersionUrl() { return MakerPageUrl(u"/download?version=" + IntToStr(kSettingsFormatVersion)); }

// The folder path itself is the command to launch; async keeps the default of LaunchRequest.
void TLaunchOpener::OpenFolder(const String& folder) {
  LaunchRequest r;
  r.command = folder;
  r.showCmd = kShowNormal;
  (void)launcher_.LaunchCommand(r);
}

void TLaunchOpener::OpenPage(const String& url, bool async) {
  LaunchRequest r;
  r.command = url;
  r.showCmd = kShowShown;
  r.async = async;
  (void)launcher_.LaunchCommand(r);
}

// The setting is read through a reference at each call, so a change applies from the next page on.
// The settings object must outlive this one.
void TMakerPages::Open(StringView path) { open_.OpenPage(MakerPageUrl(path), settings_.dontwait); }
void TMakerPages::CheckVersion() { open_.OpenPage(CheckVersionUrl(), settings_.dontwait); }
void TMakerPages::OpenHelp(StringView suffix) { Open(u"/docs" + String(suffix)); }
void TMakerPages::OpenTips() { Open(u"/tips"); }
void TMakerPages::MoreSkins() { Open(u"/skins"); }
void TMakerPages::OpenSettingsHelp(StringView suffix) { Open(u"/help-settings" + String(suffix)); }
void TMakerPages::WebSite() { Open(u""); }

// --- Report ----------------------------------------------------------------------
String ArchitectureText(TArchitecture arch) {
  switch (arch) {
    case TArchitecture::X86: return u"x86 (32-bit)";
    case TArchitecture::X64: return u"x64 (64-bit)";
    case TArchitecture::Arm: return u"ARM 32-bit";
    case TArchitecture::Arm64: return u"ARM 64-bit";
  }
  // Reached only by a value outside the listed cases, for example an enumerator added without its
  // text here.
  return u"";
}

TReportCounts ReportCountsFromGlobals() {
  TReportCounts c;
  // Only this list is held by a pointer that can be null; the count then stays unset. The other
  // lists always give a number, even if it is 0.
  if (IndexList) c.indexed = static_cast<int>(IndexList->Count());
  c.keywords = KeywordList.Count();
  c.history = HistoryList.Count();
  c.pinned = PinnedList.Count();
  c.tags = static_cast<int>(TagList.size());
  return c;
}

void FillReport(TCustomIniFile& ini, const TReportSystemFacts& f, const TReportCounts& counts,
                const TSettings& settings, const String& dataFolder, TDateTime now) {
  ini.WriteString(u"Report", u"Generated", FormatDateTimeText(u"dd-mmm-yyyy hh:nn", now));

  const StringView q = u"Quorelix";
  ini.WriteString(q, u"Version", GetVersionText());
  ini.WriteString(q, u"Bit", f.bits32 ? u"32-bit (!! Legacy)" : u"64-bit");
  ini.WriteString(q, u"Size", IntToStr(f.programSize) + u"bytes");
  ini.WriteString(q, u"Build", kBuildDateText);
  ini.WriteString(q, u"Location", f.programPath);
  ini.WriteString(q, u"AppDataFolder", dataFolder);
  // The table points at the optionals inside counts, so it copies no values. An unset count writes
  // no key at all, while a count of 0 is written as 0.
  const std::pair<const char16_t*, const std::optional<int>*> listCounts[] = {
      {u"IndexedCount", &counts.indexed}, {u"KeywordCount", &counts.keywords},
      {u"HistoryCount", &counts.history}, {u"PinnedItemsCount", &counts.pinned},
      {u"TagsCount", &counts.tags}};
  for (const auto& [name, count] : listCounts)
    if (count->has_value()) ini.WriteInteger(q, name, **count);

  const StringView w = u"Windows";
  ini.WriteString(w, u"Version", f.osVersion);
  ini.WriteString(w, u"Architecture", ArchitectureText(f.architecture));
  ini.WriteBool(w, u"AeroTheme", f.aero);
  ini.WriteString(w, u"ColorSchema", IntToStr(f.bitsPerPixel) + u"bit");
  ini.WriteInteger(w, u"MonitorCount", f.monitorCount);
  ini.WriteInteger(w, u"PixelsPerInch", f.pixelsPerInch);
  ini.WriteInteger(w, u"PrimWidth", f.primaryWidth);
  ini.WriteInteger(w, u"PrimHeight", f.primaryHeight);

  // Every setting as the settings file writes it; only the secrets a keyword
  // source's address may carry are held back.
  WriteSetup(ini, settings);
  // Must follow WriteSetup: writing the same key again puts the shortened address in place of the
  // full one.
  if (!settings.importurl.empty())
    ini.WriteString(kSetupSection, u"importurl", WithoutCredentials(settings.importurl));
}

// The file name is joined directly to dataFolder, so the folder must end with its separator, here
// as in WriteReport.
String ReportMessageText(const String& dataFolder) {
  return u"Report location: " + dataFolder + kReportFileName +
         u"\r\n\r\nFor privacy reasons the report does NOT contain your keywords and Quorelix history." +
         u"\r\n\r\nFolder containing \"" + kReportFileName + u"\" will now be opened...";
}

bool WriteReport(ReportPort& port, OpenTargetPort& open, const TSettings& settings, const String& dataFolder,
                 const TReportCounts& counts) {
  TMemIniFile ini(dataFolder + kReportFileName);
  ini.Clear();  // an old report is replaced, never merged into
  FillReport(ini, port.SystemFacts(), counts, settings, dataFolder, port.Now());
  const bool saved = ini.UpdateFile();
  // The box is modal, so the folder opens once it is closed. The return value alone tells the
  // caller whether the save worked.
  port.ShowMessageBox(kReportCaption, ReportMessageText(dataFolder));
  open.OpenFolder(dataFolder);
  return saved;
}

// --- Small system commands -----------------------------------------------------------
std::optional<String> MoreInfoText(const TListObject* currentItem) {
  // The cast gives null for a null item as well as for another type, so both return nullopt. A
  // window item with no lines returns an empty string instead.
  if (const auto* w = dynamic_cast<const TMyWindowItem*>(currentItem)) return w->moreinfo;
  return std::nullopt;
}

// The quotes keep a path with spaces together as one argument: C:\My Apps\q.exe becomes "C:\My
// Apps\q.exe" -s.
String StartupRunData(const String& programPath) { return u"\"" + programPath + u"\" -s"; }

void RegStartUp(bool isadd, const String& programPath, RunKeyPort& key) {
  if (isadd) (void)key.WriteRunValue(kRunValueName, StartupRunData(programPath));
  else (void)key.DeleteRunValue(kRunValueName);
}

// The separator is added here, so sendToFolder is expected without a trailing backslash.
String SendToLinkPath(StringView sendToFolder, StringView name) {
  return String(sendToFolder) + u"\\" + String(name) + u".lnk";
}

TPriorityClass PriorityClassFor(int n) {
  switch (n) {
    case 0: return TPriorityClass::High;
    case 1: return TPriorityClass::AboveNormal;
    case 3: return TPriorityClass::BelowNormal;
    case 4: return TPriorityClass::Idle;
    default: return TPriorityClass::Normal;
  }
}

void SetProcessPriority(int n, ProcessPriorityPort& port) { port.SetPriorityClass(PriorityClassFor(n)); }

// Folds every value but 0 and 1 to 2, which PriorityClassFor maps to Normal. So 4 gives Normal
// here, though SetProcessPriority would turn it into Idle.
void SetMainPriority(int p, ProcessPriorityPort& port) { SetProcessPriority(p == 0 || p == 1 ? p : 2, port); }

}  // namespace qx
