/*
 * Checks hotkey registration, the handling of a hotkey message, start-up commands and the placing
 * of the launcher at the cursor, without touching the system. Fakes take the place of the system
 * behind the ports: they answer from fields a test sets beforehand and write calls to a log or a
 * list of executed arguments. Tests compare the whole log, so order counts as much as content. The
 * manager tests also look into the hotkey list they handed to the manager, because an entry may be
 * stored there without being registered.
 */
#include "engine/Hotkeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace qx;

namespace {

// Plays the system's part in registration. Each attempt is logged before it is judged, so a
// refused one shows up in the log but not in the registered ids.
class FakeRegistrar : public HotkeyRegistrarPort {
 public:
  std::set<std::pair<int, int>> taken;  // (modifiers, key) other programs hold
  std::set<int> registered;             // ids registered now
  std::vector<std::string> log;

  bool RegisterHotkey(int id, int modifiers, int key) override {
    log.push_back("reg " + std::to_string(id) + " " + std::to_string(modifiers) + " " + std::to_string(key));
    // An id that is still registered is refused as well, so an update that skipped the unregister
    // step would fail here.
    if (taken.count({modifiers, key}) || registered.count(id)) return false;
    registered.insert(id);
    return true;
  }
  void UnregisterHotkey(int id) override {
    log.push_back("unreg " + std::to_string(id));
    registered.erase(id);
  }
};

// The caller owns the word while the manager is handed the raw pointer, and entries are later
// compared by that pointer. The word therefore has to stay alive as long as the manager may look
// at it. A key of -1 means no hotkey.
std::unique_ptr<TExeWord> Word(const char16_t* name, int key, int keymod, const char16_t* command = u"x.exe") {
  auto w = std::make_unique<TExeWord>();
  w->keywords = name;
  w->command = command;
  w->key = key;
  w->keymod = keymod;
  return w;
}

struct HotkeyManagerTest : ::testing::Test {
  TmyHotKeyManager data;
  FakeRegistrar reg;
  // Declared last because members are built in declaration order, and the manager is constructed
  // from the two above it.
  THotkeyManager mgr{data, reg};
};

TEST_F(HotkeyManagerTest, IdsAreTheLowestFreeAndReusedAfterRemoval) {
  auto a = Word(u"a", 65, 2), b = Word(u"b", 66, 2), c = Word(u"c", 67, 2);
  EXPECT_TRUE(mgr.AddExeword(a.get()));
  EXPECT_TRUE(mgr.AddExeword(b.get()));
  // Numbering starts at 2, so the first two entries get 2 and 3.
  EXPECT_EQ(data.hotkeys[0]->atom, 2);
  EXPECT_EQ(data.hotkeys[1]->atom, 3);
  // Removing the first word frees id 2 while the second keeps 3. The third word then takes 2, not
  // 4, although it stands behind the second in the list: position and id are independent.
  mgr.Remove(a.get());
  EXPECT_EQ(reg.registered, (std::set<int>{3}));
  EXPECT_TRUE(mgr.AddExeword(c.get()));
  // The answer is the position in the list, here 1 behind the remaining word, and -1 for a word
  // that is not in it.
  EXPECT_EQ(mgr.Exist(c.get()), 1);
  EXPECT_EQ(data.hotkeys[1]->atom, 2);
  EXPECT_EQ(mgr.FindKeyByAtom(2), c.get());
  EXPECT_EQ(mgr.FindKeyByAtom(3), b.get());
  EXPECT_EQ(mgr.FindKeyByAtom(4), nullptr);
  EXPECT_EQ(mgr.Exist(a.get()), -1);
}

TEST_F(HotkeyManagerTest, UpdateKeepsTheIdAndReRegisters) {
  auto a = Word(u"a", 65, 2);
  ASSERT_TRUE(mgr.AddExeword(a.get()));
  reg.log.clear();
  EXPECT_TRUE(mgr.AddOrUpdate(70, 5, a.get()));
  // The old registration has to go first, since the same id is used again. The log gives id,
  // modifiers, key, whereas AddOrUpdate takes the key before the modifiers.
  EXPECT_EQ(reg.log, (std::vector<std::string>{"unreg 2", "reg 2 5 70"}));
  ASSERT_EQ(data.hotkeys.size(), 1u);
  EXPECT_EQ(data.hotkeys[0]->key, 70);
  EXPECT_EQ(data.hotkeys[0]->keymod, 5);
}

TEST_F(HotkeyManagerTest, NoKeyKeepsTheEntryUnregistered) {
  auto a = Word(u"a", 65, 2);
  // False means that nothing was registered, not that nothing was stored: the entry is in the list
  // and already holds an id.
  EXPECT_FALSE(mgr.AddOrUpdate(-1, -1, a.get()));
  ASSERT_EQ(data.hotkeys.size(), 1u);
  EXPECT_TRUE(reg.registered.empty());
  // Giving it a key later registers it under the id it already has.
  EXPECT_TRUE(mgr.AddOrUpdate(65, 2, a.get()));
  EXPECT_EQ(reg.registered, (std::set<int>{2}));
}

TEST_F(HotkeyManagerTest, RefusedRegistrationAnswersFalseAndKeepsTheEntry) {
  reg.taken.insert({2, 65});
  auto a = Word(u"a", 65, 2);
  EXPECT_FALSE(mgr.AddExeword(a.get()));
  // Position 0 rather than -1 shows that the entry survived the refusal, so the keyword still has
  // its place in the list.
  EXPECT_EQ(mgr.Exist(a.get()), 0);
}

TEST_F(HotkeyManagerTest, DisabledOrKeylessKeywordsAreNotAdded) {
  auto off = Word(u"off", 65, 2), none = Word(u"none", -1, -1), on = Word(u"on", 66, 4);
  off->disabled = true;
  TKeywordList list;
  // The list takes ownership and the local pointers are empty afterwards, so the keyword is
  // reached through list[2] below.
  list.Add(std::move(off));
  list.Add(std::move(none));
  list.Add(std::move(on));
  mgr.RegisterAllHotkeys(list);
  ASSERT_EQ(data.hotkeys.size(), 1u);
  EXPECT_EQ(data.hotkeys[0]->exeword, list[2]);
  // Skipped keywords use up no id: the third keyword still gets the first one, 2.
  EXPECT_EQ(reg.log, (std::vector<std::string>{"reg 2 4 66"}));
}

TEST_F(HotkeyManagerTest, AllIdsTakenGivesMinusOneWithoutAskingTheSystem) {
  std::vector<std::unique_ptr<TExeWord>> words;
  // Entries without a key hold an id too. These 499 take 2 to 500, which is the whole range, and
  // leave the log empty because nothing is registered for them.
  for (int i = 0; i < 499; ++i) {
    words.push_back(Word(u"w", 65, 0));
    mgr.AddOrUpdate(-1, -1, words.back().get());
  }
  EXPECT_EQ(mgr.FindFreeAtom(), -1);
  auto extra = Word(u"extra", 66, 2);
  EXPECT_FALSE(mgr.AddExeword(extra.get()));
  // The entry is stored even without an id. It carries -1, and the registrar is not called for it.
  EXPECT_EQ(data.hotkeys.back()->atom, -1);
  EXPECT_TRUE(reg.log.empty());
  // Freeing one id makes it the next.
  mgr.Remove(words[100].get());
  // The word at index 100 was the 101st to be added and so held id 100 + 2 = 102, now the only
  // free one.
  EXPECT_EQ(mgr.FindFreeAtom(), 102);
}

// One of the three entries has no key, so the list must be emptied of registered and unregistered
// entries alike.
TEST_F(HotkeyManagerTest, CleanUpWithdrawsEveryRegistration) {
  auto a = Word(u"a", 65, 2), b = Word(u"b", 66, 2), c = Word(u"c", -1, -1);
  mgr.AddExeword(a.get());
  mgr.AddExeword(b.get());
  mgr.AddOrUpdate(-1, -1, c.get());
  mgr.CleanUp();
  EXPECT_TRUE(reg.registered.empty());
  EXPECT_TRUE(data.hotkeys.empty());
}

// Hotkeys taken from the file before the keywords are built: the same ids and
// registrations as RegisterAllHotkeys gives the built list, no keyword until
// the list is there, then each entry's own.
TEST_F(HotkeyManagerTest, PendingHotkeysBindToTheBuiltKeywords) {
  TKeywordList list;
  list.Add(Word(u"a", 65, 2));
  list.Add(Word(u"none", -1, -1));
  list.Add(Word(u"b", 66, -1));
  TmyHotKeyManager allData;
  FakeRegistrar allReg;
  THotkeyManager all{allData, allReg};
  all.RegisterAllHotkeys(list);

  // Each record holds the keyword's index in the list, its key and its modifiers. Index 1 is left
  // out because that keyword has no key. Modifiers of -1 do not stop a keyword with a key from
  // getting an id, here 3.
  mgr.RegisterPending({{0, 65, 2}, {2, 66, -1}});
  EXPECT_EQ(reg.log, allReg.log);
  // The registration is already in force, but the lookup has no keyword to give until the list is
  // bound.
  EXPECT_EQ(mgr.FindKeyByAtom(2), nullptr);
  mgr.BindPending(list);
  EXPECT_EQ(mgr.FindKeyByAtom(2), list[0]);
  EXPECT_EQ(mgr.FindKeyByAtom(3), list[2]);
  EXPECT_EQ(mgr.Exist(list[2]), 1);
  EXPECT_EQ(reg.log, allReg.log);  // nothing registered again
  mgr.BindPending(list);           // once only
  EXPECT_EQ(mgr.FindKeyByAtom(3), list[2]);
}

// A keyword that is not the one the file promised (another key, none, a
// shorter list) loses the taken registration; the list's own hotkeys are
// registered instead.
TEST_F(HotkeyManagerTest, PendingHotkeyThatMissesItsKeywordIsRegisteredAnew) {
  TKeywordList list;
  list.Add(Word(u"a", 65, 2));
  list.Add(Word(u"b", 67, 2));
  mgr.RegisterPending({{0, 65, 2}, {1, 66, 2}, {5, 68, 2}});
  reg.log.clear();
  mgr.BindPending(list);
  // The three records took ids 2, 3 and 4. The first matches its keyword and is left alone. The
  // second promised key 66 but finds 67, and the third points to index 5 in a list of two, so 3
  // and 4 are withdrawn. Only then is the second keyword registered, which lets it have the lowest
  // free id, 3.
  EXPECT_EQ(reg.log, (std::vector<std::string>{"unreg 3", "unreg 4", "reg 3 2 67"}));
  EXPECT_EQ(mgr.FindKeyByAtom(2), list[0]);
  EXPECT_EQ(mgr.FindKeyByAtom(3), list[1]);
  EXPECT_EQ(data.hotkeys.size(), 2u);
}

// --- The hotkey message ----------------------------------------------------------

class FakeHotkeyUi : public HotkeyUiPort {
 public:
  // The default lies well beyond the 230 ms within which the main hotkey counts as a repeat, so a
  // test meets that rule only if it sets a smaller value.
  unsigned since = 1000;
  bool hides = false;
  std::vector<std::string> log;
  std::vector<DoExecuteArgs> executed;

