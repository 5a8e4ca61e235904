/*
 * Reads a skin file's keys into the settings, the skin state and a layout. ReadSkinFile finds and
 * loads the file, then runs up to two passes over one TSkinReader: ReadNewSkinKeys for a skin just
 * chosen, then ReadAppliedKeys. The second pass builds on the first, since it branches on the skin
 * type and derives colours from the settings. A malformed colour marks the reader as stopped and
 * ends the reading, and picture names are resolved against the skin's own folder.
 */
#include "skin/Skin.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "support/MyIniFiles.h"
#include "support/tools.h"

namespace qx {

TSkinState SkinState;

// The list text colour is the one default that depends on the settings; the other values come from
// the member initialisers.
TSkinState DefaultSkinState(const TSettings& settings) {
  TSkinState s;
  s.listTextColor = static_cast<uint32_t>(settings.textcolor);
  return s;
}

int SkinTypeFromText(StringView text) {
  // The position in this table is the number stored as the skin type, so the order must not
  // change: "alpha" gives 3 and "scale" gives 4.
  static constexpr const char16_t* kNames[] = {u"mini", u"small", u"medium", u"alpha", u"scale"};
  for (int i = 0; i < 5; ++i)
    if (SameText(text, kNames[i])) return i;
  return -1;
}

namespace {


// Keeps the trailing separator, so a picture name can be appended directly: "C:\s\a.skn" gives
// "C:\s\". A path without a separator gives an empty folder.
String FolderOf(const String& path) {
  const size_t p = path.find_last_of(u"\\/");
  return p == String::npos ? String() : path.substr(0, p + 1);
}

String NameOf(const String& path) {
  const size_t p = path.find_last_of(u"\\/");
  return p == String::npos ? path : path.substr(p + 1);
}


// A skin's picture names are relative to the skin's own folder. A skin may
// come from a download, so a name must not reach outside that folder: no
// drive, no root or network path and no "..". Such names count as missing.
String ResolveSkinPicture(const String& skinFolder, StringView name, bool allowIco) {
  const String n = Trim(name);
  if (n.empty() || IsPathSep(n.front()) || n.find(u':') != String::npos) return {};
  // Both slash styles are folded into one before splitting, so "a/../b.png" is caught as well.
  // Parts are trimmed so that ".." padded with spaces is refused too.
  for (const String& part : Split(ReplaceAll(n, u"/", u"\\"), u"\\"))
    if (Trim(part) == u"..") return {};
  const bool accepted = EndsText(u".bmp", n) || EndsText(u".jpg", n) || EndsText(u".png", n) ||
                        (allowIco && EndsText(u".ico", n));
  if (!accepted) return {};
  const String path = skinFolder + n;
  return FileExists(path) ? path : String();
}

// Reads one skin file; every accessor reports a stop through ok.
class TSkinReader {
 public:
  // Keeps a reference to ini, which must outlive the reader.
  TSkinReader(const TMemIniFile& ini, String skinFolder)
      : ini_(ini), folder_(std::move(skinFolder)) {}

  bool Has(StringView key) const { return ini_.ValueExists(kSkinSection, key); }
  String Text(StringView key) const { return ini_.ReadString(kSkinSection, key, u""); }
  int32_t Int(StringView key, int32_t def) const { return ini_.ReadInteger(kSkinSection, key, def); }
  bool Bool(StringView key, bool def) const { return ini_.ReadBool(kSkinSection, key, def); }

