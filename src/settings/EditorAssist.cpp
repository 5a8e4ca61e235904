/*
 * Works out, from plain text and a caret position, what the command editor suggests, inserts,
 * colours and swallows, without touching a control itself. MakeAssistContext gathers the lists and
 * the separator character; GetTokenAtCaret then cuts out the word being typed. IsValidCommand
 * serves both as a yes-or-no test for that word and as the collector that fills the menu for
 * BuildSuggestions. ApplySuggestion finds the word again, so it needs the same line, caret and
 * context the menu was built from. Key handling is separate: TCtrlSpaceGate carries one flag from
 * a key-down to the key-press that follows.
 */
#include "settings/EditorAssist.h"

#include <algorithm>

namespace qx {

namespace {

// Offered word by word while a command is typed; the token is the text before
// the first blank.
const char16_t* const kAutoWords[] = {
    u"|| - Command separator",
    u"$P$ - Parameter value",
    u"$Px$ - Parameter number x (1-9) of a parameter list",
    u"$U$ - Parameter value, URL-encoded",
    u"$Ux$ - Parameter number x, URL-encoded",
    u"$B$ - Open in the internal browser",
    u"$BN$ - Open in the internal browser without focus",
    u"$BCONNECT$ - Let the browser page talk to Quorelix",
    u"$M$ - Minimize all windows",
    u"$R$ - Restore minimized windows",
    u"$DEF$..$DEF$ - Default command used when no parameter is given",
    u"$C$ - Clipboard text",
    u"$CU$ - Clipboard text, URL-encoded",
    u"$CLR$ - Clear the input line",
    u"$PS$ - Path of the selected item",
    u"$PSx$ - Path of the selected item number x",
    u"$PSE$ - Path of the selected item, URL-encoded",
    u"$PSEx$ - Path of the selected item number x, URL-encoded",
    u"$PP$ - Path of the pinned item",
    u"$PPx$ - Path of the pinned item number x",
    u"$PPE$ - Path of the pinned item, URL-encoded",
    u"$PPEx$ - Path of the pinned item number x, URL-encoded",
    u"$W$ - Wait 1 second (running multiple commands)",
    u"$Wx$ - Wait x seconds (running multiple commands)",
    u"$GW$ - Remember the window in front",
    u"$ASYNC$ - Run the commands one after another without waiting",
    u"$NOHIDE$ - Keep the launcher shown",
    u"$SKIP$ - Skip this command",
    u"$CE$ - Text selected in the window in front",
    u"$CX$ - Cut the selected text of the window in front",
    u"$CI$ - Selected text of the window in front, or the input",
    u"$CC$ - Copy the selected text of the window in front",
    u"$CCU$ - Copied selected text, URL-encoded",
    u"$TEXTCLEAN$ - Clean up the clipboard text",
    u"$TEXTCLEANPASTE$ - Clean up the clipboard text and paste it",
    u"$TEXTREGEX$ - Replace text in the clipboard by rules",
    u"$TEXTREGEXPASTE$ - Replace text in the clipboard by rules and paste it",
    u"$PASTE2$ - Paste the text twice",
    u"$PASTEx$ - Paste the text x times",
    u"$COPY$ - Send Ctrl+C to the window in front",
    u"$CUT$ - Send Ctrl+X to the window in front",
    u"$PASTE$ - Paste text into the window in front",
    u"$SENDTEXT$ - Type the text into the window in front",
    u"$SENDTEXT2$ - Type the text, slower",
    u"$SENDTEXT3$ - Type the text, slowest",
    u"$KEYS$ - Send a keystroke script",
    u"$SENDKEYS$ - Send a keystroke script to the window in front",
    u"$BACK$ - Go back to the window in front",
    u"$D$ - Drive of the Quorelix program",
    u"$H$ - Folder of the Quorelix program",
    u"{BR} - Line break",
    u"$SOUND$..$SOUND$ - Play the sound file between the tokens",
    u"$BROWSER$ - Open in the internal browser",
    u"$BROWSERNOFOCUS$ - Open in the internal browser without focus",
    u"$BROWSERFLUSHALL$ - Clear all internal browser data",
    u"$BROWSERTOGGLE$ - Show or hide the internal browser",
    u"$BROWSEREND$ - Close the internal browser",
    u"$BROWSERCLEAR$ - Clear the internal browser's page",
    u"$BROWSERURL$ - Address of the internal browser's page",
    u"$BROWSEREXPAND$ - Enlarge the internal browser",
    u"$BROWSERWIN$ - Open in a browser window",
    u"$BROWSERWINEXE$ - Open in a browser window of its own",
    u"$BROWSERWINFULL$ - Open in a full-screen browser window",
    u"$BNEWWIN$ - Open the page in a new window",
    u"$BNEWFULL$ - Open the page in a new full-screen window",
    u"$BROWSERBACK$ - Internal browser: back",
    u"$BROWSERFORWARD$ - Internal browser: forward",
    u"$BROWSERREFRESH$ - Internal browser: reload",
    u"$BSETFOCUS$ - Focus the internal browser",
    u"$BCLICK$..$BCLICK$ - Click the page element named between the tokens",
    u"$BNORELOAD$ - Do not reload an open page",
    u"$URLTOINPUT$ - Address of the browser in front into the input line",
    u"$URLTOLIST$ - Address of the browser in front into the list",
    u"$URLTOLISTNOFOCUS$ - Address of the browser in front into the list, no focus",
    u"$GRABTOINPUT$ - Grab the selected text into the input line",
    u"$GRABTOLIST$ - Grab the selected text into the list",
    u"$GRABTOLISTNOFOCUS$ - Grab the selected text into the list, no focus",
    u"$CLEARCLIPBOARD$ - Empty the clipboard",
    u"$CLIPBOARDTONOTES$ - Add the clipboard text to the notes",
    u"$ALLCLIPBOARDTONOTES$ - Add the whole clipboard history to the notes",
    u"$COPYTONOTES$ - Copy the selected text to the notes",
    u"$SETPOS$ - Set the position of the window in front",
    u"$WOPEN$ - Open or activate a window",
    u"$WCLOSE$ - Close the window in front",
    u"$WMAXIMIZE$ - Maximize the window in front",
    u"$WMINIMIZE$ - Minimize the window in front",
    u"$WRESTORE$ - Restore the window in front",
    u"$WRESIZE$ - Resize the window in front",
    u"$WMAXWIDTH$ - Full width for the window in front",
    u"$WMAXHEIGHT$ - Full height for the window in front",
    u"$WCENTER$ - Center the window in front",
    u"$WADJUST$ - Fit the window in front into the screen",
    u"$WARRANGE$ - Arrange the open windows",
    u"$WQUORELIX$ - Move the launcher",
    u"$WLEFT$ - Dock the window in front to the left",
    u"$WRIGHT$ - Dock the window in front to the right",
    u"$WTOP$ - Dock the window in front to the top",
    u"$WBOTTOM$ - Dock the window in front to the bottom",
    u"$WINFO$ - Information about the window in front",
    u"$WFINDACTIVE$..$WFINDACTIVE$ - Activate the window whose title is between the tokens",
    u"$WFINDCLOSE$..$WFINDCLOSE$ - Close the window whose title is between the tokens",
    u"$WHANDLE$ - Handle of the window in front",
    u"$NOTES$ - Open the notes",
    u"$EDIT$ - Open the text editor",
    u"$TIME$ - Show the date and time",
    u"$PIN$ - Pin the input",
    u"$SHOWIP$ - Show the IP addresses",
    u"$REFRESHINDEX$ - Rebuild the index",
    u"$FLUSHUWP$ - Rebuild the app shortcuts",
    u"$BACKUP$ - Back up the settings files",
    u"$LOCK$ - Lock the computer",
    u"$LOGOFF$ - Log off",
    u"$STANDBY$ - Standby",
    u"$HIBERNATE$ - Hibernate",
    u"$RESTART$ - Restart the computer",
    u"$SHUTDOWN$ - Shut down the computer",
    u"$MONITOR$ - Turn the monitor off",
    u"$QUIT$ - Quit Quorelix",
    u"$EMPTYRECYCLEBIN$ - Empty the recycle bin",
    u"$SCREENSAVER$ - Start the screen saver",
    u"$GETMOUSEPOS$ - Mouse position",
    u"$SETMOUSEPOS$ - Move the mouse",
    u"$MOUSECLICK$ - Click the mouse",
    u"$MOUSELEFTCLICK$ - Click the left mouse button",
    u"$MOUSERIGHTCLICK$ - Click the right mouse button",
    u"$GETMOUSEPOSCOLOR$ - Colour under the mouse",
    u"$VOLUMEUP$ - Volume up",
    u"$VOLUMEDOWN$ - Volume down",
    u"$VOLUME$ - Set the volume",
    u"$PAUSE$ - Media: pause",
    u"$NEXT$ - Media: next track",
    u"$PREV$ - Media: previous track",
    u"$PLAY$ - Media: play",
    u"$STOP$ - Media: stop",
    u"$MEDIA$ - Media: play or pause",
    u"$MUTE$ - Mute the sound",
    u"$EJECT$ - Eject the disc",
    u"$STOPWATCH$ - Start or stop the stopwatch",
    u"$TIMER$ - Start a timer",
    u"$ALARM$ - Set an alarm",
    u"$REMINDER$ - Set a reminder",
    u"$DATAFOLDER$ - Open the data folder",
    u"$SEARCH$ - Search the index",
    u"$PASSWORD$ - Make a password",
    u"$FLIPCOIN$ - Flip a coin",
    u"$RANDOM$ - Random number",
    u"$ROLL$ - Roll a die",
    u"$RECENT$ - List the recent documents",
    u"$GROUPS$ - List the tags",
    u"$TAGS$ - List the tags",
    u"$CLIPBOARD$ - List the clipboard history",
    u"$APPS$ - List the apps",
    u"$HISTORY$ - List the history",
    u"$KWHISTORY$ - List the keyword history",
    u"$STARTPAGE$ - Open the start page",
    u"$INCOGNITO$ - Switch incognito mode",
    u"$SHOWPINNED$ - List the pinned entries",
    u"$SETDEFBROWSER$ - Set the default browser",
    u"$SETDEFEXPLORER$ - Set the default file manager",
    u"$SETOPENTEXTKEYWORD$ - Set the keyword for plain text",
    u"$SETAUTOCENTER$ - Switch automatic centering",
    u"$SETAUTOHIDE$ - Switch automatic hiding",
    u"$SETLOCKWINDOW$ - Switch the window lock",
    u"$SETSTAYONTOP$ - Switch stay on top",
    u"$HOLDTEXT$ - Leave the input line unchanged",
    u"$GAMINGTWICE$ - Windows key must be pressed twice",
    u"$GAMINGTWICESM$ - Windows key must be pressed twice, Start menu otherwise",
    u"$GAMINGWINOFF$ - Windows key off",
    u"%HOMEPATH% - User's home path",
    u"%HOMEDRIVE% - User's home drive",
    u"%WINDIR% - Windows directory",
    u"%APPDATA% - User's application data directory",
    u"%LOCALAPPDATA% - User's local application data directory",
    u"%TEMP% - User's temporary files directory",
    u"%USERPROFILE% - User's profile directory",
    u"%USERNAME% - User name",
    u"%USERDOMAIN% - User's domain",
    u"%SystemRoot% - Windows directory",
    u"%SystemDrive% - Windows drive",
    u"%ProgramFiles% - Programs directory",
    u"%ProgramFiles(x86)% - 32-bit programs directory",
    u"%CommonProgramFiles% - Common program files directory",
    u"%CommonProgramFiles(x86)% - 32-bit common program files directory",
    u"%PROGRAMDATA% - Program data directory for all users",
    u"%ALLUSERSPROFILE% - All users' profile directory",
    u"%COMSPEC% - Command processor",
    u"%PUBLIC% - Public user directory",
};

// A catalogue line's token: the text before its first blank.
StringView LineToken(StringView line) {
  // "$DEF$..$DEF$ - Default command" gives "$DEF$..$DEF$"; a line without a blank is its own
  // token.
  const size_t blank = line.find(u' ');
  return blank == npos ? line : line.substr(0, blank);
}

bool AcceptedLine(StringView line, const StringList& accept) {
  // An empty list means no restriction, which is how the command field gets the whole catalogue.
  if (accept.empty()) return true;
  const StringView token = LineToken(line);
  if (StartsWith(token, u"%")) return true;
  // The accepted entries carry their dollar signs, so "$P$" does not match inside "$PP$". The "||"
  // line contains none of the entries of ParameterAcceptList and is left out of parameter fields.
  return std::any_of(accept.begin(), accept.end(), [&](const String& a) { return ContainsText(token, a); });
}

}  // namespace

StringList AutoWordsCatalogue(StringView separator) {
  StringList lines(std::begin(kAutoWords), std::end(kAutoWords));
  // The separator line is replaced by position, so it must stay first in kAutoWords. A separator
  // of ";;" gives ";; - Command separator".
  if (!separator.empty() && separator != u"||") lines[0] = String(separator) + u" - Command separator";
  return lines;
}

const StringList& ParameterAcceptList() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const StringList list = {u"$P$",  u"$Px$", u"$U$",   u"$Ux$", u"$PS$", u"$PSE$", u"$DEF$..$DEF$",
                                  u"$C$",  u"$CU$", u"$CC$",  u"$CCU$", u"$CX$", u"$CE$",  u"$COPY$",
                                  u"$CUT$", u"$PASTE$", u"$M$", u"$R$",  u"$CLR$", u"$D$",  u"$H$"};
  return list;
}

