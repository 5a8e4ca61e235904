#include "settings/SetupFrame.h"

#include <algorithm>

namespace qx {

void TSetupGeometryMemory::Remember(const TSetupClosingState& state) {
  maximized_ = state.maximized;
  bounds_ = state.bounds;
  page_ = state.settingsPage;
}

TSetupRestore TSetupGeometryMemory::Restore() const {
  TSetupRestore r;
  // The page doubles as the "closed once" mark: a dialog closed while no
  // inner page was active leaves nothing to restore.
  if (page_ == -1) return r;
  r.remembered = true;
  r.maximized = maximized_;
  if (!maximized_) r.bounds = bounds_;
  r.settingsPage = page_;
  return r;
}

TSetupBounds FitToWorkArea(const TSetupBounds& dialog, const TSetupBounds& work) {
  TSetupBounds r = dialog;
  r.width = std::min(dialog.width, work.width);
  r.height = std::min(dialog.height, work.height);
  r.left = std::clamp(dialog.left, work.left, work.left + work.width - r.width);
  r.top = std::clamp(dialog.top, work.top, work.top + work.height - r.height);
  return r;
}

TSetupGeometryMemory& SetupGeometryMemory() {
  static TSetupGeometryMemory memory;
  return memory;
}

bool SetupKeyCloses(char16_t key, TSetupFocus focus) {
  return key == u'\x1B' && focus == TSetupFocus::Elsewhere;
}

std::optional<String> SettingsPageBanner(int page) {
  if (page < 0 || page >= int(kSetupSettingsPages.size())) return std::nullopt;
  const TSetupPage& p = kSetupSettingsPages[size_t(page)];
  if (String(p.name) == u"TabSheet11") return std::nullopt;  // "Misc." shows no banner
  return String(p.caption);
}

}  // namespace qx
