#pragma once
// Threads that run apart from whatever started them (a worker, a launch, a
// download), counted while they run, so that the program's end can tell
// whether one of them may still reach the objects the end destroys.
#include <functional>

namespace qx {

// Runs body on a thread of its own that no one joins. False when no thread
// could be started (body then does not run).
[[nodiscard]] bool StartDetachedThread(std::function<void()> body);

// Waits up to limitMs for every detached thread to end; true when none runs.
bool WaitForDetachedThreads(unsigned limitMs);

}  // namespace qx
