/*
 * Recognises input lines that start with a minus sign and turns them into calls on the launcher
 * window, the folder opener and the help pages. CheckMinusCommand first rejects lines whose first
 * word is not made of letters or "?", then matches the rest by prefix and reports whether anything
 * acted. The hint table is separate from that matching: it compares whole names and only supplies
 * text, so a new command needs an entry in both places to work and show a hint.
 */
#include "engine/DashCommands.h"

#include <utility>

#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {

struct HintRow {
  const char16_t* name;
  const char16_t* hint;
};

// Names stand without the minus sign. Because hints need the whole name while commands match by
// prefix, "-settings" opens the settings but shows no hint.
constexpr HintRow kHints[] = {
    {u"s", u"Open settings"},
    {u"k", u"Open keyword editor"},
    {u"v", u"Show version info"},
    {u"a", u"Add a keyword <name> <command>. Alt: -add"},
    {u"add", u"Add a keyword <name> <command>. Alt: -a"},
    {u"x", u"Close Quorelix. Alt: -q"},
    {u"q", u"Close Quorelix. Alt: -x"},
    {u"n", u"Open notes. Supports parameter (-n remember milk)"},
    {u"report", u"Generate report for bug reporting etc"},
    {u"edit", u"Open and edit quorelix.ini (closing Quorelix)"},
    {u"folder", u"Open Quorelixs data folder. Alt: -f"},
    {u"f", u"Open Quorelixs data folder. Alt: -folder"},
    {u"exefolder", u"Open Quorelixs program folder. Alt: -ef"},
    {u"ef", u"Open Quorelixs program folder. Alt: -exefolder"},
    {u"i", u"Import keywords form a URL (URL as optional parameter)"},
    {u"is", u"Open start-menu importer"},
    {u"if", u"Import keywords from file"},
    {u"export", u"Open the keywords exporter"},
    {u"m", u"Open context menu. Alt: -menu"},
    {u"skin", u"Open skin settings"},
    {u"ski", u"Open skin settings"},
    {u"sk", u"Open skin settings"},
    {u"ab", u"Show about"},
    {u"?", u"Show help"},
    {u"c", u"Check for new version"},
};

// A dash command's word is letters (or "?") only. Anything else, such as
// "-sin(1)" or "-x*2", is a calculation and must not open dialogs or quit.
bool CommandWord(StringView lower) {
  // The word starts after the minus sign, hence blank - 1 as its length: in "-n milk" the blank is
  // at 2 and the word is "n". In "- x" the length is 0 and the line is refused. The text must
  // already be lower case and not empty.
  const size_t blank = lower.find(u' ');
  const StringView word = lower.substr(1, blank == StringView::npos ? StringView::npos : blank - 1);
  if (word.empty()) return false;
  for (char16_t c : word)
    if (!((c >= u'a' && c <= u'z') || c == u'?')) return false;
  return true;
}

}  // namespace

String GetMinusCommandHint(StringView text, StringView def) {
  if (text.size() < 2 || text[0] != u'-') return String(def);
  // Cutting at the blank keeps the hint visible while arguments are typed: "-n mi" still finds the
  // row "n".
  const size_t blank = text.find(u' ');
  const StringView name = text.substr(1, blank == StringView::npos ? StringView::npos : blank - 1);
  for (const HintRow& row : kHints)
    if (SameText(name, row.name)) return row.hint;
  return String(def);
}

TDashCommands::TDashCommands(TSettings& settings, DashUiPort& ui, OpenTargetPort& open, SchedulerPort* delay,
                             DashOptions options)
    : settings_(settings), ui_(ui), open_(open), delay_(delay), options_(std::move(options)),
      pages_(open, settings) {}

String TDashCommands::VersionLine() const {
  String s = GetVersionText();
  if (options_.highDpiBuild) s += u" hdpi";
  if (options_.bits32) s += u" 32-bit";
  return s + u" " + kBuildDateText;
}

// "ow" flips the one-window setting, redraws and saves it at once; "of" opens the skin's folder.
// Any other text, including none, goes untrimmed to the skin page of the settings.
void TDashCommands::SkinCommand(const String& rest) {
  const String word = Trim(rest);
  if (SameText(word, u"ow")) {
    settings_.onewindow = !settings_.onewindow;
    ui_.ShowIfInactive();
    ui_.SetDesign();
    ui_.SaveSettingsFile();
  } else if (SameText(word, u"of")) {
    if (!settings_.skinname.empty()) {
      // The name as the skin loader takes it: tokens expanded, relative to the program.
      open_.OpenFolder(ExtractFileDir(ExpandSkinPath(settings_.skinname, options_.exeFolder)));
    } else {
      // exeFolder ends with a separator, so the name is simply appended. If the folder does not
      // exist, nothing is opened.
      const String skins = options_.exeFolder + u"skins";
      if (DirectoryExists(skins)) open_.OpenFolder(skins);
    }
  } else {
    TMyOpenSettingsItem item;
    item.t = u"skin";
    item.param = rest;
    ui_.OpenSettingsItem(item);
  }
}

