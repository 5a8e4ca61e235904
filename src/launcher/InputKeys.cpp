// Key handling and input dispatch of the input line.
#include "launcher/InputKeys.h"

#include <algorithm>
#include <utility>

#include "launcher/ItemActions.h"
#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

namespace {

// Ctrl+Left and Ctrl+Right stop at any of these. DeleteLastWord searches a shorter set of its own,
// so Ctrl+Backspace turns "cmd a.b" into "cmd ", while Ctrl+Left from the end stops before the
// "b".
constexpr StringView kWordDelimiters = u" :/\\&-.|+=?_@#;";

bool IsWordDelimiter(char16_t c) { return kWordDelimiters.find(c) != StringView::npos; }

int Len(StringView s) { return static_cast<int>(s.size()); }

// The modifiers of the event are exactly mods (no mouse button for none at all).
bool Exact(unsigned shift, unsigned mods) {
  const unsigned held = shift & (kShiftDown | kAltDown | kCtrlDown);
  if (held != mods) return false;
  // Mouse button bits were masked out above, so they matter only here: a shortcut with modifiers
  // matches while a button is held, a bare key does not.
  return mods != 0 || (shift & kMouseButtonDown) == 0;
}

}  // namespace

// --- Pure line edits ----------------------------------------------------------------

String DeleteLastWord(StringView line) {
  if (line.empty()) return {};
  // The last character is left out of the search, so a separator at the end does not stop the
  // edit: "C:\Temp\" becomes "C:\", which keeps its own separator. Without this, repeated presses
  // would stay on the same text. A line with no separator left gives an empty result, which
  // KeyDown turns into a full reset.
  const StringView t = line.substr(0, line.size() - 1);
  const size_t p = t.find_last_of(u" /\\&");
  if (p == StringView::npos) return {};
  return String(t.substr(0, p + 1));
}

// Drops the delimiters before the caret, then the word before them. In "open C:\Temp" the caret
// goes from 12 to 8, then to 5, as ":\" is skipped in one step. Out-of-range selections are
// clamped to the line.
TLineSel WordLeft(StringView line, TLineSel sel, bool shift) {
  const int caret = std::clamp(sel.start, 0, Len(line));
  StringView t = line.substr(0, static_cast<size_t>(caret));
  while (!t.empty() && IsWordDelimiter(t.back())) t.remove_suffix(1);
  size_t p = t.size();
  while (p > 0 && !IsWordDelimiter(t[p - 1])) --p;
  const int pos = static_cast<int>(p);
  if (!shift) return {pos, 0};
  // With Shift the right end of the selection stays put and only the left end moves: {8, 4} in
  // "open C:\Temp" becomes {5, 7}.
  const int oldEnd = std::clamp(sel.start + sel.length, 0, Len(line));
  return {pos, std::max(0, oldEnd - pos)};
}

// Moves behind the next run of delimiters, or to the end of the line if there is none. In "open
// C:\Temp" the stops from 0 are 5, 8 and 12. With Shift it is the right end of the selection that
// moves, so the search starts from there.
TLineSel WordRight(StringView line, TLineSel sel, bool shift) {
  const int n = Len(line);
  const int base = std::clamp(shift ? sel.start + sel.length : sel.start, 0, n);
  int target = n;  // no delimiter: the end of the line
  bool found = false;
  // Starting one past base lets a Shift selection that ended right before a delimiter get past it
  // on the next press.
  for (int i = base + 1; i < n; ++i) {
    if (!IsWordDelimiter(line[static_cast<size_t>(i)])) continue;
    int j = i;
    while (j < n && IsWordDelimiter(line[static_cast<size_t>(j)])) ++j;
    target = j;
    found = true;
    break;
  }
  if (!shift) return {target, 0};
  // A Shift selection leaves out the last delimiter of the run: from 0 in "open C:\Temp" it covers
  // "open", then "open C:", then the whole line.
  const int end = found ? target - 1 : n;
  return {sel.start, std::max(0, end - sel.start)};
}

// Puts the caret behind the next separator and selects the rest of the line. "dir C:\Program
// Files\App" with the caret at 0 gives {4, 20}, then {7, 17}, then {21, 3}, and at last the bare
// end {24, 0}.
TLineSel NextPathSegment(StringView line, int caret) {
  const int n = Len(line);
  const size_t from = static_cast<size_t>(std::clamp(caret, 0, n));
  const size_t slash = line.find_first_of(u"\\/", from);
  const size_t blank = line.find(u' ', from);
  size_t sep = slash;
  // npos is the largest size_t, so this also holds when a blank follows but no slash does. The
  // position of the first slash in the whole line, not of the next one, then decides whether that
  // blank separates.
  if (blank != StringView::npos && blank < slash) {
    const size_t firstBack = line.find(u'\\');
    const size_t firstFwd = line.find(u'/');
    const bool noSeparators = firstBack == StringView::npos && firstFwd == StringView::npos;
    // A blank inside a path ("Program Files") is part of a segment; a blank
    // before the path (after a keyword) separates.
    if (noSeparators || (firstBack != StringView::npos && blank < firstBack) ||
        (firstFwd != StringView::npos && blank < firstFwd))
      sep = blank;
  }
  if (sep == StringView::npos) return {n, 0};
  const int start = static_cast<int>(sep) + 1;
  return {start, n - start};
}

