// The keyboard as the wait for held keys reads it: the system's key state and
// a plain sleep of the calling thread.
#pragma once

#include "launcher/ItemActions.h"

namespace qx {

KeyStatePort& SystemKeyState();

}  // namespace qx
