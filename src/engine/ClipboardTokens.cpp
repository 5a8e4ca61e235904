/*
 * Carries out the interpreter commands that move text between the clipboard, the notes, the
 * clipboard history and the window the user was working in. Run picks a branch by token and
 * reaches the desktop through the ports given to the constructor. The paste branches prepare the
 * clipboard and, for some tokens, bring the target window forward before Ctrl+V is pressed,
 * because the keys go to whichever window is in front. PasteWhenClipboardHolds is also part of the
 * ClipboardPastePort interface, so it must work without a token call.
 */
#include "engine/ClipboardTokens.h"

#include <algorithm>

#include "store/SettingsFile.h"
#include "support/MyIniFiles.h"
#include "support/SendKeysUnicode.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {

using T = TInternalToken;

constexpr int kPastePollMs = 10;
constexpr uint32_t kPasteWaitMs = 500;

String DecodedEntry(const TClipList& history, int index) { return EncodeLineBreaks(history.Strings(index), false); }

// From the last "." of the file name on, empty without one.
String FileExtension(StringView path) {
  // Path separators and the drive colon are searched together with the dot, so a dot in a folder
  // name does not count: in "a.b/file" the last hit is the slash and the result is empty.
  const size_t dot = path.find_last_of(u".\\/:");
  if (dot == StringView::npos || path[dot] != u'.') return {};
  return String(path.substr(dot));
}

}  // namespace

String ProposedClipboardFileName(TDateTime now) {
  // Local format settings keep the name independent of the user's locale. The "/" and ":" in the
  // two formats stand for the separators, both "-" here, since Windows allows neither character in
  // a file name.
  TFormatSettings fs;
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u'-';
  fs.ShortDateFormat = u"yyyy/mm/dd";
  fs.LongTimeFormat = u"hh:nn:ss";
  return u"saveclipboard_" + DateToStr(now, fs) + u"_" + TimeToStr(now, fs);
}

std::optional<TImageFormat> ImageFormatOf(StringView fileName) {
  const String ext = LowerAZ(FileExtension(fileName));
  if (ext == u".png") return TImageFormat::Png;
  if (ext == u".jpg" || ext == u".jpeg") return TImageFormat::Jpeg;
  if (ext == u".bmp") return TImageFormat::Bmp;
  return std::nullopt;
}

// "h17,86,r17" gives Hold 17, Press 86, Release 17. An item without a mode letter keeps the
// default, Press.
std::vector<TRawKey> ParseRawKeyList(StringView list) {
  std::vector<TRawKey> keys;
  for (String item : SplitCommaText(Trim(list))) {
    TRawKey key;
    // Each mode letter is tested on what the one before left; the letter then
    // goes wherever it stands.
    constexpr struct {
      char16_t letter;
      TRawKey::Mode mode;
    } kModes[] = {{u'p', TRawKey::Press}, {u'h', TRawKey::Hold}, {u'r', TRawKey::Release}};
    // The letters are tried once each in the order p, h, r, and the last match sets the mode.
    // "ph17" loses both letters and becomes Hold 17; "hp17" loses only the "h", so "p17" fails to
    // read as a number and the item is dropped.
    for (const auto& m : kModes) {
      if (item.empty() || LowerAZ(item[0]) != m.letter) continue;
      item = RemoveText(item, String(1, m.letter));
      key.mode = m.mode;
    }
    const auto value = TryStrToInt(item);
    if (!value || *value < 1) continue;
    key.vk = static_cast<uint8_t>(*value & 0xFF);
    keys.push_back(key);
  }
  return keys;
}

// Only the two spellings listed are recognised, and the first one found ends the search. For
// "{pause 200}" the text between tag and brace is " 200", trimmed to 200. An unreadable number
// gives 0, not nullopt, so a caller's default applies only when there is no block at all.
std::optional<int> TakePauseBlock(String& text) {
  for (StringView tag : {StringView(u"{pause"), StringView(u"{PAUSE")}) {
    if (text.find(tag) == String::npos) continue;
    const String value = GetBetween(text, tag, u"}");
    text = RemoveBetween(text, tag, u"}");
    const int ms = StrToIntDef(Trim(value), 0);
    return std::clamp(ms, 0, static_cast<int>(MaxScriptPause));
  }
  return std::nullopt;
}