  // An absent key leaves the target as it was, so earlier values survive; def comes into play only
  // for a key that is present.
  template <class T>
  void IntIfPresent(StringView key, int32_t def, T& target) const {
    if (Has(key)) target = Int(key, def);
  }
  void BoolIfPresent(StringView key, bool def, bool& target) const {
    if (Has(key)) target = Bool(key, def);
  }
  void TextIfPresent(StringView key, String& target) const {
    if (Has(key)) target = Text(key);
  }
  // A present colour must be "#RRGGBB"; anything else stops the reading.
  template <class T>
  bool ColorIfPresent(StringView key, T& target) {
    // An absent colour is a success and keeps the old value; false means a malformed one.
    if (!Has(key)) return true;
    const auto c = TryHtmlToColor(Trim(Text(key)));
    if (!c) return Stop();
    target = static_cast<T>(*c);
    return true;
  }
  // "failcolor" is a colour number, never a "#" text: unlike the plain
  // integers, a text that is no number stops the reading.
  bool StrictIntIfPresent(StringView key, int32_t& target) {
    if (!Has(key)) return true;
    String s = Trim(Text(key));
    // Rewrites a C-style hex prefix to the "$" form before parsing: "0x1F" becomes "$1F". A bare
    // "0x" has no digits and is left alone.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u"$" + s.substr(2);
    const auto v = TryStrToInt(s);
    if (!v) return Stop();
    target = *v;
    return true;
  }
  String Picture(StringView key, bool allowIco = false) const {
    return Has(key) ? ResolveSkinPicture(folder_, Text(key), allowIco) : String();
  }
  // Returns false so that a reader method can stop and report it in one statement. The mark is not
  // cleared again, so one reader serves one reading.
  bool Stop() {
    stopped_ = true;
    return false;
  }
  bool Stopped() const { return stopped_; }

