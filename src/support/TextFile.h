// Reading and writing whole text files: UTF-8 and UTF-16 with byte-order mark,
// or the ANSI code page when a file has none. Paths are UTF-16 throughout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/Text.h"

namespace qx {

enum class TextEncoding { Utf8Bom, Utf8, Utf16LE, Utf16BE, Ansi };

// Decodes file bytes: a byte-order mark selects UTF-8 or UTF-16 (LE/BE);
// without one the bytes are read in the ANSI code page.
String DecodeText(std::string_view bytes, TextEncoding* found = nullptr);
std::string EncodeText(StringView text, TextEncoding enc);

// The ANSI code page conversion. The Windows layer installs the system's; the
// built-in one is Windows-1252.
using AnsiDecodeFn = String (*)(std::string_view bytes);
using AnsiEncodeFn = std::string (*)(StringView text);
void SetPlatformAnsiCodePage(AnsiDecodeFn decode, AnsiEncodeFn encode);
String AnsiToString(std::string_view bytes);
std::string StringToAnsi(StringView text);

// Our UTF-16 paths as library paths and back. Natively a backslash counts as
// a separator too, so that fixtures can spell paths one way.
std::filesystem::path ToFsPath(const String& path);
String FromFsPath(const std::filesystem::path& path);

// Whole-file access. Each returns false (or nullopt) on any failure.
std::optional<std::string> ReadFileBytes(const String& path);
bool WriteFileBytes(const String& path, std::string_view bytes);
// Writes beside the target and then replaces it, so that a failed write never
// leaves a truncated file behind. A target another program holds open for a
// moment is waited for (about a second) before the write counts as failed.
bool WriteFileAtomic(const String& path, std::string_view bytes);

std::optional<String> ReadTextFile(const String& path, TextEncoding* found = nullptr);
bool WriteTextFile(const String& path, StringView text, TextEncoding enc = TextEncoding::Utf8Bom);

bool FileExists(const String& path);
bool DirectoryExists(const String& path);
bool DeleteFileAt(const String& path);
bool RenameFile(const String& from, const String& to);  // replaces an existing target
bool CopyFileTo(const String& from, const String& to);  // replaces an existing target
bool ForceDirectories(const String& path);

}  // namespace qx