// Within each if/else chain the longer prefix must come first: "-about" also begins with "-a" and
// would otherwise add a keyword. The chains share no prefix with each other, so one line triggers
// one command at most. A new prefix must keep both properties. A line such as "-rep" matches
// nothing and returns false.
bool TDashCommands::CheckMinusCommand(const String& line) {
  const String lower = LowerCase(line);
  if (lower.size() < 2 || lower[0] != u'-' || !CommandWord(lower)) return false;
  auto is = [&lower](StringView prefix) { return StartsWith(lower, prefix); };
  // Arguments keep the case they were typed in: note texts and web addresses
  // must not be changed.
  const size_t blank = line.find(u' ');
  const String rest = blank == String::npos ? String() : line.substr(blank + 1);

  bool acted = false;
  auto act = [&]() {
    acted = true;
    ui_.SelectAllInput();
  };

  if (is(u"-sk")) {
    act();
    SkinCommand(rest);
  } else if (is(u"-s")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::Settings);
  }
  if (is(u"-ab")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::About);
  } else if (is(u"-a")) {
    act();
    const String text = Trim(AfterFirstWord(line));
    const String name = FirstWord(text);
    String command = Trim(AfterFirstWord(text));
    String parameters;
    // The blank before "p:" is part of the mark, so the "p:" inside "http:" does not split a
    // command. In "-a ed edit.exe p:my.txt" the command part is "edit.exe p:my.txt", the mark is
    // at 8, and the parts become "edit.exe" and "my.txt".
    const size_t p = command.find(u" p:");
    if (p != String::npos) {
      parameters = command.substr(p + 3);
      command.erase(p);
    }
    ui_.AddNewKeyWord(name, command, parameters);
  }
  if (is(u"-k")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::CurrentKeyword);
  }
  if (is(u"-edit")) {
    act();
    // The request to open the file has to be placed before the window closes, since closing starts
    // the shutdown it waits for.
    ui_.OpenSettingsFileAfterShutdown();
    ui_.CloseMainWindow();
  }
  if (is(u"-if")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::ImportFile);
  } else if (is(u"-is")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::StartMenuImport);
  } else if (is(u"-i")) {
    act();
    // These three words mean the start menu and return at once; falling through would also open
    // the URL import with the word as its address. Any other argument, even an empty one, is
    // passed on as the address.
    if (SameText(rest, u"start") || SameText(rest, u"s") || SameText(rest, u"sm")) {
      ui_.OpenSettingsTask(TSettingsTask::StartMenuImport);
      return true;
    }
    TMyOpenSettingsItem item;
    item.t = u"importurl";
    item.param = rest;
    ui_.OpenSettingsItem(item);
  }
  if (is(u"-export")) {
    act();
    ui_.OpenSettingsTask(TSettingsTask::Export);
  }
  if (is(u"-x") || is(u"-q")) {
    act();
    ui_.CloseMainWindow();
  }
  if (is(u"-v")) {
    // Sets the flag directly instead of calling act(), because SetNewWord replaces the input text
    // and selects it itself.
    acted = true;
    ui_.SetNewWord(VersionLine(), true);
  }
  if (is(u"-report")) {
    act();
    ui_.WriteReport();
  }
  if (is(u"-folder") || is(u"-f")) {
    act();
    open_.OpenFolder(options_.dataFolder);
  }
  if (is(u"-exefolder") || is(u"-ef")) {
    act();
    open_.OpenFolder(options_.exeFolder);
  }
  if (is(u"-n")) {
    act();
    ui_.OpenNotes(rest);
  }
  if (is(u"-hi")) {
    act();
    pages_.OpenTips();
  } else if (is(u"-?") || is(u"-h")) {
    act();
    pages_.OpenHelp(u"");
  }
  if (is(u"-m")) {
    act();
    // The lambda holds a reference to the window port and not to this object, so the port must
    // still exist when the 25 ms are over.
    if (delay_) delay_->RunAfter(25, [&ui = ui_] { ui.PopupMainMenuAtInput(); });
    else ui_.PopupMainMenuAtInput();
  }
  if (is(u"-c") || is(u"-check")) {
    act();
    pages_.CheckVersion();
  }
  return acted;
}

}  // namespace qx