 private:
  const TMemIniFile& ini_;
  String folder_;
  bool stopped_ = false;
};

struct TReadOutcome {
  bool picture = false;  // a launcher picture was loaded
  bool go = true;        // reading may continue
};

// Keys of a newly chosen skin. Returns false when reading must end.
bool ReadNewSkinKeys(TSkinReader& r, TSkinLayout& layout, TSkinReadContext& ctx, const String& fileName,
                     bool& refused) {
  TSettings& s = ctx.settings;
  TSkinState& st = ctx.state;
  // Must run before "skintype" is read: the type tested here is still that of the previous skin.
  if (s.skintype == 2 || s.skintype == 3) s.customwidth = -1;
  if (r.Has(u"skintype")) {
    const int t = SkinTypeFromText(Trim(r.Text(u"skintype")));
    // An unknown type name keeps the type already set.
    if (t >= 0) s.skintype = t;
  }
  if (!r.ColorIfPresent(u"windowcolor", s.windowcolor)) return false;
  // The input window follows the window colour unless its own key, read next, overrides it; this
  // order makes the fallback work.
  s.inputwindowcolor = s.windowcolor;
  if (!r.ColorIfPresent(u"inputwindowcolor", s.inputwindowcolor)) return false;
  if (!r.ColorIfPresent(u"textcolor", s.textcolor)) return false;
  if (!r.ColorIfPresent(u"textbackcolor", s.textbackcolor)) return false;
  if (!r.ColorIfPresent(u"buttonfillcolor", s.fillcolor)) return false;
  if (!r.ColorIfPresent(u"buttonarrowcolor", s.arrowcolor)) return false;
  if (!r.ColorIfPresent(u"buttonoutlinecolor", s.outlinecolor)) return false;
  if (r.Has(u"listtitlecolor")) {
    if (!r.ColorIfPresent(u"listtitlecolor", s.listtitlecolor)) return false;
  } else {
    // Derived from the text background, so "textbackcolor" has to be read first.
    s.listtitlecolor = static_cast<int32_t>(ContrastShade(static_cast<uint32_t>(s.textbackcolor), 138));
  }
  if (!r.ColorIfPresent(u"titletextcolor", s.titlecolor)) return false;

  // Types 0 to 2 are refused here after the message. Type 3 gets the message but goes on, and
  // ReadSkinPictureKeys later turns it into 4, because the scaled build takes no skin picture.
  // With the settings dialog closed, nothing is refused.
  if (ctx.scaledBuild && ctx.settingsDialogOpen && s.skintype < 4) {
    s.showwordicon = true;
    s.showcombo = false;
    ctx.host.ShowMessage(kHighDpiSkinMessage);
    if (s.skintype < 3) {
      refused = true;
      return false;
    }
  }

  r.BoolIfPresent(u"showicon", false, s.showwordicon);
  if (r.Has(u"showtitle")) {
    st.titleShown = r.Bool(u"showtitle", false);
    s.autoshowhint = st.titleShown;
  }
  // Depends on "showicon" having been read just above.
  if (s.showwordicon) r.IntIfPresent(u"iconpixelsoffset", 0, layout.iconOffset);
  r.BoolIfPresent(u"showcombo", true, s.showcombo);
  r.TextIfPresent(u"fontname", s.fontname);
  r.IntIfPresent(u"fontsize", 8, s.fontsize);
  r.BoolIfPresent(u"fontbold", false, s.fontbold);
  r.IntIfPresent(u"transactive", 255, s.transactive);
  r.IntIfPresent(u"transinactive", 255, s.transinactive);
  r.IntIfPresent(u"listitems", 20, s.maxvisible);
  r.TextIfPresent(u"listfontname", st.listFontName);
  r.IntIfPresent(u"listfontsize", 8, s.listfontsize);
  if (r.Has(u"listrowheight")) {
    s.listrowheight = r.Int(u"listrowheight", 17);
    // A skin that gives a row height also resets the row mode to 0.
    s.listrowmode = 0;
  }
  if (!r.StrictIntIfPresent(u"failcolor", s.failcolor)) return false;
  if (r.Has(u"message")) ctx.host.ShowSkinNote(r.Text(u"message"));
  // Stores the name as it was passed in, not the located path, so placeholders such as "$H$" stay
  // in the settings. It comes last, so a reading stopped by a bad value keeps the former name.
  s.skinname = fileName;
  return true;
}

// The launcher picture of the skin picture key and the edit keys that go with it.
TReadOutcome ReadSkinPictureKeys(TSkinReader& r, TSkinLayout& layout, TSkinReadContext& ctx) {
  TSettings& s = ctx.settings;
  TReadOutcome out;
  // Only types 2 and 3 use this picture. When it is missing, refused or cannot be loaded, type 3
  // falls back to 4 while type 2 stays, and the edit keys are not read.
  const bool typeFits = s.skintype == 2 || s.skintype == 3;
  const String file = (typeFits && !ctx.scaledBuild) ? r.Picture(u"skinpicture") : String();
  if (file.empty()) {
    if (s.skintype == 3) s.skintype = 4;
    return out;
  }
  const bool premultiplied = s.skintype == 3 && EndsText(u".png", file);
  if (!ctx.host.LoadLauncherPicture(file, premultiplied)) {
    if (s.skintype == 3) s.skintype = 4;
    return out;
  }
  out.picture = true;
  r.IntIfPresent(u"editwidth", 256, s.width);
  if (s.showwordicon)
    r.IntIfPresent(u"iconpixelsoffset", 0, layout.iconOffset);
  else
    s.width = r.Int(u"editwidthnoicon", 256);
  r.IntIfPresent(u"editleft", -1, layout.editLeft);
  r.IntIfPresent(u"edittop", -1, layout.editTop);
  r.IntIfPresent(u"editheight", -1, layout.editHeight);
  r.IntIfPresent(u"paddingright", 0, layout.paddingRight);
  r.IntIfPresent(u"paddingtop", 0, layout.paddingTop);
  r.IntIfPresent(u"paddingbottom", 0, layout.paddingBottom);
  return out;
}

// Keys read on every application. Returns whether a launcher picture was loaded.
bool ReadAppliedKeys(TSkinReader& r, TSkinLayout& layout, TSkinReadContext& ctx) {
  TSettings& s = ctx.settings;
  TSkinState& st = ctx.state;
  bool picture = false;

  // Runs before ReadSkinPictureKeys can change type 3 to 4. A skin that falls back there gets the
  // border keys further down, but not these tile keys, in the same call.
  if (s.skintype == 4) {
    if (r.Has(u"listtilepictureposition")) st.listTilePosition = LowerAZ(Trim(r.Text(u"listtilepictureposition")));
    const String tile = r.Picture(u"listtilepicture");
    if (!tile.empty()) {
      st.listTilePicture = tile;
      // These two positions spread one picture over launcher and list together, so the list's tile
      // is also loaded as the launcher picture.
      const bool big = st.listTilePosition == u"centermerge" || st.listTilePosition == u"cover";
      if (big && s.autodropdown == s.listbehaveslikedropdown) {
        // The list is not always shown below the launcher: no shared picture.
        st.listTilePosition = st.listTilePosition == u"cover" ? u"coverlist" : u"center";
        picture = false;
      } else if (big) {
        // While resizing, the picture counts as loaded without being loaded again.
        picture = ctx.resizing || ctx.host.LoadLauncherPicture(tile, false);
      } else {
        picture = false;
      }
    }
    // Tests the position after the rewrite above: a "cover" that became "coverlist" can still get
    // a separate launcher tile here, while a remaining "cover" cannot.
    if (st.listTilePosition != u"centermerge" && st.listTilePosition != u"cover") {
      const String skinTile = r.Picture(u"skintilepicture");
      if (!skinTile.empty() && ctx.host.LoadLauncherPicture(skinTile, false)) picture = true;
    }
    r.TextIfPresent(u"skintilepictureposition", st.launcherTilePosition);
  }

  const TReadOutcome sp = ReadSkinPictureKeys(r, layout, ctx);
  if (sp.picture) picture = true;

  if (r.Has(u"titlealign")) st.titleAlign = LowerAZ(Trim(r.Text(u"titlealign")));
  r.BoolIfPresent(u"transparentcontrols", false, st.transparentControls);
  r.IntIfPresent(u"listwidth", 0, st.listWidth);
  r.IntIfPresent(u"listleft", 0, st.listLeft);
  r.IntIfPresent(u"listtop", 0, st.listTop);
  r.IntIfPresent(u"iconleft", 0, layout.iconLeft);
  r.IntIfPresent(u"icontop", 0, layout.iconTop);
  r.BoolIfPresent(u"iconsmall", false, st.iconSmall);
  r.IntIfPresent(u"titleleft", 0, st.titleLeft);
  r.IntIfPresent(u"titletop", 0, st.titleTop);
  r.IntIfPresent(u"titlewidth", 100, st.titleWidth);
  // Read after "showtitle", so for a new skin that has both keys this one wins.
  if (r.Has(u"titleenabled")) {
    st.titleShown = r.Bool(u"titleenabled", true);
    s.autoshowhint = st.titleShown;
  }
  // Assigned even when the key is absent, so a missing size goes back to 8 rather than keeping the
  // earlier one.
  st.titleFontSize = r.Int(u"titlefontsize", 8);
  r.TextIfPresent(u"titlefontname", st.titleFontName);
  // The space separates prefix and title: "Run:" is stored as "Run: ".
  if (r.Has(u"titleprefix")) st.titlePrefix = r.Text(u"titleprefix") + u" ";
  if (!r.ColorIfPresent(u"listfocustextcolor", st.listFocusTextColor)) return picture;
  if (!r.ColorIfPresent(u"listfocusbgcolor", st.listFocusBgColor)) return picture;
  // Starts again from the text colour, so the list follows it unless the skin has its own list
  // colour.
  st.listTextColor = static_cast<uint32_t>(s.textcolor);
  if (!r.ColorIfPresent(u"listtextcolor", st.listTextColor)) return picture;
  st.listIconPaddingLeft = r.Int(u"listlargeiconpaddingleft", 0);
  st.listIconPaddingRight = r.Int(u"listlargeiconpaddingright", 0);
  if (s.skintype <= 3 && !ctx.scaledBuild) {
    const String lp = r.Picture(u"listpicture");
    if (!lp.empty()) st.listPicture = lp;
  }
  // The one picture key that also accepts ".ico"; a missing or refused file clears the icon.
  st.defaultIcon = r.Picture(u"icondefault", true);
  if (s.skintype == 4) {
    r.IntIfPresent(u"bordersizewindow", 2, st.borderSizeWindow);
    r.IntIfPresent(u"bordersizelist", 2, st.borderSizeList);
    r.BoolIfPresent(u"bordertweaks", true, st.borderTweaks);
    r.IntIfPresent(u"minimumwidth", 477, st.minimumWidth);
  }
  if (r.Has(u"listfillmode")) st.listFillMode = LowerCase(r.Text(u"listfillmode"));

  // The marker value asks for the skin's own title colours. The result overwrites the marker, so
  // later readings skip this step until it is set again.
  if (s.listtitlecolor == kAutoListTitleColor) {
    if (!r.ColorIfPresent(u"titletextcolor", s.titlecolor)) return picture;
    if (r.Has(u"listtitlecolor")) {
      if (!r.ColorIfPresent(u"listtitlecolor", s.listtitlecolor)) return picture;
    } else {
      s.listtitlecolor = static_cast<int32_t>(ContrastShade(static_cast<uint32_t>(s.textbackcolor), 138));
    }
  }
  return picture;
}

}  // namespace

String LocateSkinFile(const String& fileName, const String& exeFolder) {
  const String f = ExpandSkinPath(fileName, exeFolder);
  if (!f.empty() && FileExists(f)) return f;
  // Falls back on the bare file name: a missing "D:\old\dark.skn" is looked for as
  // "skins\dark.skn" below exeFolder, which must end with a separator.
  const String name = NameOf(f);
  if (name.empty()) return {};
  const String inSkins = exeFolder + u"skins\\" + name;
  return FileExists(inSkins) ? inSkins : String();
}

bool ReadSkinFile(const String& fileName, bool newSkin, TSkinLayout& layout, TSkinReadContext& ctx) {
  const String file = LocateSkinFile(fileName, ctx.exeFolder);
  if (file.empty()) {
    // A missing file switches to type 4, whereas a file that fails to load leaves the settings
    // untouched.
    ctx.settings.skintype = 4;
    return false;
  }
  const auto ini = TMemIniFile::Create(file);
  if (!ini->LoadOk()) return false;
  TSkinReader r(*ini, FolderOf(file));

  if (newSkin) {
    // A refused skin must leave no trace, so keep what it could change.
    const TSettings savedSettings = ctx.settings;
    const TSkinState savedState = ctx.state;
    const TSkinLayout savedLayout = layout;
    bool refused = false;
    if (!ReadNewSkinKeys(r, layout, ctx, fileName, refused)) {
      // Only a refusal is rolled back. After a malformed value the keys read so far stay in force.
      if (refused) {
        ctx.settings = savedSettings;
        ctx.state = savedState;
        layout = savedLayout;
      }
      return false;
    }
  }
  // ReadAppliedKeys has to be the left operand, since it may set the stop mark that Stopped then
  // reports. A stopped reading gives false even when a picture was loaded.
  return ReadAppliedKeys(r, layout, ctx) && !r.Stopped();
}

// Skin sizes are written for 96 DPI: a border of 2 becomes 3 at 144 DPI in a scaled program and
// stays 2 in an unscaled one.
int WindowBorderSize(const TSkinState& state, const TDpi& dpi) { return dpi.Scale(state.borderSizeWindow); }
int ListBorderSize(const TSkinState& state, const TDpi& dpi) { return dpi.Scale(state.borderSizeList); }

bool IsOneWindowSkin(const TSettings& settings) { return settings.onewindow && settings.skintype == 4; }

uint32_t GetInputWindowColor(const TSettings& settings) { return static_cast<uint32_t>(settings.inputwindowcolor); }

}  // namespace qx