TAssistContext MakeAssistContext(TCommandField field, StringView separator, const StringList& catalogue,
                                 const TKeywordList& keywords) {
  TAssistContext ctx;
  // The context keeps only the addresses of both lists, so they must outlive it; a temporary
  // catalogue would leave a dangling pointer.
  ctx.catalogue = &catalogue;
  ctx.keywords = &keywords;
  // Only the first character of the separator is used to find words, so "||" is recognised by a
  // single "|".
  ctx.sepChar = separator.empty() ? u'|' : separator[0];
  ctx.type = field;
  // For the command field the accept list stays empty, which AcceptedLine reads as no restriction.
  if (field != TCommandField::Command) ctx.acceptList = ParameterAcceptList();
  return ctx;
}

bool IsTokenDelimiter(char16_t c, char16_t sepChar) {
  // "$" both opens and closes a token, so a search for the nearest delimiter cannot tell the two
  // apart.
  return c == u'$' || c == u'%' || c == u'@' || c == sepChar;
}

bool IsValidCommand(StringView word, const TAssistContext& ctx, StringList* menu) {
  // Without a menu this only tests the word and stops at the first match. With a menu it collects
  // every match, and an empty word then matches each accepted catalogue line.
  if (!menu && word.empty()) return true;
  String s(word);
  // This copy lacks the leading delimiter and is used for searches inside texts: for "$Clip" it is
  // "Clip", while s keeps the "$" for comparing beginnings.
  const String s2 = !s.empty() && IsTokenDelimiter(s[0], ctx.sepChar) ? s.substr(1) : s;
  const bool atWord = StartsWith(word, u"@");

  // Keywords are offered only in the command field and only after a separator or "@". With that
  // character removed, a lone "@" leaves s empty and so lists every keyword that is not disabled.
  if (ctx.type == TCommandField::Command && !s.empty() && (s[0] == ctx.sepChar || s[0] == u'@')) {
    s.erase(0, 1);
    if (ctx.keywords) {
      for (const auto& w : *ctx.keywords) {
        if (w->disabled) continue;
        const String n = w->DefaultKeyword();
        // Short words would match too much, so the group is searched from 2 characters and the
        // comment from 3. "@ma" looks at names and groups; "@mai" also looks at comments.
        const bool qualifies = s.empty() || StartsText(s, n) ||
                               (s2.size() >= 3 && ContainsText(w->comment, s2)) ||
                               (s2.size() >= 2 && ContainsText(w->group, s2));
        if (!qualifies) continue;
        if (!menu) return true;
        // The name comes first and is followed by a blank, because ApplySuggestion inserts the
        // text before the first blank. The comment is cut to 42 characters for display only.
        menu->push_back(n + u" - " + w->comment.substr(0, 42));
      }
    }
  }

  // An "@" word stands for keywords alone. The test uses the flag taken from the original word,
  // since s may have lost its "@" by now.
  if (!atWord && ctx.catalogue) {
    for (const auto& line : *ctx.catalogue) {
      if (!AcceptedLine(line, ctx.acceptList)) continue;
      // A separator has been removed from s in the command field, so a lone "|" lists the
      // catalogue after the keywords. From 3 characters on the description is searched too:
      // "$Clip" finds "$C$ - Clipboard text".
      const bool qualifies = s.empty() || StartsText(s, line) || (s2.size() >= 3 && ContainsText(line, s2));
      if (!qualifies) continue;
      if (!menu) return true;
      menu->push_back(line);
    }
  }
  // In test mode a match has already returned above, so getting here without a menu means no
  // match. With a menu, the answer tells whether it holds an entry.
  return menu && !menu->empty();
}