// Returns what the clipboard holds after the rewrite, not the text first read, so that
// PasteWhenClipboardHolds compares with the real contents. A failed read at either point gives an
// empty string, which the paste branches take as nothing to paste.
String TClipboardTokens::CleanClipboardText() {
  if (!clipboard_.HasText()) return {};
  const auto text = clipboard_.ReadText();
  if (!text) return {};
  clipboard_.WriteText(*text);
  return clipboard_.ReadText().value_or(String());
}

// Ctrl+V once the clipboard shows the text, or after the wait in any case.
void TClipboardTokens::PasteWhenClipboardHolds(const String& text) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. An unreadable clipboard counts as empty text, so the loop keeps polling until the wait is
  // over.
  const uint32_t start = port_.TickCount();
  while (clipboard_.ReadText().value_or(String()) != text && port_.TickCount() - start < kPasteWaitMs)
    port_.Sleep(kPastePollMs);
  port_.PressCtrlV();
}

String TClipboardTokens::RulesOf(const TTokenCall& call) const {
  if (!IsBlank(call.argument)) return call.argument;
  return ParametersArgument(*call.keyword, call.substitute);
}

// Text and image are handled one after the other, so a clipboard holding both opens two dialogs.
// Cancelling the text dialog does not skip the image; choosing a file there makes its name the
// proposal for the image.
void TClipboardTokens::SaveClipboardToFile() {
  const String proposed = ProposedClipboardFileName(port_.Now());
  String imageName = proposed;
  if (clipboard_.HasText()) {
    const auto file = port_.SaveFileDialog(
        {u"Save clipboard text", u"Text files (*.txt)|*.txt", u"*.txt", proposed});
    if (file) {
      imageName = *file;
      // The text is read only after the dialog closes. The clipboard may have changed while it was
      // open, so the earlier HasText does not guarantee a result here.
      const std::optional<String> text = clipboard_.ReadText();
      if (!text)
        port_.ShowMessage(u"The clipboard text could not be read; nothing was saved.");
      else if (!WriteTextFile(*file, *text, TextEncoding::Utf8Bom))
        port_.ShowMessage(u"Could not save the clipboard text to " + *file);
    }
  }
  if (!port_.ClipboardHasBitmap()) return;
  const auto file = port_.SaveFileDialog(
      {u"Save clipboard image",
       u"PNG (*.png)|*.png|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap (*.bmp)|*.bmp|All Images "
       u"(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp",
       u"*.png", imageName});
  if (!file) return;
  // The extension of the chosen name decides the format, not the filter picked in the dialog. An
  // unknown extension ends here, before anything is written.
  const auto format = ImageFormatOf(*file);
  if (!format) {
    port_.ShowMessage(u"Unsupported extension: " + LowerAZ(FileExtension(*file)));
    return;
  }
  if (!port_.SaveClipboardBitmap(*file, *format)) port_.ShowMessage(u"Could not save the clipboard image to " + *file);
}

void TClipboardTokens::RunKeys(TTokenCall& call) {
  String list = call.argument;
  // Only this command switches windows, and only here is a pause block taken out of the list. The
  // pause comes after the switch to give the target time to take the focus; 10 ms apply when no
  // block is given. The list is a copy, so call.argument stays as it was.
  if (UpperAZ(call.command).find(u"$SENDKEYS$") != String::npos) {
    port_.BringBackTarget();
    port_.Sleep(TakePauseBlock(list).value_or(10));
  }
  for (const TRawKey& key : ParseRawKeyList(list)) {
    // Press passes both tests, Hold only the first and Release only the second. "h17,86,r17"
    // therefore sends 17 down, 86 down, 86 up, 17 up, which is Ctrl+V. A held key stays down until
    // a later item releases it.
    if (key.mode != TRawKey::Release) port_.KeyEvent(key.vk, TKeyMove::Down);
    if (key.mode != TRawKey::Hold) port_.KeyEvent(key.vk, TKeyMove::Up);
  }
  port_.ProcessMessages();
}

