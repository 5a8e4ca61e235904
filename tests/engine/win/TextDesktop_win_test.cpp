/*
 * Runs the clipboard helpers for text, file lists and pictures against the real system clipboard.
 * PutOnClipboard and plain Win32 calls supply the contents, and the helpers under test read,
 * change or save them. The clipboard is shared by the whole session, so each test puts its own
 * contents there first, and later empties it to check the empty case too.
 */
#include "engine/win/TextDesktop_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// Puts raw data of one format on the clipboard (after emptying it).
void PutOnClipboard(UINT format, const void* data, size_t size, bool empty = true) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  if (empty) EmptyClipboard();
  // SetClipboardData needs movable memory and takes it over on success, so it is not freed here.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(mem), data, size);
  GlobalUnlock(mem);
  SetClipboardData(format, mem);
  CloseClipboard();
}

TEST(TextDesktopWin, ClipboardTextRoundTripDropsOtherFormats) {
  const UINT custom = RegisterClipboardFormatW(L"QuorelixTestFormat");
  const wchar_t styled[] = L"<b>x</b>";
  PutOnClipboard(custom, styled, sizeof(styled));
  ASSERT_TRUE(IsClipboardFormatAvailable(custom));

  TWinClipboardText clip;
  // The last character lies outside the 16-bit range and takes two UTF-16 units, so the round trip
  // also covers surrogate pairs.
  ASSERT_TRUE(clip.WriteText(u"line 1\r\nline \U0001F600"));
  EXPECT_TRUE(clip.HasText());
  EXPECT_EQ(clip.ReadText(), String(u"line 1\r\nline \U0001F600"));
  // Writing text empties the clipboard first; otherwise the older styled data would remain beside
  // the new text.
  EXPECT_FALSE(IsClipboardFormatAvailable(custom));

  // The text rules on the real clipboard.
  EXPECT_EQ(RegexTransformText(u"s/^/> /", false, u"", &clip), u"> line 1\r\n> line \U0001F600");
  EXPECT_EQ(clip.ReadText(), String(u"> line 1\r\n> line \U0001F600"));

  ASSERT_TRUE(EmptySystemClipboard());
  EXPECT_FALSE(clip.HasText());
  // No text at all is nullopt, which is different from an empty text.
  EXPECT_EQ(clip.ReadText(), std::nullopt);
  EXPECT_EQ(RegexTransformText(u"s/a/b/", false, u"", &clip), u"");
  // With nothing to read, the transformation must not write an empty text back.
  EXPECT_FALSE(clip.HasText());
}

TEST(TextDesktopWin, FirstFileOfACopiedFileList) {
  // Each name ends with a NUL and one more NUL ends the list; the literal's own terminator
  // supplies that last one, and sizeof counts it.
  const wchar_t files[] = L"c:\\first file.txt\0c:\\second.txt\0";
  std::string drop(sizeof(DROPFILES), '\0');
  auto* header = reinterpret_cast<DROPFILES*>(drop.data());
  // The offset in bytes from the start of the header to the names, which follow it directly.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  // Appending may move the string's buffer, so header must not be used after this.
  drop.append(reinterpret_cast<const char*>(files), sizeof(files));
  PutOnClipboard(CF_HDROP, drop.data(), drop.size());
  EXPECT_TRUE(ClipboardHoldsFileList());
  EXPECT_EQ(ClipboardFirstFileName(), u"c:\\first file.txt");
  ASSERT_TRUE(EmptySystemClipboard());
  EXPECT_EQ(ClipboardFirstFileName(), u"");
}

TEST(TextDesktopWin, ClipboardBitmapSavedByFormat) {
  // A 4 x 3 picture, red on the left half.
  HDC screen = GetDC(nullptr);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would give one without colour.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 3);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  // The right and bottom edges are not included, so left covers columns 0 and 1 of the four.
  RECT all{0, 0, 4, 3}, left{0, 0, 2, 3};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, white);
  FillRect(dc, &left, red);
  // The bitmap has to leave the context before the context is deleted and the clipboard takes the
  // bitmap.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteObject(white);
  DeleteObject(red);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bmp);  // the clipboard owns it now
  CloseClipboard();
  ASSERT_TRUE(ClipboardHoldsBitmap());

  qxtest::TempDir dir;
  struct Case {
    const char16_t* name;
    TImageFormat format;
    // The first bytes of each format, which show that the picture was really encoded that way and
    // not just named so.
    std::string magic;
  } cases[] = {
      {u"a.bmp", TImageFormat::Bmp, "BM"},
      {u"a.png", TImageFormat::Png, "\x89PNG"},
      {u"a.jpg", TImageFormat::Jpeg, "\xFF\xD8\xFF"},
  };
  for (const Case& c : cases) {
    const String path = dir.file(c.name);
    EXPECT_TRUE(SaveClipboardBitmapAs(path, c.format)) << ToUtf8(c.name);
    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes) << ToUtf8(c.name);
    EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic) << ToUtf8(c.name);
  }
  // The bitmap file carries the picture's size.
  const auto bmpFile = ReadFileBytes(dir.file(u"a.bmp"));
  ASSERT_TRUE(bmpFile && bmpFile->size() > 14 + sizeof(BITMAPINFOHEADER));
  // The info header follows the 14 bytes of the file header; the size check above makes sure that
  // it is there.
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bmpFile->data() + 14);
  EXPECT_EQ(info->biWidth, 4);
  // A bitmap stored from the top row down has a negative height.
  EXPECT_EQ(std::abs(info->biHeight), 3);

  ASSERT_TRUE(EmptySystemClipboard());
  EXPECT_FALSE(SaveClipboardBitmapAs(dir.file(u"none.png"), TImageFormat::Png));
  // A failed save must not leave an empty file behind.
  EXPECT_FALSE(FileExists(dir.file(u"none.png")));
}

}  // namespace
