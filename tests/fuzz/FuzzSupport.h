// Shared helpers of the fuzz targets: turning input bytes into the program's
// text, a private scratch folder for readers that take a file, and a failed
// property that stops the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/Text.h"

namespace qxfuzz {

// The input as the program would read it from a file: a byte-order mark picks
// UTF-8 or UTF-16, otherwise the ANSI code page.
qx::String TextOf(const uint8_t* data, size_t size);
std::string_view BytesOf(const uint8_t* data, size_t size);

// This process's scratch folder (created on first use, removed at exit), with
// a trailing separator; under /dev/shm when there is one.
const qx::String& Scratch();
// A fresh empty sub-folder of the scratch folder, with a trailing separator.
qx::String FreshFolder(const char* name);

// Writes bytes to path (a program path) or stops the run.
void PutFile(const qx::String& path, std::string_view bytes);

// Reports a broken property with both sides and aborts, so that libFuzzer keeps
// the input.
[[noreturn]] void Fail(const char* what, const qx::String& expected, const qx::String& got);
[[noreturn]] void Fail(const char* what, const std::string& expected, const std::string& got);

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what, std::string("true"), std::string("false"));
}
template <class T>
void CheckEqual(const T& expected, const T& got, const char* what) {
  if (expected == got) return;
  if constexpr (std::is_arithmetic_v<T>)
    Fail(what, std::to_string(expected), std::to_string(got));
  else
    Fail(what, expected, got);
}

}  // namespace qxfuzz