TCaretToken GetTokenAtCaret(StringView line, int column, const TAssistContext& ctx) {
  TCaretToken tok;
  if (column < 0) return tok;
  // The column counts the characters before the caret; one beyond the end is treated as the end of
  // the line.
  const size_t caret = std::min<size_t>(static_cast<size_t>(column), line.size());
  // The character just after the caret is looked at first: a caret right
  // before a delimiter starts no word.
  size_t start = npos;
  // Counting down with p-- > 0 ends the loop at index 0 without an unsigned wrap being used as an
  // index, and an empty line never enters it.
  for (size_t p = std::min(caret + 1, line.size()); p-- > 0;) {
    if (IsTokenDelimiter(line[p], ctx.sepChar)) {
      start = p;
      break;
    }
  }
  // Without a delimiter the word reaches back to the start of the line.
  size_t from = start == npos ? 0 : start;
  if (from >= caret) return tok;  // nothing between the delimiter and the caret
  String raw(line.substr(from, caret - from));
  String word = Trim(raw);
  // Longer text is taken as ordinary typing: "$CLIPBOARD" has 10 characters and passes, one more
  // letter and it is no token.
  if (word.empty() || word.size() > 10) return tok;
  // A word starting with "@" counts as a token even when no keyword matches, so it can still be
  // selected and replaced as a whole.
  if (!IsValidCommand(word, ctx, nullptr) && !StartsWith(word, u"@")) return tok;
  while (from < caret && line[from] <= u' ') ++from;
  // Leading blanks have been skipped by now, so from points at the first character of the trimmed
  // word and the selection lines up with it.
  tok.found = true;
  tok.word = word;
  // The separator must survive the replacement, so the selection starts behind it. In "a||no" with
  // the caret at 5 and a keyword "notes", the word is "|no" and the selection is start 3, length
  // 2; inserting "notes" gives "a||notes". Other words are replaced with their leading "$", "%" or
  // "@".
  if (word[0] == ctx.sepChar) {
    tok.selStart = static_cast<int>(from) + 1;
    tok.selLength = static_cast<int>(word.size()) - 1;
  } else {
    tok.selStart = static_cast<int>(from);
    tok.selLength = static_cast<int>(word.size());
  }
  return tok;
}