// Walks back one segment and selects from there to the end. In "C:\a\b" the caret goes from 6 to
// 5, then to 3, then to 0; at the start of the line nothing is selected.
TLineSel PreviousPathSegment(StringView line, int caret) {
  const int n = Len(line);
  const int c = std::clamp(caret, 0, n);
  // The character just before the caret is skipped, so that repeated presses
  // walk back over the separator the previous step stopped behind.
  for (int i = c - 2; i >= 0; --i) {
    const char16_t ch = line[static_cast<size_t>(i)];
    if (ch == u'\\' || ch == u'/' || ch == u' ') return {i + 1, n - (i + 1)};
  }
  return {0, 0};
}

// Decides whether a keypad digit picks a list row or is typed. A line starting with calcchar keeps
// its digits as text. With numlockallow so does a line containing a blank, unless all of it is
// selected. On false KeyDown leaves the key to the edit.
bool KeypadLaunchAllowed(const TSettings& settings, StringView line, TLineSel sel) {
  if (!settings.calcchar.empty() && StartsText(settings.calcchar, line)) return false;
  if (settings.numlockallow && line.find(u' ') != StringView::npos)
    return sel.start == 0 && sel.length == Len(line);
  return true;
}

// --- The input line ----------------------------------------------------------------

TInputLine::TInputLine(const InputLineData& data, const TInputLinePorts& ports)
    : data_(data), ports_(ports) {}

bool TInputLine::CurrentIsFuzzy() const {
  // The slot may be missing or may hold nothing; dynamic_cast of a null pointer gives null, so
  // both cases answer false.
  return data_.currentItem && dynamic_cast<TMyFuzzyItem*>(data_.currentItem->get()) != nullptr;
}

