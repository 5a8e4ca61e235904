#include "engine/TextMacros.h"

#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {

constexpr int kFileBlockPasses = 21;
constexpr StringView kFileTag = u"{FILE ";
constexpr int kForeignWindowChecks = 20;
constexpr int kForeignWindowPauseMs = 50;
constexpr int kGrabTries = 30;
constexpr int kGrabPauseMs = 100;

// Each "{FILE path}" block gives way to the file's lines. The whole block
// text is taken before the file goes in, so a file that names itself (or
// holds the same block) cannot bring the block back.
void ExpandFileBlocks(String& text) {
  text = ReplaceAll(text, u"{file ", kFileTag);
  text = ReplaceAll(text, u"{File ", kFileTag);
  for (int pass = 0; pass < kFileBlockPasses; ++pass) {
    const size_t start = text.find(kFileTag);
    if (start == npos) return;
    const size_t close = text.find(u'}', start + kFileTag.size());
    if (close == npos) continue;  // left in the text once the passes run out
    const String block = text.substr(start, close + 1 - start);
    const String path = ExpandPathVariables(GetBetween(text, kFileTag, u"}"), false);
    if (!path.empty() && FileExists(path)) {
      if (const auto content = ReadTextFile(path)) {
        const StringList lines = SplitLines(*content);
        text.insert(start, JoinLines(lines, u"\r\n"));
      }
    }
    text = ReplaceAll(text, block, u"");
  }
}

void ReplaceInfoTokens(String& text, TextMacroSystemPort& system) {
  if (!ContainsAnyText(text, {u"$TIME$", u"$SHOWIP$", u"$PASSWORD$", u"$BROWSERURL$"})) return;
  if (text.find(u"$TIME$") != npos) text = ReplaceAll(text, u"$TIME$", system.TimeText());
  if (text.find(u"$SHOWIP$") != npos) text = ReplaceAll(text, u"$SHOWIP$", system.LocalIPs());
  if (text.find(u"$PASSWORD$") != npos)
    text = ReplaceAll(text, u"$PASSWORD$",
                      GeneratePassword(16, kPasswordSmall | kPasswordCapitals | kPasswordDigits | kPasswordSigns)
                          .value_or(String()));
}

// "$PASTE1$" to "$PASTE4$" in one pass, so that an entry that happens to
// hold such a token is never expanded itself. Entries come from other
// programs: when the text is typed as a script they go in literally.
String ReplacePasteTokens(const String& text, const TClipList& history, bool literal) {
  constexpr StringView kHead = u"$PASTE";
  if (PosText(kHead, text) == npos) return text;
  String out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kHead.size(), kHead) == 0 && i + kHead.size() + 1 < text.size()) {
      const char16_t digit = text[i + kHead.size()];
      const int n = digit - u'0';
      if (n >= 1 && n <= 4 && text[i + kHead.size() + 1] == u'$' && history.Count() >= n) {
        const String entry = EncodeLineBreaks(history.Strings(history.Count() - n), false);
        out += literal ? LiteralKeyScript(entry) : entry;
        i += kHead.size() + 2;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// Grabbed text in one line: trimmed, every CR LF pair removed (a lone CR or LF stays), trimmed
// again.
String OneLine(const String& text) { return Trim(ReplaceAll(Trim(text), u"\r\n", u"")); }

bool IsPlain(const String& text) {
  return !text.empty() && !IsWebAddress(text) && !IsLocalPathLike(text) && !LooksLikeDomain(text);
}

}  // namespace

String LiteralKeyScript(StringView text) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'{')
      out += u"{U+7B}";
    else if (c == u'}')
      out += u"{U+7D}";
    else
      out += c;
  }
  return out;
}

namespace {

// Every step but the clipboard entries.
String ExpandMacroBody(StringView source, const TExeWord* keyword, TextMacroSystemPort& system) {
  String text(source);
  if (keyword) {
    String substituted = SubstituteParameters(keyword->parameters, text, false);
    if (!substituted.empty()) text = std::move(substituted);
  }
  ExpandFileBlocks(text);
  text = ReplaceAll(text, u"{BR}", u"\r\n");
  ReplaceInfoTokens(text, system);
  return text;
}

}  // namespace

void TTextMacros::SendTextMacro(String& text, const TExeWord* keyword, bool paste, bool pressEnter) {
  const String body = ExpandMacroBody(text, keyword, system_);
  // The caller gets the text as the user sees it; what is typed carries the
  // history entries in their literal form.
  text = ReplacePasteTokens(body, *history_, false);
  if (paste)
    system_.PasteText(text, pressEnter);
  else
    system_.TypeKeyScript(ReplacePasteTokens(body, *history_, true));
}