// History entries come from other programs: they are typed as they stand,
// never read as a keystroke script.
void TClipboardTokens::TypeHistoryEntry(int n) {
  port_.BringBackTarget();
  const TClipList& history = *history_;
  if (history.Count() < n) return;
  // n counts from the end of the list: with 5 entries, n = 1 reads index 4 and n = 2 reads index
  // 3. The count check above keeps the index from going negative.
  const String entry = DecodedEntry(history, history.Count() - n);
  if (!entry.empty()) typing_.TypeKeyScript(LiteralKeyScript(entry));
}

// Branches that break end in the plain Done() at the bottom, while the others return early to pass
// noafter along. A token without a case must reach NotHandled, which tells the caller that nothing
// was done here.
TTokenResult TClipboardTokens::Run(TTokenCall& call) {
  const TNoAfter noafter = TNoAfter::SetTrue;
  switch (call.token) {
    case T::SaveClipboard: SaveClipboardToFile(); break;
    case T::Notes: port_.OpenNotes(call.argument); return TTokenResult::Done(noafter);
    case T::ClipboardToNotes:
      if (clipboard_.HasText()) port_.OpenNotes(clipboard_.ReadText().value_or(String()));
      return TTokenResult::Done(noafter);
    case T::AllClipboardToNotes:
      // Empty entries are passed over because OpenNotes with an empty text only shows the notes
      // window instead of adding a line.
      for (int i = history_->Count() - 1; i >= 0; --i)
        if (!history_->Strings(i).empty()) port_.OpenNotes(DecodedEntry(*history_, i));
      return TTokenResult::Done(noafter);
    case T::CopyToNotes:
      grabber_.GrabSelectedText(false, false);
      if (clipboard_.HasText()) port_.OpenNotes(clipboard_.ReadText().value_or(String()));
      return TTokenResult::Done(noafter);
    case T::ClearClipboard: port_.ClearClipboardHistory(); return TTokenResult::Done(noafter);
    case T::Edit:
      port_.ShowEditWindow(!port_.ProgramActive());
      port_.ShowIfInactive();
      return TTokenResult::Done(noafter);
    case T::TextClean: CleanClipboardText(); break;
    case T::TextCleanPaste:
    case T::TextCleanPaste2: {
      const String text = CleanClipboardText();
      if (text.empty()) break;
      // The short sleep is needed only when a window was really switched, which is what a true
      // result from BringBackTarget means.
      if (call.token == T::TextCleanPaste2 && port_.BringBackTarget()) port_.Sleep(10);
      PasteWhenClipboardHolds(text);
      break;
    }
    case T::TextRegex: {
      const TClipboardRuleResult r = TransformClipboardText(RulesOf(call), clipboard_);
      if (!r.report.empty()) port_.ShowMessage(r.report);
      break;
    }
    case T::TextRegexPaste:
    case T::TextRegexPaste2: {
      const String rules = RulesOf(call);
      if (call.token == T::TextRegexPaste && port_.BringBackTarget()) port_.Sleep(50);
      const TClipboardRuleResult r = TransformClipboardText(rules, clipboard_);
      // A failed rule leaves the old text on the clipboard; pasting it would
      // pass the failure off as a result.
      if (r.outcome != TRuleOutcome::Failed) PasteWhenClipboardHolds(r.text);
      else if (!r.report.empty()) port_.ShowMessage(r.report);
      break;
    }
    case T::Paste1: TypeHistoryEntry(1); break;
    case T::Paste2: TypeHistoryEntry(2); break;
    case T::Paste3: TypeHistoryEntry(3); break;
    case T::Paste4: TypeHistoryEntry(4); break;
    case T::SendText:
    case T::SendText2:
    case T::SendText3:
      port_.BringBackTarget();
      // The two flags build on each other: SendText passes false and false, SendText2 true and
      // false, SendText3 true and true.
      macros_.SendTextMacro(call.argument, call.keyword, call.token != T::SendText, call.token == T::SendText3);
      break;
    case T::Back: port_.BringBackTarget(); break;
    case T::KeysGroup: RunKeys(call); break;
    default: return TTokenResult::NotHandled();
  }
  return TTokenResult::Done();
}

}  // namespace qx