// Matches the key against one chain of shortcuts in which the first hit wins, so the order of the
// branches is part of the rules. A consumed key is set to 0 and marked in KeyHandled, which makes
// KeyUp skip its search for text changes.
void TInputLine::KeyDown(int& key, unsigned shift) {
  st_.KeyHandled = false;
  // Saved before the flag is cleared, because EnterRule must still know that the line showed
  // information text and not a command.
  const bool infoTextWasSet = st_.InfoTextInInput;
  st_.InfoTextInInput = false;
  st_.UserTyping = true;

  const String line = ports_.edit.Text();
  const TLineSel sel{ports_.edit.SelStart(), ports_.edit.SelLength()};
  const bool none = Exact(shift, 0);
  bool consumed = true;

  // The test is greater than Digit0, so Alt+0 picks no row; Alt+3 picks row 3. On the keypad, 0
  // picks row 1 just as 1 does.
  if (S().launchusingalt && Exact(shift, kAltDown) && key > vk::Digit0 && key <= vk::Digit0 + 9) {
    ports_.list.TakeNumberedRow(key - vk::Digit0);
  } else if (S().launchfromkeypad && key >= vk::Numpad0 && key <= vk::Numpad0 + 9 &&
             KeypadLaunchAllowed(S(), line, sel)) {
    const int digit = key - vk::Numpad0;
    ports_.list.TakeNumberedRow(digit == 0 ? 1 : digit);
  } else if (Exact(shift, kCtrlDown) && (key == vk::P || key == vk::E)) {
    // The menu shortcuts "Pin item" and "Expand Folder of Item" act; the edit must not.
  } else if (Exact(shift, kCtrlDown) && key == vk::R) {
    ProcessInput(TInputAction::ListReversed);
  } else if (Exact(shift, kCtrlDown) && key == vk::Return) {
    ports_.actions.OpenEditWindowWithInput();
  } else if (key == vk::Return && !line.empty()) {
    EnterRule(infoTextWasSet, shift);
  } else if (key == vk::F1 && S().startf1) {
    ports_.browser.ToggleStartPage();
  } else if (Exact(shift, kShiftDown) && key == vk::F2) {
    ports_.window.Toast(u"End browser");
    ports_.browser.RemoveBrowser();
  } else if (key == vk::F3) {
    ports_.edit.FocusLine();
  } else if (Exact(shift, kAltDown) && key == vk::F4) {
    ports_.window.CloseMainWindow();
  } else if (Exact(shift, kShiftDown) && key == vk::F8) {
    ports_.actions.CopyFullPathOfInput(true);
  } else if (Exact(shift, kCtrlDown | kShiftDown) && key == vk::F11) {
    ports_.window.FitOnScreen(true);
    ports_.window.CenterLauncher(-1);
  } else if (Exact(shift, kShiftDown) && key == vk::F11) {
    ports_.window.CenterLauncher(-2);
  } else if (Exact(shift, kCtrlDown) && key == vk::A) {
    ports_.edit.SetSel(0, Len(line));
  } else if (none && key == vk::Down) {
    ProcessInput(S().autodropdown ? TInputAction::ListForText : TInputAction::CompleteForward);
  } else if (none && key == vk::Up) {
    ProcessInput(TInputAction::CompleteBackward);
  } else if ((Exact(shift, kShiftDown) && key == vk::Down) || key == vk::F5) {
    ProcessInput(TInputAction::ListAll);
  } else if (key == vk::F10 || (key == vk::F4 && S().expandf4)) {
    // Has to come after the Alt+F4 test and before the list branch below. With expandf4 set, F4
    // ends here and that branch is left with Alt+Down and Alt+Up.
    ports_.actions.OpenEditWindowWithInput();
  } else if ((Exact(shift, kAltDown) && (key == vk::Down || key == vk::Up)) || key == vk::F4) {
    ProcessInput(TInputAction::ListForText);
  } else if (none && key == vk::Escape) {
    consumed = EscRule();
  } else if (Exact(shift, kShiftDown) && key == vk::Escape) {
    ports_.window.HideLauncher();
  } else if (Exact(shift, kAltDown) && key == vk::Apps) {
    ports_.actions.ShowItemContextMenu();
    consumed = false;
  } else if (Exact(shift, kCtrlDown) && key == vk::Space) {
    ports_.actions.StartInputAssist(ports_.matching.IsIdleInfoShown());
  } else if (Exact(shift, kCtrlDown) && key == vk::Back) {
    const String shorter = DeleteLastWord(line);
    if (shorter.empty()) {
      ResetCurrentSearch(true);
    } else {
      SetNewWord(shorter, false, false);
      ports_.edit.SetSel(Len(shorter), 0);
    }
  } else if ((Exact(shift, kCtrlDown) || Exact(shift, kCtrlDown | kShiftDown)) &&
             (key == vk::Left || key == vk::Right)) {
    const bool withShift = (shift & kShiftDown) != 0;
    const TLineSel to = key == vk::Left ? WordLeft(line, sel, withShift)
                                        : WordRight(line, sel, withShift);
    ports_.edit.SetSel(to.start, to.length);
  } else {
    consumed = false;
  }

  if (consumed) {
    key = 0;
    st_.KeyHandled = true;
  } else if (key == vk::Delete) {
    // Delete sends no character, so KeyPress cannot mark this change as made by a key. Without the
    // mark TextChanged would handle it like a cut or a paste.
    keyEditPending_ = true;  // the edit deletes; key-up takes the change
  }
}

// Enter on information text only clears the line, and on a notice only selects it, so neither is
// run as a command.
void TInputLine::EnterRule(bool infoTextWasSet, unsigned shift) {
  if (infoTextWasSet) {
    ResetCurrentSearch(true);
    return;
  }
  const String line = ports_.edit.Text();
  if (IsNoticeLine(line)) {
    ports_.edit.SetSel(0, Len(line));
    return;
  }
  if (S().unknownlaunchtype == 1) ports_.matching.CompleteFromList(false);
  else if (S().unknownlaunchtype == 2) ports_.matching.FallbackToOpenText();
  // The text is read again here, so what runs includes any change the matching step above made to
  // the line.
  ports_.actions.ExecuteLine(ports_.edit.Text(), (shift & kShiftDown) != 0, (shift & kAltDown) != 0);
}

// Esc works in stages: a line with text not wholly selected is only cleared, unless fastesc is
// set. Otherwise the launcher hides, or, with stayontop and without hide, stays open and gives the
// focus back. An empty line counts as wholly selected. The result tells KeyDown whether the key is
// used up.
bool TInputLine::EscRule() {
  ports_.list.DismissListCustomElements(true, true);
  const String line = ports_.edit.Text();
  const bool wholeSelected = ports_.edit.SelStart() == 0 && ports_.edit.SelLength() == Len(line);
  if (!line.empty() && !wholeSelected && !S().fastesc) {
    ResetCurrentSearch(true);
    return true;
  }
  if (!S().stayontop || S().hide) {
    ResetCurrentSearch(true);
    ports_.window.HideLauncher();
    return true;
  }
  ports_.window.ActivatePreviousWindow();
  return false;
}