void TTextMacros::SendTextMacro(const String& text, bool paste, bool pressEnter) {
  String copy = text;
  SendTextMacro(copy, nullptr, paste, pressEnter);
}

// --- Grabbing ---------------------------------------------------------------------

void TTextGrabber::WaitForForeignWindow() {
  for (int i = 0; i < kForeignWindowChecks; ++i) {
    if (system_.ForeignWindowInFront()) return;
    system_.Sleep(kForeignWindowPauseMs);
  }
}

String TTextGrabber::GrabSelectedText(bool cut, bool allowFiles, bool* filesCopied) {
  if (filesCopied) *filesCopied = false;
  const TDateTime start = system_.Now();
  WaitForForeignWindow();
  system_.PressCtrlKey(cut ? u'X' : u'C');
  const TClipboardTracking& tracking = *data_.tracking;
  for (int i = 0; i < kGrabTries; ++i) {
    // The clipboard viewer runs on this thread and records the copy here.
    system_.ProcessMessages();
    if (allowFiles && !cut && tracking.LastClipboardChange > start && system_.ClipboardHasFiles()) {
      if (filesCopied) *filesCopied = true;
      return {};
    }
    if (tracking.LastClipboardTextTime > start) return OneLine(EncodeLineBreaks(tracking.LastClipboardText, false));
    system_.Sleep(kGrabPauseMs);
  }
  if (!clipboard_.HasText()) return {};
  return OneLine(clipboard_.ReadText().value_or(String()));
}

String TTextGrabber::GrabTextFor(const String& text, const String& command, bool justGrab, bool allowFiles,
                                 const String& mode) {
  String result = text;
  bool filesCopied = false;
  if (result.empty()) {
    if (system_.ProgramActive() && system_.MainFormActive())
      result = system_.CopyInputSelection();
    else
      result = GrabSelectedText(false, allowFiles, &filesCopied);
  }
  if (justGrab) return result;

  const bool plain = IsPlain(result);
  if (plain && mode != u"ci") {
    if (mode == u"cx") return ReplaceAllText(command, u"$cx$", result);
    const TExeWord* openText = KeywordExistsEx(*data_.keywords, data_.settings->fastsearch, false, true);
    if (openText && !ContainsText(openText->command, u"$ce$")) {
      const SubstitutePorts& ports = data_.substitute ? *data_.substitute : InstalledSubstitutePorts();
      // The grabbed text comes from another program: it is inserted, never
      // read as placeholders or tokens.
      result = SubstituteParameters(ExpandPathVariables(openText->command, false), result, true, ports,
                                    ParamOrigin::Foreign);
    }
  } else if (!plain && !result.empty() && !IsWebAddress(result) && !IsLocalPathLike(result) &&
             LooksLikeDomain(result) && mode != u"ci") {
    result = u"https://" + result;
  }

  // Files count only when this grab copied them: an older file list on the
  // clipboard is the user's and must not be taken and cleared.
  if (result.empty() && allowFiles && filesCopied && system_.ClipboardHasFiles()) {
    system_.ShowWithText(GetClipboardFirstFile());
    system_.EmptyClipboard();
  } else if (mode == u"ci" && !result.empty()) {
    system_.ShowWithText(result);
    if (plain) system_.CaretToInputStart();
    result.clear();
  }
  return result.empty() ? String(kNothingToRun) : result;
}

String TTextGrabber::GetClipboardFirstFile() {
  return system_.ClipboardHasFiles() ? system_.ClipboardFirstFile() : String();
}

String TTextGrabber::ClipboardToSingleLine() {
  if (!clipboard_.HasText()) return {};
  const auto text = clipboard_.ReadText();
  if (!text) return {};
  clipboard_.WriteText(OneLine(*text));
  return clipboard_.ReadText().value_or(String());
}

String TTextGrabber::GrabTextFor(const String& command, const String& mode, bool allowFiles) {
  return GrabTextFor(String(), command, false, allowFiles, mode);
}

void TTextGrabber::CopyInActiveWindow() {
  if (system_.ProgramActive())
    system_.CopyInputSelection();
  else
    GrabSelectedText(false, false);
}

void TTextGrabber::CutInActiveWindow() {
  if (system_.ProgramActive())
    system_.CutInputSelection();
  else
    GrabSelectedText(true, false);
}

void TTextGrabber::PasteInActiveWindow() {
  if (system_.ProgramActive()) {
    system_.PasteIntoInput();
    return;
  }
  WaitForForeignWindow();
  system_.PressCtrlKey(u'V');
  system_.ProcessMessages();
}

}  // namespace qx
