// Index stores for tests, made the way the cache load makes them.
#pragma once

#include <memory>
#include <vector>

#include "store/IndexStore.h"

namespace qxtest {

// An index of the items in order; a null item is an entry without item.
inline std::unique_ptr<qx::TIndexStore> IndexStoreOf(const std::vector<std::unique_ptr<qx::TMyShellItem>>& items) {
  qx::TIndexStoreBuilder builder;
  for (const auto& item : items) builder.AddLoaded(item.get());
  return builder.Finish();
}

// One shell item with a name and a path.
inline std::unique_ptr<qx::TMyShellItem> ShellItemAt(qx::StringView name, qx::StringView path) {
  auto item = std::make_unique<qx::TMyShellItem>();
  item->name = qx::String(name);
  item->path = qx::String(path);
  return item;
}

}  // namespace qxtest