void TInputLine::KeyPress(char16_t& ch) {
  st_.InfoTextInInput = false;
  // Enter, Esc, Tab, Ctrl+E and Ctrl+Backspace also arrive as characters. They are dropped so that
  // the edit does not insert them; their work is done by KeyDown or, for Tab, by KeyUp.
  if (ch == 13 || ch == 27 || ch == 9 || ch == 5 || ch == 127) ch = 0;
  if (S().externaltext && !st_.UserTyping) return;
  // Ctrl+V, Ctrl+X, Ctrl+Z and the like are commands of the edit, not text:
  // what they change arrives as a change of the text (TextChanged).
  if (ch != 0 && ch != 8 && ch < 0x20) return;

  st_.UserTyping = true;
  st_.ListRefreshWanted = false;
  const String line = ports_.edit.Text();
  int caret = std::clamp(ports_.edit.SelStart(), 0, Len(line));
  const int selLength = ports_.edit.SelLength();
  String prefix = line.substr(0, static_cast<size_t>(caret));
  if (ch != 0) prefix += ch;
  bool consumed = false;

  // Example: the line was completed to "notepad" with the caret at 3 and "epad" selected. Typing
  // "e" gives the prefix "note", which fits the suggestion, so the selection becomes {4, 3} and
  // the text stays as it is.
  if (StartsText(prefix, st_.CompletionSuggestion) && !line.empty() &&
      !st_.CompletionSuggestion.empty() && ch != 8 && ch != 13 && ch != 0) {
    // The typed character is already there: step over it and keep the rest selected.
    consumed = true;
    ports_.edit.SetSel(caret + 1, std::max(0, Len(line) - (caret + 1)));
    st_.ListRefreshWanted = true;
    if (ports_.matching.FuzzyCoversKeywords() && S().autoshortalways) ports_.matching.FuzzyMatch(prefix, false);
  } else if (ch != 8 && ch != 9 && ch != 0 && ch != 27 && line + ch != st_.LastSetText) {
    ports_.edit.RestoreTextColor();
    bool noCompletion = false;
    // A backslash typed with no other backslash behind the caret accepts the completed folder
    // name. With "C:\Windows" shown and "dows" selected, the caret moves to the end first, so the
    // backslash follows the name and does not overwrite the selected part.
    if (ch == u'\\' && IsLocalPathLike(line) && line.find(u'\\') != String::npos &&
        line.find(u'\\', static_cast<size_t>(caret)) == String::npos) {
      caret = Len(line);
      ports_.edit.SetSel(caret, 0);
      noCompletion = true;
    }
    String word;
    const bool hasSelection = selLength > 0 && !noCompletion;
    // The word to match ends with the typed character. Text behind the caret, selected or not, is
    // left out: "x" typed at 1 in "abc" gives "ax".
    if (hasSelection || caret != Len(line)) {
      word = line.substr(0, static_cast<size_t>(caret)) + ch;
    } else {
      word = line;
      word.insert(static_cast<size_t>(caret), 1, ch);
    }
    if (S().lessauto && !line.empty() && !hasSelection && caret != Len(line)) noCompletion = true;
    consumed = CompleteTyped(line, word, caret + 1, noCompletion);
    if (S().searchtype == 1) st_.ListRefreshWanted = true;
  }
  // A completion has already put the typed character into the line, so passing it on would insert
  // it twice. If the edit inserts it instead, keyEditPending_ keeps TextChanged from taking the
  // change for a paste.
  if (consumed) ch = 0;
  else if (ch != 0) keyEditPending_ = true;  // the edit inserts or deletes; key-up takes it
}

// Success is judged by comparing the edit's text with before, not by what the matching returns. On
// false LastSetText keeps its old value, so the caller or the next key-up still sees the change
// and handles it as plain text.
bool TInputLine::CompleteTyped(const String& before, const String& word, int wordStart,
                               bool noCompletion) {
  C().ShortestMatchIndex = 0;
  bool isshell = false;
  if (noCompletion) {
    if (ports_.matching.FuzzyCoversKeywords() && S().autoshortalways) ports_.matching.FuzzyMatch(before, false);
  } else {
    ports_.matching.SetAutoCompletion(kCompleteTyping, false, word, wordStart, true, isshell);
  }
  const String now = ports_.edit.Text();
  if (now == before) return false;
  // The match just shown becomes the starting point for stepping, so the next Tab goes on from it.
  // ShortestMatchIndex is reset at the top so that no value from an earlier word ends up here.
  C().CompletionIndex = C().ShortestMatchIndex;
  if (!isshell) ports_.matching.ClearCurrentItem(true);
  ports_.matching.SetIconForCurrentWord(now, true);
  C().FolderListStale = true;
  st_.CompletionSuggestion = Trim(now);
  // KeyUp compares the line with LastSetText; storing the completed text here keeps it from
  // handling the same change again.
  st_.LastSetText = now;
  st_.ListRefreshWanted = true;
  return true;
}

