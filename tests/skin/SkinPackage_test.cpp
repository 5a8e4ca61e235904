/*
 * Follows a skin from the user's request to a .skn file on disk. ResolveSkinRequest turns a name
 * or web address into a path, downloading through ISkinDownloader when needed; PrepareSkinFile
 * takes such a path, and ExtractSkinZip unpacks an archive into a target folder. Failure travels
 * as an empty path, or as a result whose error holds the user's text and whose skinFile is empty.
 * The tests write only below a fresh TempDir, so leftovers matter only where a test plants them.
 */
#include "skin/SkinPackage.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {
namespace {

// Stands in for the web. The address is recorded before the outcome is decided, so urls counts
// failed attempts too. With succeed false nothing is written, and a file already at the target
// stays untouched by the fake.
struct FakeDownloader : ISkinDownloader {
  StringList urls;
  std::string body = "[skinvalues]\r\n";
  bool succeed = true;
  bool Download(const String& url, const String& file) override {
    urls.push_back(url);
    return succeed && WriteFileBytes(file, body);
  }
};

// The query and fragment are cut off before the last path part is taken, so blue.zip?v=2#top gives
// blue.zip. An empty result means the address yields no usable file name: it ends in a slash,
// names the parent folder, or contains a colon.
TEST(SkinPackage, FileNameOfAnAddress) {
  struct Case { const char16_t* url; const char16_t* name; };
  const Case cases[] = {
      {u"https://example.org/skins/blue.zip?v=2#top", u"blue.zip"},
      {u"http://example.org/dark.skn", u"dark.skn"},
      {u"https://example.org/skins/", u""},
      {u"https://example.org/..?x", u""},
      {u"https://example.org/a:b.skn", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinFileNameFromUrl(c.url), c.name) << ToUtf8(c.url);
}

TEST(SkinPackage, RequestsNameFilesOrDownloads) {
  qxtest::TempDir dir;
  const String dl = dir.str() + u"dl/";
  FakeDownloader web;
  // A bare name gets the skin folder and the .skn ending. The next case keeps pack.ZIP as typed,
  // because the zip ending is recognised whatever its case, and a full path passes through
  // unchanged.
  EXPECT_EQ(ResolveSkinRequest(u"blue", u"D:\\skins\\", u"D:\\", dl, web), u"D:\\skins\\blue.skn");
  EXPECT_EQ(ResolveSkinRequest(u"pack.ZIP", u"D:\\skins\\", u"D:\\", dl, web), u"D:\\skins\\pack.ZIP");
  EXPECT_EQ(ResolveSkinRequest(u"C:\\my\\red.skn", u"D:\\skins\\", u"D:\\", dl, web), u"C:\\my\\red.skn");
  EXPECT_TRUE(web.urls.empty());

  // An older download of the same name is replaced; a failed one leaves nothing.
  ASSERT_TRUE(ForceDirectories(dl));
  // The old content differs from web.body, so the comparison after the download shows which of the
  // two is on disk.
  ASSERT_TRUE(WriteFileBytes(dl + u"green.skn", "old"));
  const String got = ResolveSkinRequest(u"https://example.org/green.skn?x", u"", u"", dl, web);
  EXPECT_EQ(got, dl + u"green.skn");
  EXPECT_EQ(ReadFileBytes(got).value_or(""), web.body);
  // The fake now writes nothing, so green.skn from the successful download can only disappear if
  // the resolver removes it itself.
  web.succeed = false;
  EXPECT_EQ(ResolveSkinRequest(u"https://example.org/green.skn", u"", u"", dl, web), u"");
  EXPECT_FALSE(FileExists(dl + u"green.skn"));
  EXPECT_EQ(ResolveSkinRequest(u"https://example.org/", u"", u"", dl, web), u"");
  // Two requests reached the downloader, the good one and the failed one. The address without a
  // file name was turned down before any download.
  EXPECT_EQ(web.urls.size(), 2u);
  EXPECT_EQ(SkinNotFoundMessage(u"x.skn"), u"The .skn skin file not found (x.skn).");
}

// Relative names: first in the current skin's folder, then, for a name with
// a folder part, as the settings store names (below the program's folder).
TEST(SkinPackage, RelativeNamesTakeTheSkinFolderThenTheProgramFolder) {
  qxtest::TempDir prog;
  FakeDownloader web;
  ASSERT_TRUE(ForceDirectories(prog.str() + u"skins/retro"));
  // dark.skn exists in both folders on purpose: only then does the result for a plain "dark" show
  // which folder is searched first.
  for (const char16_t* f : {u"skins/dark.skn", u"skins/retro/small.skn", u"skins/retro/dark.skn"})
    ASSERT_TRUE(WriteFileBytes(prog.file(f), "[skinvalues]\r\n"));
  const String dialog = SkinDialogFolder(u"skins\\dark.skn", prog.str());
  EXPECT_EQ(dialog, ExpandSkinPath(u"skins\\", prog.str()));
  // A skin whose folder does not exist falls back to the program's skins folder.
  EXPECT_EQ(SkinDialogFolder(u"gone\\x.skn", prog.str()), prog.str() + u"skins\\");

  const String retro = SkinDialogFolder(u"skins\\retro\\small.skn", prog.str());
  struct Case { const char16_t* folder; const char16_t* param; String want; };
  const Case cases[] = {
      {u"skins", u"skins\\dark.skn", ExpandSkinPath(u"skins\\dark.skn", prog.str())},
      {u"skins", u"retro\\small", dialog + u"retro\\small.skn"},
      {u"skins", u"$H$\\skins\\dark", ExpandSkinPath(u"skins\\dark.skn", prog.str())},
      {u"skins", u"dark", dialog + u"dark.skn"},
      {u"skins", u"nosuch\\x", dialog + u"nosuch\\x.skn"},  // reported as looked for
      {u"retro", u"dark", retro + u"dark.skn"},               // the current folder comes first
      {u"retro", u"skins\\dark", ExpandSkinPath(u"skins\\dark.skn", prog.str())},
  };
  for (const Case& c : cases) {
    const String folder = String(c.folder) == u"retro" ? retro : dialog;
    EXPECT_EQ(ResolveSkinRequest(c.param, folder, prog.str(), prog.str() + u"dl/", web), c.want) << ToUtf8(c.param);
  }
  // None of these names is an address, so the downloader must stay unused even for nosuch\x, which
  // matches no file.
  EXPECT_TRUE(web.urls.empty());
}

TEST(SkinPackage, PreparedFilesAreSkinsOrTheUsersMessage) {
  qxtest::TempDir dir;
  const String dl = dir.str() + u"skins/";
  ASSERT_TRUE(WriteFileBytes(dir.file(u"a.skn"), "[skinvalues]\r\n"));
  // An existing .skn file comes back under its own path, while a zip is unpacked into dl and
  // answers with the skin found inside.
  auto r = PrepareSkinFile(dir.file(u"a.skn"), dl);
  EXPECT_EQ(r.skinFile, dir.file(u"a.skn"));
  EXPECT_EQ(r.error, u"");
  r = PrepareSkinFile(dir.file(u"gone.skn"), dl);
  EXPECT_EQ(r.skinFile, u"");
  EXPECT_EQ(r.error, SkinNotFoundMessage(dir.file(u"gone.skn")));
  r = PrepareSkinFile(qxtest::TestData(u"skins/pack.zip"), dl);
  EXPECT_EQ(r.skinFile, dl + u"second.skn");
  r = PrepareSkinFile(qxtest::TestData(u"skins/noskin.zip"), dl);
  EXPECT_EQ(r.skinFile, u"");
  EXPECT_NE(r.error.find(u"inside the zip file"), String::npos);
  EXPECT_EQ(SkinUnreadableMessage(u"x.skn"), u"The skin file could not be read (x.skn).");
}

TEST(SkinPackage, ZipUnpacksEverythingSafeAndTakesTheLastSkin) {
  qxtest::TempDir dir;
  const String dl = dir.str() + u"skins/";
  const auto r = ExtractSkinZip(qxtest::TestData(u"skins/pack.zip"), dl);
  EXPECT_EQ(r.error, u"");
  EXPECT_EQ(r.skinFile, dl + u"second.skn");
  // The three are first.skn, second.skn and pics/back.png. Entries refused for their path are not
  // counted and do not turn the result into an error.
  EXPECT_EQ(r.extracted, 3);
  EXPECT_EQ(ReadTextFile(dl + u"second.skn").value_or(u""),
            u"[skinvalues]\r\nfontname=Second\r\nskintilepicture=pics/back.png\r\n");
  std::string png;
  for (int i = 0; i < 200; ++i) png += "PNG";
  EXPECT_EQ(ReadFileBytes(dl + u"pics/back.png").value_or(""), png);
  EXPECT_TRUE(FileExists(dl + u"first.skn"));
  // Entries that would leave the folder are not written anywhere.
  EXPECT_FALSE(FileExists(dir.str() + u"escaped.skn"));
  EXPECT_FALSE(FileExists(dl + u"escaped.skn"));
  EXPECT_FALSE(FileExists(dl + u"rooted.txt"));
}

// pack.zip with the data of the entry whose local header is at offset damaged.
String DamagedPack(const qxtest::TempDir& dir, const String& name, std::initializer_list<size_t> offsets) {
  std::string z = ReadFileBytes(qxtest::TestData(u"skins/pack.zip")).value_or("");
  for (size_t at : offsets) {
    // In a zip local header the name length sits at byte 26 and the extra length at byte 28, both
    // little-endian, and the fixed part is 30 bytes long. For second.skn at 158 the data starts at
    // 158 + 30 + 10 = 198, plus the extra length.
    const size_t nameLen = uint8_t(z[at + 26]) | uint8_t(z[at + 27]) << 8;
    const size_t extraLen = uint8_t(z[at + 28]) | uint8_t(z[at + 29]) << 8;
    // Flipping bits of the first data byte leaves headers and sizes intact, so the entry is still
    // listed and fails only when it is unpacked.
    z[at + 30 + nameLen + extraLen] ^= 0x55;
  }
  EXPECT_TRUE(WriteFileBytes(dir.file(name), z));
  return dir.file(name);
}

TEST(SkinPackage, ASkinThatFailsToUnpackIsNeverNamed) {
  qxtest::TempDir dir;
  const String dl = dir.str() + u"skins/";
  // An older download of the same name must not be taken for the new skin.
  ASSERT_TRUE(ForceDirectories(dl));
  ASSERT_TRUE(WriteFileBytes(dl + u"second.skn", "[skinvalues]\r\nfontname=Old\r\n"));
  // Local headers: first.skn at 0 (stored), second.skn at 158 (deflated).
  auto r = ExtractSkinZip(DamagedPack(dir, u"last-damaged.zip", {158}), dl);
  // One damaged skin is no error as long as another unpacks: the result falls back to first.skn.
  EXPECT_EQ(r.error, u"");
  EXPECT_EQ(r.skinFile, dl + u"first.skn");

  const String both = DamagedPack(dir, u"both-damaged.zip", {0, 158});
  r = ExtractSkinZip(both, dl);
  // first.skn from the previous call still lies in dl, yet it must not be named, since this
  // archive delivered no skin.
  EXPECT_EQ(r.skinFile, u"");
  EXPECT_EQ(r.error, u"Could not find a \".skn\" skin file inside the zip file (" + both + u").");
}

TEST(SkinPackage, ArchivesWithoutSkinAreRefused) {
  qxtest::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file(u"broken.zip"), "PK not really"));
  // One archive opens but holds no skin, the other merely begins with the letters PK. Both end in
  // the same message, which names the archive.
  for (const String& zip : {qxtest::TestData(u"skins/noskin.zip"), dir.file(u"broken.zip")}) {
    const auto r = ExtractSkinZip(zip, dir.str() + u"skins/");
    EXPECT_EQ(r.error, u"Could not find a \".skn\" skin file inside the zip file (" + zip + u").");
    EXPECT_EQ(r.skinFile, u"");
    EXPECT_FALSE(FileExists(dir.str() + u"skins/readme.txt"));
  }
}

}  // namespace
}  // namespace qx
