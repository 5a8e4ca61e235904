// The matching rules of the running-process check: which program a keyword
// names and which entry of a process list is that program.
#pragma once

#include <cstddef>
#include <optional>

#include "support/Text.h"

namespace qx {

// What CheckProcessRunning looks for: the name with ".exe" appended when its
// last path component has no extension, and whether the whole image path is
// compared (the text holds "\" or "/") or only the file name.
struct TProcessQuery {
  String exe;
  bool fullPath = false;
};
TProcessQuery ProcessQueryFor(StringView exe);

// The file-name part of an image path (after the last "\" or "/").
StringView ImageFileName(StringView path);

// Index of the first image path that matches, ignoring the case of A to Z;
// nullopt when none does.
std::optional<size_t> FindProcessIndex(const StringList& imagePaths, StringView exe, bool fullPath);

// Whether a top-level window of the process is the one to bring to the front:
// a visible, unowned (or desktop-owned) window that is not a tool window, or a
// minimised window without owner.
struct TWindowTraits {
  bool visible = false;
  bool minimised = false;
  bool hasOwner = false;
  bool ownerIsDesktop = false;
  bool toolWindow = false;
};
bool IsActivationCandidate(const TWindowTraits& w);

}  // namespace qx