  unsigned MsSinceShowHide() override { return since; }
  // Logs the question, not a hide. An "autohide?" with no "show" after it means the message ended
  // there.
  bool CheckAutoHideLogic() override {
    log.push_back("autohide?");
    return hides;
  }
  void SetPopUpPosition() override { log.push_back("popup"); }
  void ManageShowHide(bool show, bool keep, int lock) override {
    log.push_back(std::string(show ? "show " : "hide ") + (keep ? "keep " : "") + std::to_string(lock));
  }
  void RememberForegroundWindow() override { log.push_back("remember"); }
  void SetHotkeyKeyUpPending() override { log.push_back("keyup-pending"); }
  void WaitKeysReleased(int key, int mod) override {
    log.push_back("wait " + std::to_string(key) + " " + std::to_string(mod));
  }
  void SetNewWord(const String& text, bool sel) override { log.push_back("word " + ToUtf8(text)); }
  void DismissListElements() override { log.push_back("dismiss"); }
  void RunHotkeyKeyword(const DoExecuteArgs& a) override {
    log.push_back("execute");
    executed.push_back(a);
  }
};

// A press up to and including 230 ms after the last show or hide is dropped before anything else
// is asked; 231 ms gets through. Next comes the auto-hide check, and if it hides, the launcher is
// not shown again. The position is set before showing.
TEST(HotkeyMessage, MainHotkey) {
  struct Case {
    const char* name;
    unsigned since;
    bool hides;
    bool popatcursor;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"repeat within 230 ms", 230, false, false, {}},
      {"shows", 231, false, false, {"autohide?", "show 230"}},
      {"hotkey hides", 1000, true, false, {"autohide?"}},
      {"at the cursor", 1000, false, true, {"autohide?", "popup", "show 230"}},
  };
  for (const Case& c : cases) {
    FakeHotkeyUi ui;
    ui.since = c.since;
    ui.hides = c.hides;
    TSettings s;
    s.popatcursor = c.popatcursor;
    // No lookup is supplied, as the main hotkey is handled without finding a keyword.
    HandleHotkeyMessage(kMainHotkeyId, s, ui, nullptr);
    EXPECT_EQ(ui.log, c.expected) << c.name;
  }
}