void TInputLine::ChangedWithoutCompletion(const String& line) {
  ports_.edit.ScrollBackIfNarrow();
  ports_.edit.RestoreTextColor();
  C().CompletionIndex = 0;
  // A fuzzy current item is kept while fuzzy matching covers keywords and the line is no
  // calculation. In the other cases the item is dropped, as it no longer belongs to the text.
  if (ports_.matching.FuzzyCoversKeywords() && CurrentIsFuzzy() && !ports_.matching.IsCalcInput(line)) {
    ports_.matching.SetIconForCurrentWord(line, true);
  } else {
    ports_.matching.SetIconForCurrentWord(line, false);
    ports_.matching.ClearCurrentItem(true);
  }
  C().FolderListStale = true;
  st_.CompletionSuggestion = Trim(line);
  st_.LastSetText = line;
  st_.ListRefreshWanted = true;
}

void TInputLine::ChangedByDeletion(const String& line) {
  ports_.edit.RestoreTextColor();
  // With no suggestion stored, the next typed character cannot take the step-over path in KeyPress
  // and goes through a normal completion.
  st_.CompletionSuggestion.clear();
  C().FolderListStale = true;
  st_.LastSetText = line;
  // Must be read before ClearCurrentItem, since the answer depends on the current item. Only a
  // line that had a fuzzy item is matched fuzzily again after the deletion.
  const bool wasFuzzy = CurrentIsFuzzy();
  ports_.matching.ClearCurrentItem(false);
  ports_.matching.RefreshIconAndTitle();
  C().CompletionIndex = 0;
  ports_.matching.SetIconForCurrentWord(line, false);
  if (wasFuzzy && ports_.matching.FuzzyCoversKeywords() && ports_.matching.FuzzyMatch(line, true))
    ports_.matching.SetIconForCurrentWord(line, true);
  if (S().autodropdown) {
    st_.ListRefreshWanted = false;
    RefreshListSoon();
  }
}

// Takes over what KeyDown and KeyPress left open: Tab, text the edit changed itself, and the list
// refresh they asked for through ListRefreshWanted.
void TInputLine::KeyUp(int key, unsigned shift) {
  if (ports_.window.Closing()) return;
  if (key == vk::Return) {
    st_.KeyHandled = false;
    st_.HotkeyKeyUpPending = false;
  }
  // Releasing a modifier leaves KeyHandled alone. If Ctrl is let go before the A of Ctrl+A, the
  // key-up of the A must still find the flag set.
  if (key == vk::Shift || key == vk::Control || key == vk::Menu || key == vk::Return ||
      key == vk::LWin || key == vk::RWin)
    return;

  refreshedThisKeyUp_ = false;
  inKeyUp_ = true;
  String line = ports_.edit.Text();

  if (S().fastbrowserhide && line.empty() && key != vk::F2 && ports_.list.CommandWindowExists() &&
      !ports_.list.StartPageShown())
    ports_.list.DismissListCustomElements(true, false);

  if (!st_.KeyHandled && !st_.HotkeyKeyUpPending) {
    const bool plainTab = key == vk::Tab && (Exact(shift, 0) || Exact(shift, kShiftDown) ||
                                             Exact(shift, kCtrlDown) ||
                                             Exact(shift, kCtrlDown | kShiftDown));
    if (plainTab) {
      TabKey(shift);
    } else if (key != vk::Back && key != vk::Up && key != vk::Down && key != vk::Delete &&
               key != 0 && key != vk::Escape && key != vk::Tab && line != st_.LastSetText) {
      // The text changed without a completion step.
      ChangedWithoutCompletion(line);
    } else if (line != st_.LastSetText) {
      ChangedByDeletion(line);
    }
    line = ports_.edit.Text();
    if ((key == vk::Back || key == vk::Delete) && line.empty()) ResetCurrentSearch(false);
    // Lists a folder when the caret stands behind its closing backslash, even if the text did not
    // change. Only the last command counts: with ";" as separator, "calc;dir C:\Temp\" is tested
    // as "C:\Temp\". If a refresh is already wanted, the block below does it.
    if (S().autodropdown && !st_.ListRefreshWanted) {
      const size_t sepAt = S().separator.empty() ? String::npos : line.rfind(S().separator);
      const String lastCommand =
          sepAt == String::npos ? line : line.substr(sepAt + S().separator.size());
      const String afterWord = AfterFirstWord(Trim(lastCommand));
      if ((IsLocalPathLike(line) || IsLocalPathLike(afterWord)) && EndsWith(line, u"\\") &&
          ports_.edit.SelStart() == Len(line) && ports_.edit.SelLength() == 0)
        RefreshListSoon();
    }
  }

  if (S().autodropdown && st_.ListRefreshWanted && !st_.HotkeyKeyUpPending) {
    st_.ListRefreshWanted = false;
    RefreshListSoon();
  }
  st_.KeyHandled = false;
  st_.HotkeyKeyUpPending = false;
  keyEditPending_ = false;
  inKeyUp_ = false;
}

