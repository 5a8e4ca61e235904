/*
 * Turns a command template and its parameter text into the final command, and expands or strips
 * the tokens written between "$" signs. SubstituteParameters works on a MarkedText, which records
 * for each character whether a token may use it: parameters go in first, then the default block is
 * settled, and only a live call reads the clipboard or runs actions. Those effects go through
 * SubstitutePorts, either passed in or installed once for the process. The token order matters
 * throughout, since each step works on the text the previous one left. BuildCommandLine is the
 * path without live effects: it substitutes, expands path variables and strips launch tokens.
 */
#include "engine/Substitute.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/tools.h"

namespace qx {

namespace {

// --- Text under expansion ----------------------------------------------------
// Every character remembers whether it belongs to the template (and may still
// form tokens with its neighbours) or was inserted from outside the program
// (clipboard, grabbed selection) and must never be read as a token. A token
// matches only where all of its characters are template characters.
class MarkedText {
 public:
  MarkedText() = default;
  // Both members must keep the same length, since position i in foreign_ describes character i of
  // text_. Each method that changes one changes the other.
  MarkedText(StringView text, bool foreign) : text_(text), foreign_(text.size(), foreign) {}

  const String& str() const { return text_; }
  size_t size() const { return text_.size(); }
  bool ForeignAt(size_t i) const { return foreign_[i]; }

  // Returns npos for an empty needle, which keeps ReplaceAll from looping without progress. A
  // single foreign character inside a candidate rejects it, so a template "$" followed by an
  // inserted "c$" is not "$c$". Without regard to case, the needle is raised once and the text one
  // character at a time.
  size_t Find(StringView needle, bool ignoreCase, size_t from = 0) const {
    if (needle.empty() || needle.size() > text_.size()) return npos;
    const String n = ignoreCase ? UpperCase(needle) : String(needle);
    for (size_t i = from; i + n.size() <= text_.size(); ++i) {
      size_t k = 0;
      while (k < n.size() && !foreign_[i + k] &&
             (ignoreCase ? UpperChar(text_[i + k]) : text_[i + k]) == n[k])
        ++k;
      if (k == n.size()) return i;
    }
    return npos;
  }
  bool Contains(StringView needle, bool ignoreCase) const { return Find(needle, ignoreCase) != npos; }

  // Works in one pass: the search resumes behind each replaced token, so inserted text is not
  // searched again for the same needle. Later calls do search it, unless it was inserted as
  // foreign.
  void ReplaceAll(StringView needle, const MarkedText& with, bool ignoreCase) {
    size_t p = Find(needle, ignoreCase);
    if (p == npos) return;
    MarkedText out;
    size_t i = 0;
    while (p != npos) {
      out.AppendRange(*this, i, p - i);
      out.Append(with);
      i = p + needle.size();
      p = Find(needle, ignoreCase, i);
    }
    out.AppendRange(*this, i, size() - i);
    *this = std::move(out);
  }
  void ReplaceAll(StringView needle, StringView with, bool ignoreCase, bool foreign = false) {
    ReplaceAll(needle, MarkedText(with, foreign), ignoreCase);
  }

  void Append(const MarkedText& other) { AppendRange(other, 0, other.size()); }
  // The flags are copied through iterators that are not clamped, so pos + len must not go past the
  // end of other.
  void AppendRange(const MarkedText& other, size_t pos, size_t len) {
    text_.append(other.text_, pos, len);
    foreign_.insert(foreign_.end(), other.foreign_.begin() + pos, other.foreign_.begin() + pos + len);
  }
  // Clamps len, and gives an empty text when pos is at or beyond the end.
  MarkedText Mid(size_t pos, size_t len) const {
    MarkedText m;
    if (pos < size()) m.AppendRange(*this, pos, std::min(len, size() - pos));
    return m;
  }
  // The range must lie inside the text, since the flag iterators are not clamped.
  void Erase(size_t pos, size_t len) {
    text_.erase(pos, len);
    foreign_.erase(foreign_.begin() + pos, foreign_.begin() + pos + len);
  }