// The foreground window is remembered first in each case, before the launcher can be shown over
// it. "wait 75 3" carries the keyword's own key and modifiers, and "clock" is the first name of
// "Clock,time" in lower case. The last two cases differ in clearlast as well as in the command, so
// their logs should not be put down to the command alone.
TEST(HotkeyMessage, KeywordHotkeys) {
  struct Case {
    const char* name;
    const char16_t* command;
    const char16_t* parameters;
    bool clearlast;
    std::vector<std::string> expected;
    // Expected forceSilent; of these commands only the one with the hold-text token sets it.
    bool silent;
  };
  const Case cases[] = {
      {"plain", u"notepad.exe", u"", false, {"remember", "execute"}, false},
      {"sends keys", u"$sendkeys$ {ENTER}", u"", false, {"remember", "wait 75 3", "execute"}, false},
      {"key token in the parameters", u"x.exe", u"$PASTE", false, {"remember", "wait 75 3", "execute"}, false},
      {"hold text", u"$HOLDTEXT$ x", u"", false, {"remember", "execute"}, true},
      {"info keyword",
       u"$TIME$",
       u"",
       true,
       {"remember", "keyup-pending", "wait 75 3", "word clock", "show 230", "word clock", "execute"},
       false},
      {"list keyword", u"$HISTORY$", u"", false, {"remember", "keyup-pending", "word clock", "dismiss", "show 230", "execute"}, false},
  };
  for (const Case& c : cases) {
    auto w = Word(u"Clock,time", 75, 3, c.command);
    w->parameters = c.parameters;
    FakeHotkeyUi ui;
    ui.since = 0;  // the repeat rule is the main hotkey's only
    TSettings s;
    s.clearlast = c.clearlast;
    // The lookup knows id 7 alone, so a wrong id passed on would find no keyword and the execute
    // step would be missing.
    HandleHotkeyMessage(7, s, ui, [&](int id) { return id == 7 ? w.get() : nullptr; });
    EXPECT_EQ(ui.log, c.expected) << c.name;
    ASSERT_EQ(ui.executed.size(), 1u) << c.name;
    EXPECT_EQ(ui.executed[0].forcedexeword, w.get());
    EXPECT_TRUE(ui.executed[0].forcasync);
    EXPECT_FALSE(ui.executed[0].forcenohist);
    EXPECT_EQ(ui.executed[0].forceSilent, c.silent) << c.name;
  }
}