// Ctrl chooses between stepping through matches and moving by path segment, Shift the direction;
// switchtab swaps the two meanings of Ctrl.
void TInputLine::TabKey(unsigned shift) {
  const bool backward = (shift & kShiftDown) != 0;
  bool segments = (shift & kCtrlDown) != 0;
  if (S().switchtab) segments = !segments;
  if (!segments) ProcessInput(backward ? TInputAction::CompleteBackward : TInputAction::CompleteForward);
  else if (backward) PathSegmentBackward();
  else PathSegmentForward();
}

// Tries the current item's path first, then the folder of a line that is a keyword. Only when
// neither applies does the caret move to the next segment.
void TInputLine::PathSegmentForward() {
  if (data_.currentItem && *data_.currentItem) {
    ProcessInput(TInputAction::CompleteToItemPath);
    return;
  }
  const String line = ports_.edit.Text();
  if (KeywordExistsEx(*data_.keywords, Trim(line), false, true) != nullptr) {
    const String path = ports_.actions.GetPathFromItem(true);
    if (IsLocalPathLike(path) && SafeDirectoryExists(path)) {
      // SetNewWord is told not to refresh, and the flag below hands that over to the end of KeyUp,
      // so the list is built once.
      SetNewWord(path, false, true);
      st_.ListRefreshWanted = true;
      return;
    }
  }
  const TLineSel to = NextPathSegment(line, ports_.edit.SelStart());
  ports_.edit.SetSel(to.start, to.length);
}

void TInputLine::PathSegmentBackward() {
  const TLineSel to = PreviousPathSegment(ports_.edit.Text(), ports_.edit.SelStart());
  ports_.edit.SetSel(to.start, to.length);
}

void TInputLine::RefreshListSoon() {
  // Several steps of one key-up may ask for a refresh; only the first request goes through.
  // Outside a key-up there is no such limit.
  if (inKeyUp_) {
    if (refreshedThisKeyUp_) return;
    refreshedThisKeyUp_ = true;
  }
  if (S().autodelay <= 0) ProcessInput(TInputAction::Refresh);
  else ports_.list.RestartListTimer(S().autodelay);
}

// Central dispatch for completion and list actions. The checks before the switch may end the call
// early: a focused browser or a free editor panel takes list requests, and a notice line only
// clears the list.
void TInputLine::ProcessInput(TInputAction action, StringView sender) {
  using A = TInputAction;
  const bool listLike =
      action == A::ListAll || action == A::ListForText || action == A::ListReversed || action == A::ListFolderOfItem;
  if (ports_.browser.BrowserVisibleWithFocus()) {
    if ((listLike && !ports_.list.StartPageShown()) || (ports_.list.StartPageShown() && action == A::ListForText)) {
      ports_.browser.FocusBrowser();
      return;
    }
  }
  if (ports_.list.StartPageShown() && ports_.list.CommandWindowExists())
    ports_.browser.DismissBrowser(sender == kSenderAfterCommand && S().browserautoend);
  if (ports_.list.EditorPanelHasFocusFree() && listLike) {
    ports_.actions.OpenEditWindowWithInput();
    return;
  }
  const String line = ports_.edit.Text();
  if (IsNoticeLine(line)) {
    ports_.list.ClearList();
    return;
  }

  const int caret = ports_.edit.SelStart();
  bool isshell = false;
  switch (action) {
    case A::CompleteForward:
      ports_.matching.ClearCurrentItem(true);
      C().CompletionIndex += 1;
      // A failed step means the index ran past the last match. The second call gets the same line
      // and caret as the first, which were read before anything changed.
      if (!ports_.matching.SetAutoCompletion(kCompleteStepping, false, line, caret, true, isshell)) {
        C().CompletionIndex = 0;  // wrap to the first match
        C().CompletionCount = -1;
        ports_.matching.SetAutoCompletion(kCompleteStepping, false, line, caret, true, isshell);
      }
      ports_.matching.SetIconForCurrentWord(ports_.edit.Text(), true);
      break;
    case A::CompleteBackward:
      ports_.matching.ClearCurrentItem(true);
      // Stepping back from index 0 gives -1. An extra call then updates CompletionCount, whose
      // value is used directly as the index of the last match.
      C().CompletionIndex -= 1;
      if (C().CompletionIndex == -1) {  // wrap to the last match
        ports_.matching.SetAutoCompletion(kCompleteStepping, true, line, caret, false, isshell);
        C().CompletionIndex = C().CompletionCount;
      }
      ports_.matching.SetAutoCompletion(kCompleteStepping, false, line, caret, false, isshell);
      ports_.matching.SetIconForCurrentWord(ports_.edit.Text(), true);
      break;
    case A::ListAll:
      ports_.list.BuildListContent({.matchall = true});
      ports_.list.DisplayList(true, true);
      break;
    case A::ListForText:
      ports_.list.BuildListContent({});
      ports_.list.DisplayList(true, true);
      break;
    case A::Refresh:
      ports_.list.BuildListContent({});
      RefreshAfterBuild(sender);
      break;
    case A::ListReversed:
      ports_.list.BuildListContent({.reverse = true});
      ports_.list.DisplayList(true, true);
      break;
    case A::ListFolderOfItem:
      ListFolderOfItem();
      break;
    // A keyword as current item leaves the line alone. A local path replaces the line. Otherwise a
    // shell item's name is put into the line and its folder is listed.
    case A::CompleteToItemPath: {
      const TListObject* cur = data_.currentItem ? data_.currentItem->get() : nullptr;
      if (dynamic_cast<const TExeWord*>(cur) != nullptr) break;
      const String path = ports_.actions.GetPathFromItem(true);
      const bool local = IsLocalPathLike(path);
      if (auto* shell = dynamic_cast<const TMyShellItem*>(cur); shell && !local)
        SetInputText(shell->name);
      if (local) {
        SetNewWord(path, false, true);
        st_.ListRefreshWanted = true;
      } else {
        ListFolderOfItem();
      }
      break;
    }
  }
}