StringList BuildSuggestions(StringView line, int column, const TAssistContext& ctx) {
  const TCaretToken tok = GetTokenAtCaret(line, column, ctx);
  StringList menu;
  // Without a token the empty word lists the accepted catalogue lines but no keywords, as those
  // need a separator or "@". The result is ignored because an empty menu says the same.
  IsValidCommand(tok.found ? StringView(tok.word) : StringView(), ctx, &menu);
  return menu;
}

TSuggestionEdit ApplySuggestion(StringView line, int column, const TAssistContext& ctx, StringView caption) {
  TSuggestionEdit edit;
  const size_t blank = caption.find(u' ');
  // Only the token goes into the field, not its description. Placeholders are inserted literally,
  // so "$Px$" arrives with its "x".
  edit.text = PlainPasteText(blank == npos ? caption : caption.substr(0, blank));
  const TCaretToken tok = GetTokenAtCaret(line, column, ctx);
  if (tok.found) {
    edit.selStart = tok.selStart;
    edit.selLength = tok.selLength;
  } else {
    // With no word to replace, the text goes in at the caret, kept within the line: for a line of
    // 5 characters, -3 becomes 0 and 99 becomes 5.
    edit.selStart = std::clamp(column, 0, static_cast<int>(line.size()));
  }
  return edit;
}