TEST(HotkeyMessage, UnknownIdRunsNothing) {
  FakeHotkeyUi ui;
  HandleHotkeyMessage(9, TSettings{}, ui, [](int) { return nullptr; });
  // Remembering the window comes before the lookup, so it happens even when no keyword is found.
  EXPECT_EQ(ui.log, (std::vector<std::string>{"remember"}));
}

// With auto-hide on, being visible is enough, unless a dialog is open: then something must be in
// front again. The last case shows that the dialog itself counts for that, since the main window
// is not in front there.
TEST(HotkeyMessage, AutoHideRule) {
  struct Case {
    bool hotkeyhide, hide, visible, foreground, dialogVisible, dialogForeground, expected;
  };
  const Case cases[] = {
      {false, true, true, true, false, false, false},  // rule off
      {true, true, false, false, false, false, false}, // not visible
      {true, false, true, false, false, false, false}, // no auto-hide: only when in front
      {true, false, true, true, false, false, true},
      {true, true, true, false, false, false, true},   // auto-hide: whenever visible
      {true, true, true, false, true, false, false},   // dialog open but not in front
      {true, true, true, false, true, true, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TSettings s;
    s.hotkeyhide = c.hotkeyhide;
    s.hide = c.hide;
    EXPECT_EQ(AutoHideOnHotkey(s, {c.visible, c.foreground, c.dialogVisible, c.dialogForeground}), c.expected)
        << "case " << i;
  }
}

// --- Start-up commands ----------------------------------------------------------------

class FakeInstance : public InstanceRequestPort {
 public:
  StringList args;
  String rest;
  std::vector<DoExecuteArgs> executed;
  // Reports that there is no hand-off file. The flag is optional, so a null pointer is accepted.
  String ReadHandOff(bool* found) override {
    if (found) *found = false;
    return {};
  }
  StringList ProgramArguments() override { return args; }
  // Gives the prepared text whatever switch is asked for.
  String ParamsAfterSwitch(StringView) override { return rest; }
  void Execute(const DoExecuteArgs& a) override { executed.push_back(a); }
  void StopFocusTimer() override {}
  void StopTimeTimer() override {}
  void ClearInfoTextInInput() override {}
  void SetNewWord(const String&, bool) override {}
  void SelectAllInput() override {}
  void ShowIfInactive() override {}
  bool PathExists(const String&) override { return false; }
  void GetDrag(const String&) override {}
  bool PopAtCursor() override { return false; }
  void SetPopUpPosition() override {}
  bool MainVisible() override { return false; }
  void ShowLauncher(int) override {}
  bool CheckAutoHideLogic() override { return false; }
  unsigned MsSinceShowHide() override { return 0; }
};

TEST(StartUpKeys, OwnArgumentFirstThenEveryStartupEntryInOrder) {
  FakeInstance inst;
  inst.args = {u"-r", u"calc"};
  inst.rest = u"calc 1+1";
  TSettings s;
  // Blanks separate entries as commas do, quotes hold an entry together and are dropped, and the
  // empty pieces at the end yield nothing. That makes three runs.
  s.startup = u"mail, \"two words\" news,,";
  std::vector<String> order;
  std::vector<DoExecuteArgs> runs;
  FireStartUpKeys(inst, s, [&](const DoExecuteArgs& a) { runs.push_back(a); });
  ASSERT_EQ(inst.executed.size(), 1u);
  // The program's own command goes through the port and uses the raw text after the switch, not
  // just the argument "calc". Entries from the settings go through the callback instead.
  EXPECT_EQ(inst.executed[0].mycmdline, u"calc 1+1");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].mycmdline, u"mail");
  EXPECT_EQ(runs[1].mycmdline, u"two words");
  EXPECT_EQ(runs[2].mycmdline, u"news");
  for (const auto& a : runs) {
    EXPECT_TRUE(a.forcenohist && a.forcasync && a.forcenosound);
    EXPECT_FALSE(a.forcerunas || a.forcebrowser || a.ischild || a.forceSilent);
    EXPECT_EQ(a.forcedexeword, nullptr);
  }
}

