#include "engine/Substitute.h"

#include <gtest/gtest.h>

#include "engine/FakePorts.h"
#include "support/tools.h"

using namespace qx;
using qxtest::FakeToolsSystem;
using qxtest::RecordingPorts;
using Log = std::vector<std::string>;

namespace {

struct TemplateCase {
  const char16_t* command;
  const char16_t* text;
  const char16_t* expected;
};

void CheckTemplates(std::initializer_list<TemplateCase> cases, bool live, RecordingPorts* ports = nullptr) {
  const SubstitutePorts bound = ports ? ports->Substitute() : SubstitutePorts{};
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(SubstituteParameters(c.command, c.text, live, bound)), ToUtf8(c.expected))
        << ToUtf8(c.command) << " with " << ToUtf8(c.text);
}

}  // namespace

TEST(SubstituteParameters, PlaceholdersWithoutLiveTokens) {
  CheckTemplates(
      {
          // Numbered words follow the command-line rule: quotes group and vanish.
          {u"$P1$|$p1$", u"a \"b c\" d", u"a|a"},
          {u"[$p2$][$p3$][$p4$]", u"a \"b c\" d", u"[b c][d][]"},
          {u"$P10$ $P1$ $p11$", u"1 2 3 4 5 6 7 8 9 ten", u"ten 1 $p11$"},
          {u"x $P$ y", u"", u"x  y"},
          {u"$p$-$P$", u"t", u"t-t"},
          // Line breaks are made before the text goes in, so a typed {BR} stays.
          {u"{BR}$P$", u"a{BR}b", u"\r\na{BR}b"},
          {u"{br}", u"", u"{br}"},
          {u"q=$U$&r=$u$", u"a&b c", u"q=a%26b%20c&r=a%26b%20c"},
          {u"$U2$/$u1$", u"x \"\u00e4 b\"", u"%C3%A4%20b/x"},
          {u"notepad c:\\x.txt -n", u"whatever", u"notepad c:\\x.txt -n"},
          {u"g $P$ $I$", u"x", u"g x "},
          // After-send tokens disappear; a numbered one only with a whole number.
          {u"$PS$a$pse$b$PSE500$c$pse500$d$ps300$e$PP$f$ppe$g$PPE20$h$pp7$", u"", u"abcdefgh"},
          {u"$PS0$x", u"", u"$PS0$x"},
          {u"x$Pse5$", u"", u"x$Pse5$"},
      },
      false);
}

TEST(SubstituteParameters, DefaultBlock) {
  CheckTemplates(
      {
          {u"search $P$ $DEF$start page$DEF$", u"", u"start page"},
          {u"search $P$ $DEF$start page$DEF$", u"cats", u"search cats "},
          {u"search $P$ $DEF$start page$DEF$", u"  ", u"start page"},
          {u"$def$home$def$ go", u"", u"home"},
          {u"go $DEF$", u"", u""},
          {u"go $DEF$", u"x", u"go $DEF$"},
          {u"go $Def$x$Def$", u"", u"go $Def$x$Def$"},
      },
      false);
  EXPECT_EQ(ApplyDefaultParameter(u"a $DEF$b$DEF$ c", u"t"), u"a  c");
}

// Text typed after a keyword is scanned by the later steps, as every keyword
// template expects; text from another program is inserted as it is.
TEST(SubstituteParameters, TypedTextIsScannedForeignTextIsNot) {
  RecordingPorts ports;
  const auto bound = ports.Substitute();
  EXPECT_EQ(SubstituteParameters(u"g $P$", u"$p2$ x", false, bound), u"g x x");
  EXPECT_EQ(SubstituteParameters(u"g $P$", u"$p2$ x", false, bound, ParamOrigin::Foreign), u"g $p2$ x");
  EXPECT_EQ(SubstituteParameters(u"g $P1$ $U$", u"$m$ $paste$", true, bound, ParamOrigin::Foreign),
            u"g $m$ %24m%24%20%24paste%24");
  EXPECT_TRUE(ports.log.empty());
  EXPECT_EQ(SubstituteParameters(u"g $P$", u"$m$", true, bound), u"g ");
  EXPECT_EQ(ports.log, (Log{"minimize"}));
}

TEST(SubstituteParameters, LiveOffLeavesClipboardAndActionTokens) {
  RecordingPorts ports;
  CheckTemplates({{u"$c$ $cx$ $paste$ $m$ $SOUND$s.wav$SOUND$", u"", u"$c$ $cx$ $paste$ $m$ $SOUND$s.wav$SOUND$"}},
                 false, &ports);
  CheckTemplates({{u"plain command", u"text", u"plain command"}}, true, &ports);
  EXPECT_TRUE(ports.log.empty());
}

