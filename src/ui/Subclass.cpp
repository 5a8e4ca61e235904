#include "ui/Subclass.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

struct Entry {
  SubclassHandler handler;
  UINT_PTR id;
  DWORD_PTR ref;
  bool removed;
};

// A window's handlers, the newest last. Entries keep their places while a
// message runs through the chain: a removed one is only marked, and dropped
// once no message is under way.
struct Chain {
  WNDPROC original = nullptr;
  std::vector<Entry> entries;
  int busy = 0;
  bool destroyed = false;  // its window had its last message
};

// The message under way on this thread: its window, its chain and the
// handler it reached.
struct Frame {
  HWND hwnd;
  Chain* chain;
  size_t at;
};

// Windows are subclassed on their own thread, so each thread keeps its own
// table. It is never destroyed: at the program's end windows still get their
// last messages while static objects are torn down, after the thread's own.
struct Table {
  std::unordered_map<HWND, std::unique_ptr<Chain>> chains;
  // A deque: a handler holds its frame while nested messages push theirs.
  std::deque<Frame> frames;
};
Table& ThisThread() {
  thread_local Table* table = new Table;
  return *table;
}

LRESULT CALLBACK Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Drops removed entries; a chain with none left gives the window back its
// own procedure, unless another subclass was put on top of it since.
void Tidy(HWND hwnd) {
  const auto it = ThisThread().chains.find(hwnd);
  if (it == ThisThread().chains.end() || it->second->busy > 0) return;
  Chain& chain = *it->second;
  std::erase_if(chain.entries, [](const Entry& e) { return e.removed; });
  // A window handle may be given again to a new window: the table forgets a destroyed one.
  if (chain.destroyed) {
    ThisThread().chains.erase(it);
    return;
  }
  if (!chain.entries.empty()) return;
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) != &Dispatch) return;
  ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain.original));
  ThisThread().chains.erase(it);
}

// Runs the next live handler below frame.at, or the window's own procedure.
LRESULT Next(Frame& frame, UINT msg, WPARAM wp, LPARAM lp) {
  Chain& chain = *frame.chain;
  size_t i = frame.at;
  while (i > 0 && chain.entries[i - 1].removed) --i;
  if (i == 0) return ::CallWindowProcW(chain.original, frame.hwnd, msg, wp, lp);
  const size_t from = frame.at;
  frame.at = i - 1;
  const Entry e = chain.entries[i - 1];
  const LRESULT r = e.handler(frame.hwnd, msg, wp, lp, e.id, e.ref);
  frame.at = from;
  return r;
}

LRESULT CALLBACK Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto it = ThisThread().chains.find(hwnd);
  if (it == ThisThread().chains.end()) return ::DefWindowProcW(hwnd, msg, wp, lp);
  Chain* chain = it->second.get();
  ++chain->busy;
  if (msg == WM_NCDESTROY) chain->destroyed = true;
  ThisThread().frames.push_back(Frame{hwnd, chain, chain->entries.size()});
  const LRESULT r = Next(ThisThread().frames.back(), msg, wp, lp);
  ThisThread().frames.pop_back();
  --chain->busy;
  if (chain->busy == 0) Tidy(hwnd);
  return r;
}

}  // namespace

bool SetSubclass(HWND hwnd, SubclassHandler handler, UINT_PTR id, DWORD_PTR ref) {
  if (!hwnd || !handler) return false;
  auto it = ThisThread().chains.find(hwnd);
  if (it == ThisThread().chains.end()) {
    auto chain = std::make_unique<Chain>();
    chain->original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Dispatch)));
    if (!chain->original) return false;
    it = ThisThread().chains.emplace(hwnd, std::move(chain)).first;
  }
  for (Entry& e : it->second->entries)
    if (!e.removed && e.handler == handler && e.id == id) {
      e.ref = ref;
      return true;
    }
  it->second->entries.push_back(Entry{handler, id, ref, false});
  return true;
}

bool RemoveSubclass(HWND hwnd, SubclassHandler handler, UINT_PTR id) {
  const auto it = ThisThread().chains.find(hwnd);
  if (it == ThisThread().chains.end()) return false;
  bool found = false;
  for (Entry& e : it->second->entries)
    if (!e.removed && e.handler == handler && e.id == id) {
      e.removed = true;
      found = true;
    }
  if (found) Tidy(hwnd);
  return found;
}

std::optional<DWORD_PTR> SubclassRef(HWND hwnd, SubclassHandler handler, UINT_PTR id) {
  const auto it = ThisThread().chains.find(hwnd);
  if (it == ThisThread().chains.end()) return std::nullopt;
  for (const Entry& e : it->second->entries)
    if (!e.removed && e.handler == handler && e.id == id) return e.ref;
  return std::nullopt;
}

LRESULT DefSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  std::deque<Frame>& frames = ThisThread().frames;
  if (!frames.empty() && frames.back().hwnd == hwnd) return Next(frames.back(), msg, wp, lp);
  // Outside a handler of this window: the whole chain.
  return ::SendMessageW(hwnd, msg, wp, lp);
}

}  // namespace qx
