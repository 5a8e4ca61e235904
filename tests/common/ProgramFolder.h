// Where the build leaves the programs and what ships beside them (skins,
// pictures, the default keywords), for tests that read the shipped files.
#pragma once

#include "support/Text.h"
#include "support/tools.h"

namespace qxtest {

inline qx::String ProgramFolder() {
#ifdef _WIN32
  return u"Z:" + qx::ReplaceAll(qx::FromUtf8(QX_PROGRAM_DIR), u"/", u"\\") + u"\\";
#else
  return qx::FromUtf8(QX_PROGRAM_DIR) + u"/";
#endif
}

}  // namespace qxtest
