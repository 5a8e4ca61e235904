// Skin packages (ZIP archives, often downloaded): any archive unpacks or is
// refused, and nothing is written outside the folder it unpacks into.
#include <filesystem>

#include "FuzzSupport.h"
#include "skin/SkinPackage.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String root = FreshFolder("package");
  // The archive lies beside skins/, so an entry named ../x would land in the root, where the walk
  // below finds it.
  const String zip = root + u"package.zip", into = root + u"skins/";
  PutFile(zip, BytesOf(data, size));
  const TSkinZipResult r = ExtractSkinZip(zip, into);

  const fs::path base = ToFsPath(root);
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    const fs::path rel = entry.path().lexically_relative(base);
    if (rel == "package.zip" || rel == "skins") continue;
    // Just the first part is compared: skins/sub/a.png passes, skins2/a.png fails.
    if (rel.empty() || *rel.begin() != "skins") Fail("nothing is unpacked outside its folder", "skins/...", rel.string());
    // Asks about the entry itself, not what a link points to; the walk does not follow directory
    // links.
    Check(!entry.is_symlink(), "unpacking makes no links");
  }
  if (!r.skinFile.empty()) {
    Check(StartsWith(r.skinFile, into), "the skin file is in the unpack folder");
    Check(FileExists(r.skinFile), "the skin file was unpacked");
  }
  // Both may be empty; an error together with a skin file is what fails.
  Check(r.error.empty() || r.skinFile.empty(), "a failure names no skin file");
  return 0;
}