 private:
  String text_;
  std::vector<bool> foreign_;
};

// Rewrites the all-lower-case spelling of a block token to the token and finds
// the token's first two occurrences; false without a complete block.
bool FindBlock(MarkedText& t, StringView token, size_t& first, size_t& second) {
  t.ReplaceAll(LowerAZ(token), token, false);
  first = t.Find(token, false);
  if (first == npos) return false;
  // Starting behind the first token keeps the two from sharing a "$": "$DEF$DEF$" is one token and
  // a rest, not a block.
  second = t.Find(token, false, first + token.size());
  return second != npos;
}

// The digit test comes first so that signs and spaces are refused before conversion. "250" passes;
// "", "-5", "1 0" and "0" do not.
bool IsPositiveWholeNumber(StringView s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  const auto v = TryStrToInt(s);
  return v && *v > 0;
}

// --- After-send tokens -----------------------------------------------------
// The first occurrence of the token (upper or all-lower case) followed by a
// whole number and "$" goes, with every copy of it in either spelling.
void RemoveNumberedToken(MarkedText& t, StringView upperToken) {
  const String lowerToken = LowerAZ(upperToken);
  const size_t pu = t.Find(upperToken, false);
  const size_t pl = t.Find(lowerToken, false);
  // A spelling that was not found is npos, the largest value, so min gives the earlier real match.
  const size_t p = std::min(pu, pl);
  if (p == npos) return;
  const size_t argStart = p + upperToken.size();
  const size_t close = t.str().find(u'$', argStart);
  if (close == npos) return;
  const String number = t.str().substr(argStart, close - argStart);
  // Only the first occurrence is tried; if its argument is no positive number, nothing is removed.
  // For "$PS250$ a $ps250$" the number is 250 and both copies go, but a "$PS300$" behind them
  // would stay.
  if (!IsPositiveWholeNumber(number)) return;
  t.ReplaceAll(String(upperToken) + number + u"$", u"", false);
  t.ReplaceAll(lowerToken + number + u"$", u"", false);
}

void RemoveAfterSendTokens(MarkedText& t) {
  t.ReplaceAll(u"$ps$", u"", true);
  t.ReplaceAll(u"$pse$", u"", true);
  // The longer name must go first. In "$PSE5$ $PS7$" a search for "$PS" would stop at the first
  // token, read "E5" as its number and give up, leaving "$PS7$" in place. The same holds for
  // "$PPE" and "$PP".
  RemoveNumberedToken(t, u"$PSE");
  RemoveNumberedToken(t, u"$PS");
  t.ReplaceAll(u"$pp$", u"", true);
  t.ReplaceAll(u"$ppe$", u"", true);
  RemoveNumberedToken(t, u"$PPE");
  RemoveNumberedToken(t, u"$PP");
}

// The 5 is the length of "$DEF$". For "ping $P$$DEF$ping localhost$DEF$" a blank text leaves "ping
// localhost", while "host1" leaves "ping host1", because the block is cut out.
void ApplyDefaultBlock(MarkedText& t, StringView text) {
  size_t first = 0, second = 0;
  const bool block = FindBlock(t, u"$DEF$", first, second);
  if (first == npos) return;
  if (IsBlank(text)) {
    // The block's content stands for the whole command; a lone token leaves nothing.
    t = block ? t.Mid(first + 5, second - first - 5) : MarkedText();
    return;
  }
  if (block) t.Erase(first, second + 5 - first);
}

// --- Live placeholders -----------------------------------------------------

// Grabbing may run a keyword's template again (the open-text keyword); a grab
// placeholder met while a grab is under way gives empty text instead of
// starting another grab, which would never end.
thread_local int g_grabDepth = 0;

// Counting in the destructor lowers the depth again on every way out of Grab, an exception
// included. Copying is barred because a copy would lower it twice.
struct GrabScope {
  GrabScope() { ++g_grabDepth; }
  ~GrabScope() { --g_grabDepth; }
  GrabScope(const GrabScope&) = delete;
  GrabScope& operator=(const GrabScope&) = delete;
};

// Returns empty text without a clipboard port or inside another grab on the same thread, so the
// caller's token simply disappears.
String Grab(const SubstitutePorts& ports, const String& command, const String& mode, bool allowFiles) {
  if (!ports.clipboard || g_grabDepth > 0) return {};
  GrabScope scope;
  return ports.clipboard->GrabTextFor(command, mode, allowFiles);
}

// "$cx$": the grab places the selection where the token stood, or replaces the
// whole command (a web address, a path, or nothing left to run). The port sees
// every earlier inserted stretch as one private-use character, so the command
// can be rebuilt around the grabbed text with each part keeping its origin.
MarkedText GrabIntoCommand(const MarkedText& t, const SubstitutePorts& ports) {
  constexpr char16_t kFirstMarker = 0xE000;
  // That is 6400 distinct characters. With more inserted stretches than that, markers would
  // repeat, so the port gets the plain text and its whole answer is treated as foreign.
  constexpr size_t kMarkers = 0xF8FF - 0xE000 + 1;
  String skeleton;
  std::vector<MarkedText> runs;
  std::vector<int> runAt;  // per skeleton character: the run it stands for, or -1
  for (size_t i = 0; i < t.size();) {
    if (!t.ForeignAt(i)) {
      skeleton += t.str()[i];
      runAt.push_back(-1);
      ++i;
      continue;
    }
    // Neighbouring foreign characters form one run, even if they came from different insertions,
    // and take one place in skeleton and runAt, which stay equally long.
    size_t j = i;
    while (j < t.size() && t.ForeignAt(j)) ++j;
    runAt.push_back(static_cast<int>(runs.size()));
    skeleton += static_cast<char16_t>(kFirstMarker + runs.size() % kMarkers);
    runs.push_back(t.Mid(i, j - i));
    i = j;
  }
  const String result = Grab(ports, runs.size() <= kMarkers ? skeleton : t.str(), u"cx", false);
  MarkedText whole(result, true);
  if (runs.size() > kMarkers) return whole;

  std::vector<size_t> at;
  for (size_t p = PosText(u"$cx$", skeleton); p != npos; p = PosText(u"$cx$", skeleton, p + 4)) at.push_back(p);
  if (at.empty()) return whole;
  const long long k = static_cast<long long>(at.size());
  // Solves for the length of the grabbed text, assuming each of the k tokens of 4 characters was
  // replaced by the same text. With "say $cx$!" (9) and the answer "say hi!" (7), extra is 7 - 9 +
  // 4 = 2, so glen is 2 and the text at position 4 is "hi".
  const long long extra = static_cast<long long>(result.size()) - static_cast<long long>(skeleton.size()) + 4 * k;
  // A negative or uneven remainder cannot come from equal replacements, so the port must have
  // replaced the whole command.
  if (extra < 0 || extra % k != 0) return whole;
  const size_t glen = static_cast<size_t>(extra / k);
  if (at[0] + glen > result.size()) return whole;
  const String grabbed = result.substr(at[0], glen);
  // Fitting lengths prove nothing by themselves. The command is put together again from the
  // skeleton and the guess, and accepted only if it equals the answer exactly.
  String expected;
  size_t from = 0;
  for (size_t p : at) {
    expected.append(skeleton, from, p - from);
    expected += grabbed;
    from = p + 4;
  }
  expected.append(skeleton, from, npos);
  if (expected != result) return whole;

  MarkedText rebuilt;
  size_t next = 0;
  for (size_t i = 0; i < skeleton.size();) {
    // The positions in at are ascending, so one index is enough to recognise the next token.
    // Grabbed text goes in as foreign, a marker gives back its stored run with the old flags, and
    // the rest stays template.
    if (next < at.size() && at[next] == i) {
      rebuilt.Append(MarkedText(grabbed, true));
      i += 4;
      ++next;
    } else if (runAt[i] >= 0) {
      rebuilt.Append(runs[static_cast<size_t>(runAt[i])]);
      ++i;
    } else {
      rebuilt.Append(MarkedText(StringView(&skeleton[i], 1), false));
      ++i;
    }
  }
  return rebuilt;
}

void ApplyLivePlaceholders(MarkedText& t, const SubstitutePorts& ports) {
  // Every token handled in this branch starts with "$c", so one search spares the others for most
  // commands.
  if (t.Contains(u"$c", true)) {
    if (t.Contains(u"$c$", true) || t.Contains(u"$cu$", true)) {
      // Read once for both tokens, so "$c$" and "$cu$" show the same clipboard content, plain and
      // encoded. It goes in as foreign, so a "$cu$" inside the clipboard text stays literal.
      const String clip = ports.clipboard ? ports.clipboard->ClipboardToSingleLine() : String();
      t.ReplaceAll(u"$c$", clip, true, true);
      if (t.Contains(u"$cu$", true)) t.ReplaceAll(u"$cu$", UrlEncodeText(clip), true, true);
    }
    // The grab runs before the replacement and sees the command with the token still in it. It
    // runs once per kind of token, however often the token occurs.
    if (t.Contains(u"$cc$", true)) t.ReplaceAll(u"$cc$", Grab(ports, t.str(), u"cc", false), true, true);
    if (t.Contains(u"$ccu$", true))
      t.ReplaceAll(u"$ccu$", UrlEncodeText(Grab(ports, t.str(), u"ccu", false)), true, true);
    // Unlike the other grabs this one may replace the whole command, so t is assigned anew and the
    // tests below look at the new text.
    if (t.Contains(u"$cx$", true)) t = GrabIntoCommand(t, ports);
    if (t.Contains(u"$ce$", true))
      t.ReplaceAll(u"$ce$", Grab(ports, t.str(), u"ce", !ports.ceFileFolders || *ports.ceFileFolders), true, true);
    if (t.Contains(u"$ci$", true)) t.ReplaceAll(u"$ci$", Grab(ports, t.str(), u"ci", false), true, true);
    // The token goes even when there is no clipboard port, and several copies of it cause a single
    // copy action. "$cut$" and "$paste$" work the same way.
    if (t.Contains(u"$copy$", true)) {
      t.ReplaceAll(u"$copy$", u"", true);
      if (ports.clipboard) ports.clipboard->CopyInActiveWindow();
    }
    if (t.Contains(u"$cut$", true)) {
      t.ReplaceAll(u"$cut$", u"", true);
      if (ports.clipboard) ports.clipboard->CutInActiveWindow();
    }
  }
  // Comes after copy and cut, so a command holding both "$copy$" and "$paste$" copies first,
  // whatever their order in the text.
  if (t.Contains(u"$paste$", true)) {
    t.ReplaceAll(u"$paste$", u"", true);
    if (ports.clipboard) ports.clipboard->PasteInActiveWindow();
  }
}

// --- Action tokens ---------------------------------------------------------

void RunActionTokens(MarkedText& t, bool dropP, const SubstitutePorts& ports) {
  // Only the upper- and the all-lower-case spelling count; "$Clr$" is left alone.
  auto act = [&t](StringView lower, StringView upper, auto&& action) {
    t.ReplaceAll(lower, upper, false);
    if (!t.Contains(upper, false)) return;
    t.ReplaceAll(upper, u"", false);
    action();
  };
  act(u"$m$", u"$M$", [&] { if (ports.windows) ports.windows->MinimizeAllWindows(); });
  act(u"$r$", u"$R$", [&] { if (ports.windows) ports.windows->UndoMinimizeAll(); });
  act(u"$clr$", u"$CLR$", [&] { if (ports.launcher) ports.launcher->ClearInput(); });
  act(u"$gw$", u"$GW$", [&] { if (ports.windows) ports.windows->RememberForegroundWindow(); });
  if (t.Contains(u"$SOUND$", true)) {
    size_t first = 0, second = 0;
    // One block is played per call. In "$SOUND$a.wav$SOUND$ x" first is 0 and second is 12, so the
    // name is the 5 characters from 7 on; 19 characters are erased and " x" remains.
    if (FindBlock(t, u"$SOUND$", first, second)) {
      const String file = t.str().substr(first + 7, second - first - 7);
      t.Erase(first, second + 7 - first);
      // The name was copied before the erase, which moves the text. An empty name removes the
      // block without playing anything.
      if (!file.empty() && ports.sound) ports.sound->PlaySoundFile(file);
    }
  }
  if (dropP) {
    t.ReplaceAll(u"$p$", u"$P$", false);
    t.ReplaceAll(u"$P$", u"", false);
  }
}

// --- Installed ports and blocks ---------------------------------------------

const SubstitutePorts* g_installed = nullptr;

// A lone token stays in the text, though in upper case, since FindBlock has already rewritten its
// spelling.
String RemoveBlock(String text, StringView token) {
  MarkedText t(text, false);
  size_t first = 0, second = 0;
  if (FindBlock(t, token, first, second)) t.Erase(first, second + token.size() - first);
  return t.str();
}

}  // namespace

// --- Public routines ---------------------------------------------------------

void InstallSubstitutePorts(const SubstitutePorts* ports) { g_installed = ports; }

const SubstitutePorts& InstalledSubstitutePorts() {
  static const SubstitutePorts none;
  // Without an installed object the caller gets a default one that lives as long as the program,
  // so the reference never dangles on that path.
  return g_installed ? *g_installed : none;
}

String SubstituteParameters(StringView command, StringView text, bool live, const SubstitutePorts& ports,
                            ParamOrigin origin) {
  const bool foreign = origin == ParamOrigin::Foreign;
  MarkedText t(command, false);
  t.ReplaceAll(u"$p$", u"$P$", false);
  // Line breaks first, so that a "{BR}" typed as parameter text stays literal.
  t.ReplaceAll(u"{BR}", u"\r\n", false);
  // Foreign text is closed to all later steps. With any other origin its characters count as
  // template, so a "$c$" in the parameter is expanded in a live call.
  t.ReplaceAll(u"$P$", text, false, foreign);
  t.ReplaceAll(u"$u$", u"$U$", false);
  if (t.Contains(u"$U$", false)) t.ReplaceAll(u"$U$", UrlEncodeText(text), false, foreign);

  // Templates count words from 1 and ParamStrOf is asked for one less, so "$p1$" takes index 0.
  auto word = [text](int i) { return ParamStrOf(i - 1, text); };
  if (t.Contains(u"$p", true))
    for (int i = 1; i <= 10; ++i) t.ReplaceAll(u"$p" + IntToStr(i) + u"$", word(i), true, foreign);
  if (t.Contains(u"$u", true))
    for (int i = 1; i <= 10; ++i) t.ReplaceAll(u"$u" + IntToStr(i) + u"$", UrlEncodeText(word(i)), true, foreign);

  t.ReplaceAll(u"$i$", u"", true);
  if (t.Contains(u"$ps", true) || t.Contains(u"$pp", true)) RemoveAfterSendTokens(t);
  // Settled before the live steps, so a placeholder or action in the half that is dropped has no
  // effect. It follows the parameter steps, so "$P$" inside the block is already filled in.
  ApplyDefaultBlock(t, text);

  if (live) {
    ApplyLivePlaceholders(t, ports);
    RunActionTokens(t, false, ports);
  }
  return t.str();
}

// Uses the installed ports and the default origin of the longer overload.
String SubstituteParameters(StringView command, StringView text, bool live) {
  return SubstituteParameters(command, text, live, InstalledSubstitutePorts());
}

String ApplyDefaultParameter(StringView command, StringView text) {
  MarkedText t(command, false);
  ApplyDefaultBlock(t, text);
  return t.str();
}

// A plain string carries no origin marks, so every token in the text counts as template here.
String ApplyActionTokens(StringView text, bool dropP, const SubstitutePorts& ports) {
  MarkedText t(text, false);
  RunActionTokens(t, dropP, ports);
  return t.str();
}

String ApplyActionTokens(StringView text, bool dropP) {
  return ApplyActionTokens(text, dropP, InstalledSubstitutePorts());
}

namespace {

// The launch modifier tokens, which say how a command runs but are no part of it.
String StripLaunchTokens(String s) {
  for (StringView token : {u"$GRABTOINPUT$", u"$GRABTOLIST$", u"$GRABTOLISTNOFOCUS$", u"$URLTOINPUT$",
                           u"$URLTOLIST$", u"$URLTOLISTNOFOCUS$"})
    s = ReplaceAll(s, token, u"");
  // All names in this branch begin with "$B", so the test skips the whole group when none can
  // occur.
  if (s.find(u"$B") != npos) {
    for (StringView token : {u"$BROWSER$", u"$B$", u"$BN$", u"$BROWSERNOFOCUS$", u"$BROWSERFLUSHALL$",
                             u"$BROWSERFLUSHCURRENT$", u"$BROWSEREND$", u"$BROWSERCLEAR$", u"$BROWSERTOGGLE$",
                             u"$BCONNECT$", u"$BSETFOCUS$", u"$BNEWWIN$", u"$BNEWFULL$"})
      s = ReplaceAll(s, token, u"");
    // "$BCLICK$" encloses an argument, as "$SOUND$" does below, so the content between the two
    // tokens has to go with them.
    s = RemoveBlock(std::move(s), u"$BCLICK$");
  }
  for (StringView token : {u"$CLR$", u"$C$", u"$CU$", u"$M$", u"$R$", u"$W$", u"$GW$", u"$EXIT$", u"$ASYNC$",
                           u"$NOHIDE$"})
    s = ReplaceAll(s, token, u"");
  return RemoveBlock(std::move(s), u"$SOUND$");
}

}  // namespace

// Path tokens are expanded first, so launch tokens are also stripped from the expanded values.
// Without strip they stay in the result for the caller to read.
String ExpandPathVariables(StringView text, bool strip) {
  String s = ExpandPathTokens(text);
  return strip ? StripLaunchTokens(std::move(s)) : s;
}

// The first word of line is left out and the rest becomes the parameter text. Passing live as
// false keeps clipboard and window actions from running; StripLaunchTokens then drops leftovers
// such as "$C$".
String BuildCommandLine(StringView command, StringView line) {
  return ExpandPathVariables(SubstituteParameters(command, AfterFirstWord(line), false), true);
}

String AddSlashIfFolder(StringView text, bool ignoreNetwork) {
  const String s(text);
  if (!IsLocalPathLike(s) || EndsWith(s, u"\\")) return s;
  // Tested before the folder lookup, so with ignoreNetwork a network path is returned without
  // waiting for its server.
  if (ignoreNetwork && IsUncPath(s)) return s;
  // The home drive serves only the lookup; the returned path keeps the form the caller gave it.
  return SafeDirectoryExists(AddHomeDrive(s)) ? s + u"\\" : s;
}

String UrlEncodeText(StringView text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  String out;
  // Encodes UTF-8 bytes, not characters, so "é" gives "%C3%A9" and a space gives "%20". The bytes
  // must be unsigned, or b >> 4 could index outside kHex.
  for (unsigned char b : ToUtf8(text)) {
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '.' || b == '_';
    if (keep) {
      out += static_cast<char16_t>(b);
    } else {
      out += u'%';
      out += static_cast<char16_t>(kHex[b >> 4]);
      out += static_cast<char16_t>(kHex[b & 15]);
    }
  }
  return out;
}

bool HasListVariable(StringView text) {
  return ContainsAnyText(text, {u"$RECENT$", u"$GROUPS$", u"$TAGS$", u"$CLIPBOARD$", u"$APPS$", u"$HISTORY$",
                              u"$KWHISTORY$"});
}

bool HasInfoVariable(StringView text) {
  return ContainsAnyText(text, {u"$TIME$", u"$SHOWIP$", u"$PASSWORD$", u"$BROWSERURL$"});
}

bool HasBrowserStartToken(StringView text) {
  return ContainsAnyText(text, {u"$B$", u"$BN$", u"$BROWSER$", u"$BROWSERNOFOCUS$", u"$STARTPAGE$"});
}

// Covers the start tokens and adds those that act on a browser without being start tokens. Each
// name includes its closing "$", so "$B$" does not match "$BSETFOCUS$".
bool HasBrowserToken(StringView text) {
  return HasBrowserStartToken(text) || ContainsAnyText(text, {u"$BSETFOCUS$", u"$BROWSERBACK$", u"$BROWSERFORWARD$"});
}

}  // namespace qx
