/*
 * Turns a requested program name into a query, finds the first image path in a list that matches
 * it, and decides which windows qualify for activation.
 */
#include "support/ProcessMatch.h"

namespace qx {

namespace {
constexpr bool IsPathDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

// A-Z only: a program name must match the same way whatever the user's locale.
bool SameAZ(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
  return true;
}
}  // namespace

StringView ImageFileName(StringView path) {
  size_t i = path.size();
  while (i > 0 && !IsPathDelimiter(path[i - 1])) --i;
  return path.substr(i);
}

TProcessQuery ProcessQueryFor(StringView exe) {
  TProcessQuery q;
  q.exe = String(exe);
  // Only the last path component is searched, so a folder's dot doesn't count: "C:\a.b\tool"
  // becomes "C:\a.b\tool.exe".
  if (ImageFileName(exe).find(u'.') == StringView::npos) q.exe += u".exe";
  q.fullPath = exe.find_first_of(u"\\/") != StringView::npos;
  return q;
}

std::optional<size_t> FindProcessIndex(const StringList& imagePaths, StringView exe, bool fullPath) {
  for (size_t i = 0; i < imagePaths.size(); ++i) {
    // Without fullPath, exe must be a bare file name: one holding a delimiter matches no
    // candidate.
    const StringView candidate = fullPath ? StringView(imagePaths[i]) : ImageFileName(imagePaths[i]);
    if (SameAZ(candidate, exe)) return i;
  }
  return std::nullopt;
}

bool IsActivationCandidate(const TWindowTraits& w) {
  if (w.visible && (!w.hasOwner || w.ownerIsDesktop) && !w.toolWindow) return true;
  // Minimised windows qualify even when hidden or tool windows, but here even the desktop as owner
  // rules them out.
  return w.minimised && !w.hasOwner;
}

}  // namespace qx
