#include "support/HookModes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace qx;

namespace {

std::string Describe(const TWinKeyDecision& d) {
  std::string s = d.swallow ? "swallow" : "pass";
  for (uint8_t i = 0; i < d.count; ++i) {
    switch (d.actions[i]) {
      case TWinKeyAction::SuppressStartMenu: s += " sup"; break;
      case TWinKeyAction::SendCtrlEsc: s += " ctrlesc"; break;
      case TWinKeyAction::ShowLauncher: s += " show"; break;
    }
  }
  return s;
}

// Plays a script of key events and returns the decision for every
// Windows-key release. Tokens: "win@T" a left Windows-key tap released at
// tick T; "dV" key V down; "uV@T" key V up at tick T ("uV" at tick 0).
std::vector<std::string> Play(TWinKeyMachine& m, const std::string& script) {
  std::vector<std::string> out;
  std::istringstream in(script);
  std::string tok;
  while (in >> tok) {
    const size_t at = tok.find('@');
    const uint32_t t = at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(tok.substr(at + 1)));
    const std::string head = tok.substr(0, at);
    if (head == "win") {
      EXPECT_EQ(Describe(m.KeyDown(kVkLWin)), "pass");
      out.push_back(Describe(m.KeyUp(kVkLWin, t)));
      continue;
    }
    const unsigned vk = static_cast<unsigned>(std::stoul(head.substr(1)));
    if (head[0] == 'd') {
      EXPECT_EQ(Describe(m.KeyDown(vk)), "pass") << tok;  // a key down is never swallowed
    } else {
      const TWinKeyDecision d = m.KeyUp(vk, t);
      if (vk == kVkLWin || vk == kVkRWin) {
        out.push_back(Describe(d));
      } else {
        EXPECT_EQ(Describe(d), "pass") << tok;
      }
    }
  }
  return out;
}

struct Case {
  int mode;
  const char* script;
  std::vector<std::string> expected;
};

}  // namespace

TEST(HookModes, ModeTable) {
  const Case cases[] = {
      // Mode 1: tap shows, a second tap within the window opens Start, a third shows again.
      {1, "win@1000 win@1200 win@1400", {"swallow sup show", "pass", "swallow sup show"}},
      {1, "win@1000 win@1400", {"swallow sup show", "swallow sup show"}},
      // Mode 2: Start on the first tap, the launcher on a quick second one.
      {2, "win@1000", {"pass"}},
      {2, "win@1000 win@1200", {"pass", "swallow sup show"}},
      {2, "win@1000 win@1349", {"pass", "swallow sup show"}},
      {2, "win@1000 win@1350", {"pass", "pass"}},  // the window is exclusive
      {2, "win@1000 win@1200 win@1300", {"pass", "swallow sup show", "pass"}},
      {3, "win@1000 win@1100", {"swallow sup show", "swallow sup show"}},
      {4, "win@1000", {"swallow sup show"}},
      {4, "d160 d91 u91@1000 u160", {"swallow ctrlesc"}},
      {4, "d161 d91 u91@1000 u161", {"swallow ctrlesc"}},
      {5, "win@1000", {"pass"}},
      {5, "d161 d91 u91@1000 u161", {"pass show"}},
      {5, "d160 d91 u91@1000 u160", {"pass show"}},
      {6, "win@1000", {"swallow sup"}},
      {6, "win@1000 win@1200", {"swallow sup", "swallow sup show"}},
      {6, "win@1000 win@1200 win@1300", {"swallow sup", "swallow sup show", "swallow sup"}},
      {7, "win@1000", {"swallow sup"}},
      {7, "win@1000 win@1200", {"swallow sup", "pass"}},
      {8, "win@1000 win@1100", {"swallow sup", "swallow sup"}},
      // Twice-press across the wrap of the 32-bit tick counter.
      {2, "win@4294967200 win@100", {"pass", "swallow sup show"}},
      // A release whose press the hook never saw is left alone.
      {3, "u91@1000", {"pass"}},
  };
  for (const Case& c : cases) {
    TWinKeyMachine m(c.mode, 350);
    EXPECT_EQ(Play(m, c.script), c.expected) << "mode " << c.mode << ": " << c.script;
  }
}

