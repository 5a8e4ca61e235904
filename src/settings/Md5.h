// The MD5 digest as lower-case hexadecimal text. The notes window uses it to
// tell whether its text changed since the last write; it is not a security hash.
#pragma once

#include <string_view>

#include "support/Text.h"

namespace qx {

String Md5Hex(std::string_view bytes);

}  // namespace qx