void TInputLine::ListFolderOfItem() {
  const String folder = ports_.actions.GetPathFromItem(false);
  if (folder.empty()) {
    ports_.window.Toast(u"Could not detect a folder path from current input");
    return;
  }
  ports_.list.BuildListContent({.matchall = true, .forceinput = folder});
  ports_.list.DisplayList(true, true);
}

// Decides after a silent build whether the command window is shown, hidden or only emptied. The
// other list actions skip this and display their list directly.
void TInputLine::RefreshAfterBuild(StringView sender) {
  const bool listAuto = CheckListAuto(S(), ports_.edit.Text(), st_.InfoTextInInput);
  if (S().autodropdown && listAuto && !ports_.list.ListElementVisible() && ports_.list.CommandWindowExists() &&
      sender != kSenderRefreshPinned) {
    ports_.list.HideCommandWindow();
    return;
  }
  if (ports_.list.ListRowCount() > 0) {
    ports_.list.DisplayList(false, true);
  } else {
    const bool elementVisible = ports_.list.ListElementVisible();
    if ((!S().autodropdown || !S().listfixedsize) && !elementVisible) ports_.list.HideCommandWindow();
    ports_.list.ClearList();
    // With incognito and an automatic list of fixed size, the window is shown even without rows,
    // unless a list element is visible or the window is already open.
    if (S().incognito && S().listfixedsize && S().autodropdown && !elementVisible &&
        !ports_.list.CommandWindowVisible())
      ports_.list.DisplayList(false, true);
  }
  if (!ports_.window.IsLauncherHidden()) ports_.window.ShowMainAndFocusLine();
}

void TInputLine::TextChanged() {
  const String line = ports_.edit.Text();
  const bool idle = ports_.matching.IsIdleInfoShown();
  if (ports_.list.CommandWindowExists() && !idle) {
    ports_.browser.BrowserUpdateInput(line);
    if (ports_.edit.LineHasFocus() && ports_.list.EditorPanelVisible())
      ports_.list.SetMultiText(line, ports_.edit.SelStart());
  }
  bool takenAsNewWord = false;
  // Takes text set by another program as a new word. Comparing with ProgramSetText keeps the
  // launcher's own edits out, and setting UserTyping afterwards stops this from happening again
  // for the same text.
  if (S().externaltext && ports_.edit.LineHasFocus() && !idle && !line.empty() &&
      line != st_.ProgramSetText && !st_.UserTyping) {
    SetNewWord(line, false, false);
    st_.ProgramSetText = ports_.edit.Text();
    st_.UserTyping = true;
    takenAsNewWord = true;
  }
  if (S().autoexpand && ports_.edit.LineHasFocus() && ports_.list.CommandWindowExists() &&
      !ports_.list.EditorPanelVisible() && !idle && !line.empty() && ports_.edit.SelStart() == Len(line) &&
      ports_.edit.CaretNearRightEdge())
    ports_.actions.ShowEditWindow();

  // Who made the change: a key the handlers have seen (its key-up takes it),
  // the program itself, or the edit on its own (a paste, a cut, an undo, the
  // menu's "Paste", another program's text). The last kind goes the way
  // typed text goes, so that it lists, completes and labels alike.
  const bool byKey = keyEditPending_;
  // The mark is good for one change only. shownText_ is updated on every call, also for changes
  // not handled further, so that before is the text right before this change.
  keyEditPending_ = false;
  const String before = std::exchange(shownText_, ports_.edit.Text());
  if (byKey || programEdits_ > 0 || takenAsNewWord || idle || st_.InfoTextInInput) return;
  ChangedWithoutKey(before);
}

