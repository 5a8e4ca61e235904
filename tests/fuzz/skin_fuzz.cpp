// Skin files: any skin reads or is refused, and every picture it names is a
// file inside the skin's own folder, however the name is written. The folder
// above the skin holds pictures too, so a name that escaped would be found.
#include <filesystem>

#include "FuzzSupport.h"
#include "skin/Skin.h"
#include "store/Setup.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

namespace fs = std::filesystem;

// Answers true to every picture load without opening the file, so reading goes on as after a good
// load and the names stay in loaded for the checks.
struct Host : ISkinHost {
  StringList loaded;
  bool LoadLauncherPicture(const String& file, bool) override {
    loaded.push_back(file);
    return true;
  }
  void ShowSkinNote(const String&) override {}
  void ShowMessage(const String&) override {}
};

// The bait sits one level above skins/: a name such as ../outside.png would resolve to a real
// picture there.
struct Layout {
  String root, skins;
  Layout() {
    root = FreshFolder("skin-root");
    skins = root + u"skins/";
    for (const char16_t* name : {u"outside.png", u"outside.bmp", u"skins/a.png", u"skins/b.bmp", u"skins/c.jpg",
                                 u"skins/d.ico", u"skins/sub/e.png", u"skins/sub/f.bmp"}) {
      ForceDirectories(ExtractFolder(root + name));
      PutFile(root + name, "picture");
    }
  }
  // Keeps the last separator; a name without one gives npos + 1 = 0 and so an empty folder.
  static String ExtractFolder(const String& p) { return p.substr(0, p.find_last_of(u"/\\") + 1); }
};

void Inside(const String& folder, const String& path, const char* what) {
  // No picture was named, so there is nothing to place.
  if (path.empty()) return;
  const fs::path f = fs::weakly_canonical(ToFsPath(folder)), p = fs::weakly_canonical(ToFsPath(path));
  // Both paths are resolved first, so skins/sub/../../outside.png becomes ../outside.png and fails
  // on its first part. An empty result, as for paths with different roots, fails too.
  const auto rel = p.lexically_relative(f);
  if (rel.empty() || *rel.begin() == "..") Fail(what, folder, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once per process; later runs rewrite just fuzz.skn.
  static const Layout layout;
  const String skin = layout.skins + u"fuzz.skn";
  PutFile(skin, BytesOf(data, size));

  for (int type : {2, 3, 4}) {
    for (bool newSkin : {true, false}) {
      // Made anew for each of the six passes, so a path left by one cannot be blamed on the next.
      TSettings settings;
      settings.skintype = type;
      TSkinState state = DefaultSkinState(settings);
      TSkinLayout skinLayout;
      Host host;
      TSkinReadContext ctx{settings, state, host, layout.root, false, false, false};
      ReadSkinFile(skin, newSkin, skinLayout, ctx);
      for (const String& p : host.loaded) Inside(layout.skins, p, "a loaded picture lies in the skin's folder");
      Inside(layout.skins, state.listTilePicture, "the list tile lies in the skin's folder");
      Inside(layout.skins, state.listPicture, "the list picture lies in the skin's folder");
      Inside(layout.skins, state.defaultIcon, "the default icon lies in the skin's folder");
    }
  }
  return 0;
}