String PlainPasteText(StringView text) {
  String out;
  out.reserve(text.size());
  // Line breaks are dropped, not turned into blanks, so text on two lines is joined directly: "a",
  // a break and "b" give "ab".
  for (char16_t c : text)
    if (c != u'\r' && c != u'\n') out += c;
  return out;
}

// The spans come out in text order and do not overlap. With separator "||", the text "$P$||x"
// gives a token at 0 of length 3 and a separator at 3 of length 2; the "x" gets no span.
std::vector<THighlightSpan> HighlightSpans(StringView text, StringView separator) {
  std::vector<THighlightSpan> spans;
  size_t i = 0;
  while (i < text.size()) {
    // "$" is tested before the separator, so a separator between two dollar signs belongs to the
    // token: "$a||b$" is a single span.
    if (text[i] == u'$') {
      const size_t close = text.find(u'$', i + 1);
      // A token not closed yet is coloured to the end of the text. Otherwise the closing "$" is
      // included, and the scan goes on behind it.
      const size_t end = close == npos ? text.size() : close + 1;
      spans.push_back({static_cast<int>(i), static_cast<int>(end - i), TSpanKind::Token});
      i = end;
    } else if (!separator.empty() && text.substr(i, separator.size()) == separator) {
      // An empty separator is kept out by the condition above. It would match everywhere with
      // length 0, and the scan would never move on.
      spans.push_back({static_cast<int>(i), static_cast<int>(separator.size()), TSpanKind::Separator});
      i += separator.size();
    } else {
      ++i;
    }
  }
  return spans;
}

