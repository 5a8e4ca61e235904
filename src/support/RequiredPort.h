// A port a part cannot work without, checked where the part is built: a
// missing one is a wiring fault, reported at once rather than met later as a
// silent "nothing done".
#pragma once

#include <stdexcept>
#include <string>

namespace qx {

template <class Port>
Port& RequiredPort(Port* port, const char* name) {
  if (!port) throw std::invalid_argument(std::string("missing port: ") + name);
  return *port;
}

}  // namespace qx
