// Window subclassing kept inside the program: the same calls as the common
// controls' subclass functions, but a message finds its chain of handlers in
// the program's own table instead of a window property. Under Wine every
// property read is a trip to the server, and the common controls read one on
// each message and again on each step down the chain.
#pragma once

#include <windows.h>

#include <optional>

namespace qx {

using SubclassHandler = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR id, DWORD_PTR ref);

// Adds a handler to the window (the newest runs first), or sets the reference
// of one already there with the same handler and id. Only on the window's
// own thread.
bool SetSubclass(HWND hwnd, SubclassHandler handler, UINT_PTR id, DWORD_PTR ref);
bool RemoveSubclass(HWND hwnd, SubclassHandler handler, UINT_PTR id);
// The reference a handler was added with, or nullopt where the window has no
// such handler (or belongs to another thread).
std::optional<DWORD_PTR> SubclassRef(HWND hwnd, SubclassHandler handler, UINT_PTR id);
// Within a handler: passes the message to the next one down the chain, and
// at its end to the window's own procedure.
LRESULT DefSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qx