void TInputLine::ChangedWithoutKey(const String& before) {
  const String line = ports_.edit.Text();
  if (line == st_.LastSetText) return;
  st_.ListRefreshWanted = false;
  // The length alone decides: a shorter line counts as a deletion, while a replacement of equal
  // length counts as inserted text.
  if (line.size() < before.size()) {
    // Text taken away: as Backspace and Delete.
    ChangedByDeletion(line);
    if (line.empty()) ResetCurrentSearch(false);
  } else {
    // Text put in: as the last character of it typed, with the caret after it.
    const int caret = std::clamp(ports_.edit.SelStart(), 0, Len(line));
    const bool noCompletion = S().lessauto && caret != Len(line);
    // The new line is passed as before, so the result is true only if completion altered the text
    // beyond what was put in.
    if (!CompleteTyped(line, line.substr(0, static_cast<size_t>(caret)), caret, noCompletion))
      ChangedWithoutCompletion(line);
    if (S().searchtype == 1) st_.ListRefreshWanted = true;
  }
  // The refresh is done here because a change from a menu or another program brings no key-up to
  // pick up the flag.
  if (S().autodropdown && st_.ListRefreshWanted) {
    st_.ListRefreshWanted = false;
    RefreshListSoon();
  }
}

void TInputLine::NoteForeignPaste() {
  if (!S().externaltext) return;
  // With the marker stored and UserTyping off, the next change of the text meets the test for
  // outside text in TextChanged.
  st_.ProgramSetText = kExternalPasteMarker;
  st_.UserTyping = false;
}

void TInputLine::NoteKeyMessage() {
  if (S().externaltext) st_.UserTyping = true;
}

void TInputLine::NoteCharMessage(bool fromKeyboard) {
  if (S().externaltext) st_.UserTyping = fromKeyboard;
}

void TInputLine::SetInputText(const String& text) {
  // Stored before the edit changes, so a TextChanged raised by SetText already finds its own text
  // here. programEdits_ is a counter and not a flag: an edit nested in another leaves the outer
  // one still marked.
  st_.ProgramSetText = text;
  ++programEdits_;
  ports_.edit.SetText(text);
  --programEdits_;
}

// Replaces the line and forgets the completion state of the old text. Callers that want the list
// refreshed later pass ignoreDrop and set ListRefreshWanted after this call, since the refresh
// here would clear it.
void TInputLine::SetNewWord(const String& s, bool selectAll, bool ignoreDrop) {
  ports_.edit.RestoreTextColor();
  SetInputText(s);
  st_.CompletionSuggestion.clear();
  st_.LastSetText.clear();
  C().CompletionIndex = 0;
  C().FolderListStale = true;
  ports_.matching.RefreshIconAndTitle();
  ports_.matching.ClearCurrentItem(true);
  ports_.matching.SetIconForCurrentWord(s, false);
  if (selectAll) ports_.edit.SetSel(0, Len(s));
  else ports_.edit.SetSel(Len(s), 0);
  if (S().autodropdown && !ignoreDrop) {
    // Refreshes at once, past the autodelay timer and the limit of one refresh per key-up in
    // RefreshListSoon. Clearing the flag then keeps KeyUp from building the list a second time.
    ProcessInput(TInputAction::Refresh);
    st_.ListRefreshWanted = false;
  }
}

// Callers pass clearText as false when the line is already empty, so that only the search state is
// reset and the text is not set again.
void TInputLine::ResetCurrentSearch(bool clearText) {
  ports_.edit.RestoreTextColor();
  if (clearText) SetInputText({});
  st_.CompletionSuggestion.clear();
  st_.LastSetText.clear();
  C().CompletionIndex = 0;
  C().FolderListStale = true;
  ports_.matching.RefreshIconAndTitle();
  ports_.matching.ClearCurrentItem(true);
  if (S().autodropdown) {
    ProcessInput(TInputAction::Refresh);
    st_.ListRefreshWanted = false;
  }
}

}  // namespace qx