TEST(SubstituteParameters, LiveTokensActInOrderAndVanish) {
  RecordingPorts ports;
  CheckTemplates({{u"$copy$$CUT$$Paste$$m$$R$$clr$$GW$$SOUND$c:\\s.wav$SOUND$run", u"", u"run"}}, true, &ports);
  EXPECT_EQ(ports.log, (Log{"copy", "cut", "paste", "minimize", "restore", "clear-input", "remember-front",
                            "sound:c:\\s.wav"}));

  // Only the upper- and all-lower-case spellings of action tokens count, and a
  // sound needs a whole block.
  ports.log.clear();
  CheckTemplates({{u"a$Clr$ $M$$m$ $sound$x$SOUND$ $SOUND$y", u"", u"a$Clr$   $SOUND$y"}}, true, &ports);
  EXPECT_EQ(ports.log, (Log{"minimize", "sound:x"}));
}

TEST(SubstituteParameters, ClipboardAndGrabPlaceholders) {
  RecordingPorts ports;
  ports.clipboardText = u"a b";
  ports.grabbed[u"cc"] = u"sel";
  ports.grabbed[u"ccu"] = u"s t";
  ports.grabbed[u"ce"] = u"c:\\f";
  ports.grabbed[u"ci"] = u"anullexea";
  CheckTemplates({{u"$C$|$cu$|$CC$|$ccu$|$ce$|$ci$", u"", u"a b|a%20b|sel|s%20t|c:\\f|anullexea"}}, true, &ports);
  EXPECT_EQ(ports.log, (Log{"clipboard", "grab:cc", "grab:ccu", "grab:ce+files", "grab:ci"}));

  // The setting is read as it stands at each expansion, not when the ports were made.
  const qx::SubstitutePorts made = ports.Substitute();
  ports.log.clear();
  ports.ceFileFolders = false;
  EXPECT_EQ(SubstituteParameters(u"$ce$", u"", true, made), u"c:\\f");
  ports.ceFileFolders = true;
  EXPECT_EQ(SubstituteParameters(u"$ce$", u"", true, made), u"c:\\f");
  EXPECT_EQ(ports.log, (Log{"grab:ce", "grab:ce+files"}));
}

// Clipboard and grabbed text comes from other programs: tokens inside it must
// never act, whatever placeholder brought it in.
TEST(SubstituteParameters, InsertedClipboardTextIsNeverScanned) {
  RecordingPorts ports;
  ports.clipboardText = u"$paste$ $m$ $SOUND$x.wav$SOUND$ $cut$ $cc$ $CLR$";
  ports.grabbed[u"cc"] = u"$copy$ $GW$ $R$";
  CheckTemplates(
      {{u"open $c$ / $cc$", u"", u"open $paste$ $m$ $SOUND$x.wav$SOUND$ $cut$ $cc$ $CLR$ / $copy$ $GW$ $R$"}}, true,
      &ports);
  EXPECT_EQ(ports.log, (Log{"clipboard", "grab:cc"}));
}

TEST(SubstituteParameters, GrabIntoCommand) {
  RecordingPorts ports;
  ports.clipboardText = u"$cx$";
  ports.grabbed[u"cx"] = u"sel $m$";
  // The grab fills the keyword's own "$cx$" tokens only; the literal "$cx$"
  // from the clipboard and the "$m$" in the selection stay text, while the
  // keyword's own "$paste$" still acts.
  CheckTemplates({{u"$c$ find $CX$ and $cx$$paste$", u"", u"$cx$ find sel $m$ and sel $m$"}}, true, &ports);
  EXPECT_EQ(ports.log, (Log{"clipboard", "grab:cx", "paste"}));
  ASSERT_EQ(ports.grabCommands.size(), 1u);
  EXPECT_EQ(ports.grabCommands[0].find(u"$cx$ find"), String::npos);

  // A selection that is a web address or a path replaces the whole command.
  RecordingPorts whole;
  whole.cxReplacesCommand = true;
  whole.grabbed[u"cx"] = u"https://example.org/$m$";
  CheckTemplates({{u"find $cx$ $copy$", u"", u"https://example.org/$m$"}}, true, &whole);
  EXPECT_EQ(whole.log, (Log{"grab:cx"}));
}

// Grabbing may run the open-text keyword's template with live tokens; a grab
// placeholder there must not start a grab inside the grab.
TEST(SubstituteParameters, NoGrabInsideAGrab) {
  RecordingPorts ports;
  ports.grabbed[u"cc"] = u"outer";
  String inner;
  ports.duringGrab = [&] { inner = SubstituteParameters(u"find $cc$!", u"", true, ports.Substitute()); };
  EXPECT_EQ(SubstituteParameters(u"$cc$", u"", true, ports.Substitute()), u"outer");
  EXPECT_EQ(inner, u"find !");
  EXPECT_EQ(ports.log, (Log{"grab:cc"}));
}