bool TCtrlSpaceGate::KeyDown(int vk, TKeyState state) {
  if (vk == kVkSpace && state.ctrl && !state.shift && !state.alt) {
    // The key-down alone does not stop the blank, which arrives as a key-press of its own; the
    // flag lets KeyPress recognise it.
    blockSpace_ = true;
    return true;
  }
  // Any other key-down clears the flag, so a block whose key-press never came cannot eat a blank
  // typed later.
  blockSpace_ = false;
  return false;
}

bool TCtrlSpaceGate::KeyPress(char16_t ch) {
  if (!blockSpace_ || ch != u' ') return false;
  // One Ctrl+Space swallows one blank. Clearing the flag here lets the next ordinary blank
  // through.
  blockSpace_ = false;
  return true;
}

TCommandKeyAction CommandEditKeyDown(TCtrlSpaceGate& gate, int vk, TKeyState state) {
  if (vk == kVkReturn) {
    // The gate is told about Return as well, so that a pending block is cleared. Its answer can be
    // ignored, since it is true only for the space key.
    gate.KeyDown(vk, state);
    return TCommandKeyAction::Swallow;
  }
  if (gate.KeyDown(vk, state)) return TCommandKeyAction::Swallow;
  // The modifiers must match exactly. AltGr reaches Windows programs as Ctrl+Alt, so excluding Alt
  // keeps characters typed with AltGr+V from pasting.
  const bool ctrlV = vk == kVkV && state.ctrl && !state.shift && !state.alt;
  const bool shiftIns = vk == kVkInsert && state.shift && !state.ctrl && !state.alt;
  if (ctrlV || shiftIns) return TCommandKeyAction::Paste;
  return TCommandKeyAction::None;
}

}  // namespace qx
