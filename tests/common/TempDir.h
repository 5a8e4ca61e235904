// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>

#include "support/Text.h"

namespace qxtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the program spells paths, with a trailing separator.
  qx::String str() const;
  qx::String file(const qx::String& name) const { return str() + name; }

 private:
  std::filesystem::path path_;
};

// The fixtures folder tests/data as a program path.
qx::String TestData(const qx::String& name);

}  // namespace qxtest
