// The parts of a keystroke's handling time, for the timing log the launcher
// writes when QX_KEY_TIMING names a file: each part adds the time of its
// scopes until the key's line is written. A part may hold another: the
// display holds the list's paint when the paint runs within it, and the paint
// holds the rows' icon look-ups.
#pragma once

#include <windows.h>

namespace qx::keytiming {

// The last four hold the others: the line's handling of the key's down,
// character and up messages, and the paint of the list at the key's end.
enum Part {
  kComplete,
  kListContent,
  kDisplay,
  kListPaint,
  kRowIcons,
  kWordIcon,
  kKeyDown,
  kKeyChar,
  kKeyUp,
  kEndPaint,
  kPartCount
};

// The part names, in the order the log's columns follow the total.
inline constexpr const char* kPartNames[kPartCount] = {"complete", "content", "display", "paint", "icons",
                                                       "wordicon", "keydown", "char", "keyup", "endpaint"};

struct State {
  bool on = false;
  double ms[kPartCount] = {};
};

inline State& Current() {
  static State state;
  return state;
}

inline double NowMs() {
  LARGE_INTEGER now, freq;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&freq);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

// Adds the time from its making to its end to one part, when the log is on.
class Scope {
 public:
  explicit Scope(Part part) : part_(part), start_(Current().on ? NowMs() : 0) {}
  ~Scope() {
    if (Current().on) Current().ms[part_] += NowMs() - start_;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Part part_;
  double start_;
};

}  // namespace qx::keytiming
