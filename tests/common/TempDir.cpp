/*
 * Creates a separate folder for each test under the system's temporary directory, deletes it on
 * destruction, and spells folder and fixture paths as the program does.
 */
#include "common/TempDir.h"

#include <atomic>
#include <chrono>
#include <string>

namespace qxtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // The counter separates folders made within one clock tick.
  static std::atomic<int> n{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = fs::temp_directory_path() /
          ("qxtest-" + std::to_string(stamp) + "-" + std::to_string(n++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal, such as a file still open, from throwing out
  // of the destructor.
  fs::remove_all(path_, ec);
}

qx::String TempDir::str() const {
#ifdef _WIN32
  const std::wstring w = path_.wstring();
  return qx::String(w.begin(), w.end()) + u"\\";
#else
  return qx::FromUtf8(path_.string()) + u"/";
#endif
}

qx::String TestData(const qx::String& name) {
#ifdef _WIN32
  // Under Wine the build tree is reached through the drive that maps "/".
  return u"Z:" + qx::FromUtf8(QX_TEST_DATA) + u"/" + name;
#else
  return qx::FromUtf8(QX_TEST_DATA) + u"/" + name;
#endif
}

}  // namespace qxtest
