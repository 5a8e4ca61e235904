/*
 * Keeps a table that ties each keyword to a hotkey id, mirrors it in the system's registrations,
 * and turns an arriving id into a show, a hide or a keyword run. The id is the link: the manager
 * picks it, the hotkey message brings it back, and FindKeyByAtom turns it into the keyword. Keys
 * can be claimed before the keywords exist through RegisterPending, and BindPending must follow
 * with the built list before those ids lead anywhere. The rest works through ports and callbacks:
 * hotkey messages, start-up entries and the launcher's place at the mouse.
 */
#include "engine/Hotkeys.h"

#include <algorithm>

#include "engine/Substitute.h"
#include "support/tools.h"

namespace qx {

// --- Keyword hotkeys ------------------------------------------------------------

int THotkeyManager::Exist(const TExeWord* e) const {
  for (size_t i = 0; i < data_.hotkeys.size(); ++i)
    if (data_.hotkeys[i]->exeword == e) return static_cast<int>(i);
  return -1;
}

int THotkeyManager::FindFreeAtom() const {
  // At most 499 entries: a bitmap of the used ids keeps this linear.
  bool used[kLastKeywordHotkeyId + 1] = {};
  // An entry that got no id holds -1; the range check keeps it from indexing outside the array.
  for (const auto& h : data_.hotkeys)
    if (h->atom >= kFirstKeywordHotkeyId && h->atom <= kLastKeywordHotkeyId) used[h->atom] = true;
  // With 2, 3 and 5 in use this answers 4, so an id given up by Remove is handed out again.
  for (int id = kFirstKeywordHotkeyId; id <= kLastKeywordHotkeyId; ++id)
    if (!used[id]) return id;
  return -1;
}

// The entry stays in the table even when the answer is false, so a refused key can be changed
// later under the same entry.
bool THotkeyManager::AddOrUpdate(int k, int ka, TExeWord* e) {
  TMyHotKey* entry = nullptr;
  const int at = Exist(e);
  if (at < 0) {
    auto fresh = std::make_unique<TMyHotKey>();
    fresh->atom = FindFreeAtom();
    fresh->exeword = e;
    entry = fresh.get();
    data_.hotkeys.push_back(std::move(fresh));
  } else {
    entry = data_.hotkeys[static_cast<size_t>(at)].get();
    // The old key must go before the same id is registered again; with k at -1 this alone leaves
    // the keyword without a hotkey.
    if (entry->atom > 0) reg_.UnregisterHotkey(entry->atom);
  }
  entry->key = k;
  entry->keymod = ka;
  if (k == -1) return false;
  // Id -1 (every id taken) is one the system refuses; do not ask it.
  if (entry->atom <= 0) return false;
  // A negative modifier value means none for the system, but the entry keeps the raw value, which
  // BindPending compares with the keyword's own.
  return reg_.RegisterHotkey(entry->atom, ka < 0 ? 0 : ka, k);
}

bool THotkeyManager::AddExeword(TExeWord* e) {
  if (!e || e->disabled || e->key == -1) return false;
  return AddOrUpdate(e->key, e->keymod, e);
}

// The id is known only from the entry, so it is unregistered before the erase. Erasing shifts
// later entries, so positions from Exist do not outlive this call.
void THotkeyManager::Remove(const TExeWord* e) {
  const int at = Exist(e);
  if (at < 0) return;
  const auto& entry = data_.hotkeys[static_cast<size_t>(at)];
  if (entry->atom > 0) reg_.UnregisterHotkey(entry->atom);
  data_.hotkeys.erase(data_.hotkeys.begin() + at);
}

TExeWord* THotkeyManager::FindKeyByAtom(int a) const {
  for (const auto& h : data_.hotkeys)
    if (h->atom == a) return h->exeword;
  return nullptr;
}

void THotkeyManager::RegisterAllHotkeys(const TKeywordList& keywords) {
  for (const auto& w : keywords) AddExeword(w.get());
}

// Runs through the same id search as AddOrUpdate, so on an empty table the first hotkey gets id 2,
// the next 3. A refused registration still leaves its entry, as it does there.
void THotkeyManager::RegisterPending(const std::vector<TKeywordHotkey>& hotkeys) {
  for (const TKeywordHotkey& h : hotkeys) {
    auto entry = std::make_unique<TMyHotKey>();
    entry->atom = FindFreeAtom();
    entry->key = h.key;
    entry->keymod = h.keymod;
    entry->pendingIndex = h.index;
    if (entry->atom > 0) reg_.RegisterHotkey(entry->atom, h.keymod < 0 ? 0 : h.keymod, h.key);
    data_.hotkeys.push_back(std::move(entry));
  }
}

void THotkeyManager::BindPending(const TKeywordList& keywords) {
  bool missed = false;
  for (auto it = data_.hotkeys.begin(); it != data_.hotkeys.end();) {
    TMyHotKey& h = **it;
    if (h.pendingIndex < 0) {
      ++it;
      continue;
    }
    // A place beyond the list's end, such as 7 in a list of 5, counts as a miss.
    TExeWord* word = h.pendingIndex < keywords.Count() ? keywords[h.pendingIndex] : nullptr;
    h.pendingIndex = -1;
    // Key and modifiers must match because the system already holds this registration; the Exist
    // test keeps a keyword from getting two entries.
    if (word && !word->disabled && word->key == h.key && word->keymod == h.keymod && Exist(word) < 0) {
      h.exeword = word;
      ++it;
      continue;
    }
    // Not the keyword the reading promised: its registration goes, and the
    // list's own hotkeys are registered below.
    missed = true;
    if (h.atom > 0) reg_.UnregisterHotkey(h.atom);
    it = data_.hotkeys.erase(it);
  }
  if (!missed) return;
  // Runs after the loop so that the ids and keys of dropped entries are free again. Keywords
  // already bound are skipped, as AddExeword would withdraw and repeat their registration.
  for (const auto& w : keywords)
    if (Exist(w.get()) < 0) AddExeword(w.get());
}

void THotkeyManager::CleanUp() {
  for (const auto& h : data_.hotkeys)
    if (h->atom > 0) reg_.UnregisterHotkey(h->atom);
  data_.hotkeys.clear();
}

// --- The hotkey message -------------------------------------------------------------

namespace {

// Tokens that send or read keys: the keyword waits until the hotkey is let go.
constexpr const char16_t* kKeySendingTokens[] = {
    u"$KEYS$",  u"$SENDKEYS$", u"$VOLUMEDOWN$",    u"$VOLUMEUP$", u"$MUTE$",     u"$PAUSE$",
    u"$NEXT$",  u"$PREV$",     u"$PLAY$",          u"$STOP$",     u"$MEDIA$",    u"$SEARCH$",
    u"$TEXTCLEANPASTE", u"$SENDTEXT", u"$PASTE", u"$CUT$", u"$COPY$", u"$TEXTREGEXPASTE",
    u"$PS",     u"$PP"};

// Tokens listed without a closing dollar match whatever follows them, so "$SENDTEXT" is also found
// at the start of a longer token.
bool HasKeySendingToken(StringView text) {
  return std::any_of(std::begin(kKeySendingTokens), std::end(kKeySendingTokens),
                     [&](const char16_t* t) { return ContainsText(text, t); });
}

}  // namespace

// Only reads the keyword; HandleHotkeyMessage carries the plan out. Parameters count for the key
// wait alone, while the info and list tests look at the command.
TKeywordHotkeyPlan PlanKeywordHotkey(const TExeWord& word) {
  TKeywordHotkeyPlan plan;
  const bool info = HasInfoVariable(word.command);
  const bool list = HasListVariable(word.command);
  plan.forceSilent = ContainsText(word.command, u"$HOLDTEXT$");
  plan.keyUpPending = info || list;
  plan.waitKeysReleased = ContainsText(word.command, u"$c") || ContainsText(word.parameters, u"$c") || info ||
                          HasKeySendingToken(word.command) || HasKeySendingToken(word.parameters);
  plan.showInLauncher = info || list;
  plan.listKeyword = list;
  return plan;
}

void HandleHotkeyMessage(int id, const TSettings& settings, HotkeyUiPort& ui,
                         const std::function<TExeWord*(int)>& keyword) {
  if (id == kMainHotkeyId) {
    // A message 230 ms after the last show or hide is still dropped, one at 231 ms acts; otherwise
    // a held key would make the launcher flicker.
    if (ui.MsSinceShowHide() <= kHotkeyRepeatMs) return;
    if (ui.CheckAutoHideLogic()) return;
    if (settings.popatcursor) ui.SetPopUpPosition();
    ui.ManageShowHide(true, false, kShowLockMs);
    return;
  }
  // Comes before any showing, which could put the launcher itself in front.
  ui.RememberForegroundWindow();
  TExeWord* word = keyword ? keyword(id) : nullptr;
  if (!word) return;
  const TKeywordHotkeyPlan plan = PlanKeywordHotkey(*word);
  // Set before the wait, during which the awaited key release may already arrive.
  if (plan.keyUpPending) ui.SetHotkeyKeyUpPending();
  if (plan.waitKeysReleased) ui.WaitKeysReleased(word->key, word->keymod);
  if (plan.showInLauncher) {
    const String name = word->DefaultKeyword();
    ui.SetNewWord(name, true);
    if (plan.listKeyword) ui.DismissListElements();
    ui.ManageShowHide(true, false, kShowLockMs);
    // Showing may have put the idle information or an empty line in its place.
    if (settings.infoonfocus || settings.infoenabled || settings.clearlast) ui.SetNewWord(name, true);
  }
  DoExecuteArgs args;
  args.forcedexeword = word;
  args.forcasync = true;
  args.forceSilent = plan.forceSilent;
  ui.RunHotkeyKeyword(args);
}

// With "hide" off, a visible launcher behind another window is not hidden, so the caller goes on
// to show it. A settings dialog that is open but not in front also prevents hiding.
bool AutoHideOnHotkey(const TSettings& settings, const TAutoHideState& state) {
  if (!settings.hotkeyhide || !state.mainVisible) return false;
  if (!settings.hide && !state.mainIsForeground) return false;
  if (state.settingsDialogVisible && !state.settingsDialogIsForeground) return false;
  return true;
}

// --- Start-up commands -------------------------------------------------------------------

void FireStartUpKeys(InstanceRequestPort& port, const TSettings& settings,
                     const std::function<void(const DoExecuteArgs&)>& run) {
  // Goes through the port, not through run, and does nothing when no switch matches.
  ExecuteCommandFromExternal(port, /*startup=*/true, /*doExe=*/true, /*selectAll=*/false);
  for (const String& entry : StartupEntries(settings.startup)) {
    DoExecuteArgs args;
    args.mycmdline = entry;
    args.forcenohist = true;
    args.forcasync = true;
    args.forcenosound = true;
    run(args);
  }
}

// --- The launcher at the mouse -------------------------------------------------------------

TPointI PopUpPosition(TPointI cursor, int width, int height, const TRectI& workArea) {
  // With the cursor at x 1900, a width of 400 and a work area from 0 to 1920, x starts at 1908 and
  // is pulled back to 1520.
  TPointI p{cursor.x + 8, cursor.y + 8};
  if (p.x + width > workArea.right) p.x = workArea.right - width;
  if (p.y + height > workArea.bottom) p.y = workArea.bottom - height;
  // Left and top are checked last so that they win: a width of 2000 in that area gives -80 above,
  // then 0 here.
  if (p.x < workArea.left) p.x = workArea.left;
  if (p.y < workArea.top) p.y = workArea.top;
  return p;
}

}  // namespace qx