// "-s" carries no command and the default settings list no start-up entries, so both routes stay
// unused.
TEST(StartUpKeys, NothingConfiguredRunsNothing) {
  FakeInstance inst;
  inst.args = {u"-s"};
  int runs = 0;
  FireStartUpKeys(inst, TSettings{}, [&](const DoExecuteArgs&) { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(inst.executed.empty());
}

// The window goes 8 pixels right of and below the cursor, then is pulled back inside the area. In
// the corner case 1919 + 8 = 1927 exceeds 1920 - 400 = 1520, so x becomes 1520. In the small area
// the right-hand limit is 300 - 400 = -100, and the left edge wins with 0.
TEST(PopUpPosition, KeptInsideTheWorkArea) {
  struct Case {
    const char* name;
    TPointI cursor;
    TRectI area;
    int x, y;
  };
  const Case cases[] = {
      {"room enough", {100, 100}, {0, 0, 1920, 1040}, 108, 108},
      {"bottom-right corner", {1919, 1039}, {0, 0, 1920, 1040}, 1920 - 400, 1040 - 60},
      {"monitor left of the primary", {-50, 10}, {-1280, 0, 0, 1024}, -400, 18},
      {"work area smaller than the window", {10, 10}, {0, 0, 300, 40}, 0, 0},
  };
  for (const Case& c : cases) {
    const TPointI p = PopUpPosition(c.cursor, 400, 60, c.area);
    EXPECT_EQ(p.x, c.x) << c.name;
    EXPECT_EQ(p.y, c.y) << c.name;
  }
}

}  // namespace