TEST(ApplyActionTokens, DropPAndMissingPorts) {
  RecordingPorts ports;
  EXPECT_EQ(ApplyActionTokens(u"a $p$ $P$ $M$b", true, ports.Substitute()), u"a   b");
  EXPECT_EQ(ApplyActionTokens(u"a $p$ b", false, ports.Substitute()), u"a $p$ b");
  EXPECT_EQ(ports.log, (Log{"minimize"}));
  // Without ports the tokens still vanish and nothing acts.
  EXPECT_EQ(ApplyActionTokens(u"$m$x$SOUND$s$SOUND$", false, SubstitutePorts{}), u"x");
}

TEST(ExpandPathVariables, EnvironmentProgramLocationAndStripping) {
  FakeToolsSystem tools;
  tools.env[u"WINDIR"] = u"C:\\Windows";
  struct Case {
    const char16_t* text;
    bool strip;
    const char16_t* programFile;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"%windir%\\x.exe %NOPE%", false, u"D:\\apps\\q.exe", u"C:\\Windows\\x.exe %NOPE%"},
      {u"$D$\\tools\\x.exe", false, u"D:\\apps\\q.exe", u"D:\\tools\\x.exe"},
      {u"$h$\\a|$H$", false, u"D:\\apps\\q.exe", u"D:\\apps\\a|D:\\apps"},
      {u"$H$|$D$", false, u"C:\\q.exe", u"C:|C:"},
      {u"$D$", false, u"\\\\srv\\share\\q\\q.exe", u"\\\\srv\\share"},
      {u"$B$ $GRABTOLIST$x $CLR$$c$", false, u"", u"$B$ $GRABTOLIST$x $CLR$$c$"},
      {u"$B$ $BN$$GRABTOLIST$$URLTOLISTNOFOCUS$x $CLR$$C$$CU$$M$$R$$W$$GW$$EXIT$$ASYNC$$NOHIDE$", true, u"", u" x "},
      {u"a$BCLICK$#id$BCLICK$b$bclick$c$bclick$", true, u"", u"ab$BCLICK$c$BCLICK$"},
      {u"p $SOUND$s.wav$SOUND$ $clr$ $Async$", true, u"", u"p  $clr$ $Async$"},
  };
  for (const auto& c : cases) {
    SetProgramFilePath(c.programFile);
    EXPECT_EQ(ToUtf8(ExpandPathVariables(c.text, c.strip)), ToUtf8(c.expected)) << ToUtf8(c.text);
  }
  SetProgramFilePath(u"");
}

TEST(AddSlashIfFolder, FoldersOnlyAndNetworkRule) {
  FakeToolsSystem tools;
  tools.env[u"HOMEDRIVE"] = u"H:";
  tools.folders = {u"C:\\data", u"H:\\root", u"\\\\srv\\share"};
  struct Case {
    const char16_t* text;
    bool ignoreNetwork;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"C:\\data", true, u"C:\\data\\"},     {u"C:\\data\\", true, u"C:\\data\\"},
      {u"C:\\nope", true, u"C:\\nope"},       {u"\\root", true, u"\\root\\"},
      {u"\\\\srv\\share", true, u"\\\\srv\\share"}, {u"\\\\srv\\share", false, u"\\\\srv\\share\\"},
      {u"data", true, u"data"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(AddSlashIfFolder(c.text, c.ignoreNetwork)), ToUtf8(c.expected)) << ToUtf8(c.text);
}

TEST(UrlEncodeText, Utf8BytesAndSafeCharacters) {
  EXPECT_EQ(UrlEncodeText(u"a&b c"), u"a%26b%20c");
  EXPECT_EQ(UrlEncodeText(u"Az09-._"), u"Az09-._");
  EXPECT_EQ(UrlEncodeText(u"~+/"), u"%7E%2B%2F");
  EXPECT_EQ(UrlEncodeText(u"\u00e4\u20ac\U0001F600"), u"%C3%A4%E2%82%AC%F0%9F%98%80");
  EXPECT_EQ(UrlEncodeText(u""), u"");
}

TEST(TokenLists, ClassifyIgnoringCase) {
  EXPECT_TRUE(HasListVariable(u"x $kwhistory$"));
  EXPECT_FALSE(HasListVariable(u"$HISTORYX$"));
  EXPECT_TRUE(HasInfoVariable(u"$BrowserUrl$"));
  EXPECT_TRUE(HasBrowserStartToken(u"$bn$ site"));
  EXPECT_FALSE(HasBrowserStartToken(u"$BSETFOCUS$"));
  EXPECT_TRUE(HasBrowserToken(u"$BSETFOCUS$"));
  EXPECT_TRUE(HasBrowserToken(u"$browserback$"));
  EXPECT_FALSE(HasBrowserToken(u"$BROWSERFLUSHALL$"));
}

TEST(BuildCommandLine, SubstitutesWithoutLiveTokensThenStrips) {
  FakeToolsSystem tools;
  EXPECT_EQ(BuildCommandLine(u"$B$ https://x/?q=$U$ $C$", u"kw a b"), u" https://x/?q=a%20b ");
  EXPECT_EQ(BuildCommandLine(u"$DEF$home$DEF$", u"kw"), u"home");
}