TEST(HookModes, ShortcutsPassInEveryMode) {
  for (int mode = 1; mode <= 8; ++mode) {
    TWinKeyMachine m(mode, 350);
    // Win+E, Win+D, and Win held over Left Shift where that is a shortcut.
    EXPECT_EQ(Play(m, "d91 d69 u69 u91@1000"), std::vector<std::string>{"pass"}) << mode;
    EXPECT_EQ(Play(m, "d91 d68 u68 u91@1100"), std::vector<std::string>{"pass"}) << mode;
    if (mode != 4 && mode != 5) {
      EXPECT_EQ(Play(m, "d91 d160 u160 u91@1200"), std::vector<std::string>{"pass"}) << mode;
    }
    // The combo does not arm the twice-press window, and state resets after it.
    EXPECT_FALSE(m.IsWinPressed());
    EXPECT_EQ(m.LastRelease(), 0u) << mode;
  }
}

TEST(HookModes, RightShiftActsLikePlainTapOutsideShiftModes) {
  for (int mode : {1, 2, 3, 6, 7, 8}) {
    TWinKeyMachine plain(mode, 350), shifted(mode, 350);
    EXPECT_EQ(Play(shifted, "d91 d161 u161 u91@1000 d161 d91 u91@1100 u161"),
              Play(plain, "win@1000 win@1100"))
        << mode;
  }
}

TEST(HookModes, ShiftTypedBeforeATapIsForgotten) {
  // A capital letter typed earlier must not make the next tap a Shift+Win.
  TWinKeyMachine m4(4, 350);
  EXPECT_EQ(Play(m4, "d160 d65 u65 u160 win@1000"), std::vector<std::string>{"swallow sup show"});
  TWinKeyMachine m5(5, 350);
  EXPECT_EQ(Play(m5, "d161 u161 win@1000"), std::vector<std::string>{"pass"});
  // Shift released while Win is still down still counts.
  TWinKeyMachine m(4, 350);
  EXPECT_EQ(Play(m, "d160 d91 u160 u91@1000"), std::vector<std::string>{"swallow ctrlesc"});
}

TEST(HookModes, DecisionCarriesTheKeysToRelease) {
  TWinKeyMachine m(4, 350);
  m.KeyDown(kVkRShift);
  m.KeyDown(kVkRWin);
  const TWinKeyDecision d = m.KeyUp(kVkRWin, 1000);
  EXPECT_EQ(d.winKey, kVkRWin);
  EXPECT_EQ(d.shiftKey, kVkRShift);

  TInjectedKey keys[6];
  ASSERT_EQ(CtrlEscKeys(d.shiftKey, d.winKey, keys), 6u);
  const TInjectedKey ctrlEsc[6] = {{161, true}, {92, true}, {162, false}, {27, false}, {162, true}, {27, true}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(keys[i], ctrlEsc[i]) << i;

  ASSERT_EQ(SuppressStartMenuKeys(kVkRWin, keys), 3u);
  const TInjectedKey suppress[3] = {{0xFC, false}, {0xFC, true}, {92, true}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i], suppress[i]) << i;
}

TEST(HookModes, ModesForSettings) {
  struct {
    int hookWin, gaming;
    std::vector<int> modes;
  } cases[] = {
      {0, 0, {}}, {3, 0, {3}}, {9, 0, {9}}, {0, 2, {7}}, {9, 2, {7, 9}}, {3, 2, {7}}, {10, 3, {8, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(HookModesFor(c.hookWin, c.gaming), c.modes) << c.hookWin << "," << c.gaming;
}
