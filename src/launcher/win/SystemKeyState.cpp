#include "launcher/win/SystemKeyState.h"

#include <windows.h>

namespace qx {

namespace {

class TSystemKeyState final : public KeyStatePort {
 public:
  // The keys as they are now, not as this thread's queue last saw them: the
  // thread waits without taking messages while the user lets go.
  bool KeyDown(int virtualKey) override { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
};

}  // namespace

KeyStatePort& SystemKeyState() {
  static TSystemKeyState keys;
  return keys;
}

}  // namespace qx
