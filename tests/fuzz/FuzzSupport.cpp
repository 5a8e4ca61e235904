/*
 * Gives fuzz targets their input as bytes or text, a scratch folder for files, and a way to stop
 * on a broken property. Scratch creates one folder per process on first use, FreshFolder and
 * PutFile fill it, and it is removed at normal exit. Fail prints both values and aborts, which the
 * fuzzer sees as a crash.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/TextFile.h"

namespace qxfuzz {

namespace fs = std::filesystem;

qx::String TextOf(const uint8_t* data, size_t size) { return qx::DecodeText(BytesOf(data, size)); }

// Only a view: it is valid as long as the fuzzer's buffer is.
std::string_view BytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

namespace {
fs::path& ScratchPath() {
  static fs::path path;
  return path;
}
// Runs at normal exit only; abort skips it, so the files remain after a failure.
void RemoveScratch() {
  std::error_code ec;
  if (!ScratchPath().empty()) fs::remove_all(ScratchPath(), ec);
}
}  // namespace

const qx::String& Scratch() {
  static const qx::String folder = [] {
    std::error_code ec;
    // Prefers the folder held in memory, which spares the disk when many small files are written.
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    ScratchPath() = base / ("qxfuzz-" + std::to_string(getpid()));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(ScratchPath(), ec);
    fs::create_directories(ScratchPath());
    // Registered after ScratchPath has built its static path, so that path is destroyed only after
    // the handler has run.
    std::atexit(RemoveScratch);
    return qx::FromFsPath(ScratchPath()) + u"/";
  }();
  return folder;
}

qx::String FreshFolder(const char* name) {
  // On first use the comma runs Scratch before the path is read, since Scratch is what sets it.
  const fs::path p = ScratchPath().empty() ? (Scratch(), ScratchPath() / name) : ScratchPath() / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p);
  return qx::FromFsPath(p) + u"/";
}

void PutFile(const qx::String& path, std::string_view bytes) {
  if (!qx::WriteFileBytes(path, bytes)) {
    std::fprintf(stderr, "cannot write the scratch file %s\n", qx::ToUtf8(path).c_str());
    std::abort();
  }
}

// The bytes are written as they are, NULs included.
void Fail(const char* what, const std::string& expected, const std::string& got) {
  std::fprintf(stderr, "\n*** property broken: %s\n--- expected (%zu bytes)\n", what, expected.size());
  std::fwrite(expected.data(), 1, expected.size(), stderr);
  std::fprintf(stderr, "\n--- got (%zu bytes)\n", got.size());
  std::fwrite(got.data(), 1, got.size(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

void Fail(const char* what, const qx::String& expected, const qx::String& got) {
  Fail(what, qx::ToUtf8(expected), qx::ToUtf8(got));
}

}  // namespace qxfuzz
