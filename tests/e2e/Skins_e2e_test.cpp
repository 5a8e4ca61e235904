// The skins that ship with the program, applied the way a user applies one
// ("-sk" and the skin's name typed into the launcher), each in the program
// its display type is for, and read back from the screen: the frame in the
// skin's colour, the skin's pictures where the layout puts them, the icon in
// its place, and an alpha skin's see-through corners. Also what a user meets
// with a skin that is missing, malformed or lacks its picture.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "e2e/E2e.h"
#include "ui/Picture.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// The values of a skin file's "skinvalues" section, keys lower-cased.
std::map<std::string, std::string> ReadSkin(const fs::path& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inSection = line == "[skinvalues]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    values[key] = line.substr(eq + 1);
  }
  return values;
}

// "#rrggbb" or "rrggbb" as a screen colour.
std::optional<COLORREF> SkinColour(const std::map<std::string, std::string>& skin, const std::string& key) {
  auto it = skin.find(key);
  if (it == skin.end()) return std::nullopt;
  std::string v = it->second;
  if (!v.empty() && v.front() == '#') v.erase(0, 1);
  if (v.size() != 6) return std::nullopt;
  const unsigned long n = std::stoul(v, nullptr, 16);
  return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
}

COLORREF PixelColour(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// A skin's picture as the program reads it (PNG, JPEG or BMP), straight alpha.
std::optional<qx::TPixels32> SkinPicture(const fs::path& file) {
  const qx::TPicture picture =
      qx::TPicture::LoadFromFile(qx::String(reinterpret_cast<const char16_t*>(file.wstring().c_str())));
  if (picture.Empty()) return std::nullopt;
  qx::TPixels32 pixels = picture.Pixels();
  if (pixels.width <= 0) return std::nullopt;
  return pixels;
}

struct Launcher {
  std::unique_ptr<LauncherProcess> process;
  TypingTarget target;
};

// Starts the program with the shipped artwork beside it, ready for typing;
// one history entry gives the empty line a list to show.
Launcher Start(const std::wstring& exe) {
  Launcher l;
  l.process =
      std::make_unique<LauncherProcess>(SettingsText().Section("History").Set("H0", "hello"), LaunchOptions{exe, true});
  l.target = StartForTyping(*l.process);
  return l;
}

// Types "-sk <name>" and Enter: the skin loads without the settings dialog.
bool LoadSkin(Launcher& l, const std::wstring& name) {
  if (!TypeText(l.target.edit, L"-sk " + name)) return false;
  return PressKey(VK_RETURN) && WaitIdle(l.target.main);
}

RECT ScreenRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// A message box of the process, with its text.
std::wstring MessageBoxText(DWORD pid) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindProcessWindow(pid, L"#32770", nullptr)) != nullptr; }, 5000);
  if (!box) return {};
  std::wstring text;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32]{};
    ::GetClassNameW(c, cls, 32);
    if (std::wstring(cls) == L"Static") text += WindowText(c);
  }
  ::PostMessageW(box, WM_CLOSE, 0, 0);
  return text;
}

struct ShippedSkin {
  const wchar_t* name;   // as typed after "-sk"
  const char* file;      // below the program's "skins" folder
  const wchar_t* exe;    // the program its display type is for
  int displayType;
};

// Scale in the scaled program; the other display types exist only in the
// unscaled programs.
const ShippedSkin kSkins[] = {
    {L"scale_dark", "scale_dark.skn", L"quorelix64.exe", 4},
    {L"alpha_large", "alpha_large.skn", L"quorelix64-unscaled.exe", 3},
    {L"alpha_fancy", "alpha_fancy.skn", L"quorelix64-unscaled.exe", 3},
    {L"retro\\medium_metal_big", "retro/medium_metal_big.skn", L"quorelix64-unscaled.exe", 2},
    {L"retro\\medium_simpler", "retro/medium_simpler.skn", L"quorelix64-unscaled.exe", 2},
    {L"retro\\small_blue", "retro/small_blue.skn", L"quorelix64-unscaled.exe", 1},
    {L"retro\\mini_cyan", "retro/mini_cyan.skn", L"quorelix64-unscaled.exe", 0},
};

class SkinsE2e : public testing::TestWithParam<ShippedSkin> {};

TEST_P(SkinsE2e, AppliedSkinShowsOnTheScreen) {
  const ShippedSkin& s = GetParam();
  const fs::path skinFile = BuildFolder() / "skins" / s.file;
  ASSERT_TRUE(fs::exists(skinFile)) << skinFile;
  const auto skin = ReadSkin(skinFile);
  const ScreenImage before = CaptureScreen();
  ASSERT_GT(before.width, 0) << "the screen cannot be read back";

  Launcher l = Start(s.exe);
  ASSERT_TRUE(l.target.main && l.target.edit);
  ASSERT_TRUE(LoadSkin(l, s.name));
  // The settings file keeps the skin and its display type.
  ::PostMessageW(l.target.main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(l.process->WaitForExit(20000));
  const std::string ini = ReadAll(l.process->Folder() / "quorelix.ini");
  EXPECT_NE(ini.find("skintype=" + std::to_string(s.displayType)), std::string::npos) << ini;
  EXPECT_NE(ini.find(std::string("skinname=")), std::string::npos);

  // Started again with it, the skin is what the user sees.
  HWND main = StartAndWait(*l.process);
  ASSERT_TRUE(main) << l.process->StartError();
  // Start-up is over once the list for the empty line shows.
  ASSERT_TRUE(WaitUntil([&] { return CommandWindowVisible(l.process->ProcessId()); }));
  ASSERT_TRUE(WaitIdle(main));
  const RECT r = ScreenRect(main);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 10);
  // The frame in the skin's input window colour.
  const auto frame = SkinColour(skin, "inputwindowcolor") ? SkinColour(skin, "inputwindowcolor")
                                                           : SkinColour(skin, "windowcolor");
  HWND alpha = nullptr;
  if (s.displayType == 3) {
    EXPECT_TRUE(WaitUntil([&] {
      alpha = FindProcessWindow(l.process->ProcessId(), L"TAlpha", nullptr);
      return alpha && ::IsWindowVisible(alpha);
    })) << "no alpha window";
  }
  // The screen is read until the window shows its frame there (an alpha
  // skin's picture has no frame: it is read once its window shows).
  const ScreenImage screen = CaptureScreenWhen([&](const ScreenImage& i) {
    return s.displayType == 3 || !frame || (i.Has(r.left, r.top + h / 2) && NearColour(i.At(r.left, r.top + h / 2), *frame));
  });
  ASSERT_GT(screen.width, 0);
  const std::string shot = std::string("skin_") + fs::path(s.file).stem().string();
  SaveScreenshot(shot);

  if (s.displayType == 3) {
    // The layered window carries the picture, at the launcher's place and size.
    ASSERT_TRUE(alpha) << "no alpha window";
    EXPECT_TRUE(::IsWindowVisible(alpha));
    const RECT ar = ScreenRect(alpha);
    EXPECT_EQ(ar.left, r.left);
    EXPECT_EQ(ar.top, r.top);
    auto it = skin.find("skinpicture");
    ASSERT_NE(it, skin.end());
    const auto picture = SkinPicture(skinFile.parent_path() / it->second);
    ASSERT_TRUE(picture);
    EXPECT_EQ(w, picture->width);
    EXPECT_EQ(h, picture->height);
    // A see-through pixel of the picture shows what lay under the window,
    // never the main window's key colour.
    int checked = 0;
    for (int y = 0; y < picture->height && checked < 1; ++y)
      for (int x = 0; x < picture->width && checked < 1; ++x) {
        if ((picture->At(x, y) >> 24) != 0) continue;
        const int sx = r.left + x, sy = r.top + y;
        if (!screen.Has(sx, sy) || !before.Has(sx, sy)) continue;
        EXPECT_NE(screen.At(sx, sy), RGB(255, 0, 255)) << "key colour visible at " << x << "," << y;
        EXPECT_TRUE(NearColour(screen.At(sx, sy), before.At(sx, sy), 4)) << "not see-through at " << x << "," << y;
        ++checked;
      }
    EXPECT_EQ(checked, 1) << "the picture has no see-through pixel";
    return;
  }

  ASSERT_TRUE(frame);
  EXPECT_TRUE(NearColour(screen.At(r.left, r.top + h / 2), *frame))
      << std::hex << screen.At(r.left, r.top + h / 2) << " frame " << *frame;

  // Inside the elements panel, below the line: the skin's picture where it
  // has one, else the line's background colour.
  const int panelX = r.left + 2 + 1;
  const int panelY = r.bottom - 2 - 2;
  const std::string pictureKey = s.displayType == 4 ? "skintilepicture" : "skinpicture";
  if (auto it = skin.find(pictureKey); it != skin.end()) {
    const auto picture = SkinPicture(skinFile.parent_path() / it->second);
    ASSERT_TRUE(picture) << it->second;
    const int px = (panelX - (r.left + 2)) % picture->width;
    const int py = (panelY - (r.top + 2)) % picture->height;
    EXPECT_TRUE(NearColour(screen.At(panelX, panelY), PixelColour(picture->At(px, py))))
        << std::hex << screen.At(panelX, panelY) << " picture " << PixelColour(picture->At(px, py));
  } else {
    const auto back = SkinColour(skin, "textbackcolor");
    ASSERT_TRUE(back);
    EXPECT_TRUE(NearColour(screen.At(panelX, panelY), *back))
        << std::hex << screen.At(panelX, panelY) << " background " << *back;
  }

  if (s.displayType == 4) {
    // The scale layout: 481 x 66 at 96 DPI, the skin's default icon at (12, 16).
    EXPECT_EQ(w, 481);
    EXPECT_EQ(h, 66);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (!NearColour(screen.At(r.left + 12 + x, r.top + 16 + y), screen.At(panelX, panelY), 24)) ++differing;
    EXPECT_GT(differing, 100) << "no icon at its place";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SkinsE2e, testing::ValuesIn(kSkins), [](const auto& info) {
  std::string n = fs::path(info.param.file).stem().string();
  return n;
});

TEST(SkinsE2eFaults, MissingMalformedAndPictureless) {
  Launcher l = Start(L"quorelix64-unscaled.exe");
  ASSERT_TRUE(l.target.main && l.target.edit);
  const DWORD pid = l.process->ProcessId();
  const RECT scale = ScreenRect(l.target.main);

  // A skin that is not there: the user is told, and nothing changes.
  ASSERT_TRUE(TypeText(l.target.edit, L"-sk nosuchskin"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  const std::wstring msg = MessageBoxText(pid);
  EXPECT_NE(msg.find(L"The .skn skin file not found ("), std::wstring::npos) << Utf8(msg);
  EXPECT_NE(msg.find(L"nosuchskin.skn"), std::wstring::npos) << Utf8(msg);
  const RECT after = ScreenRect(l.target.main);
  EXPECT_EQ(after.right - after.left, scale.right - scale.left);

  // An alpha skin whose picture is missing is laid out as the scale type.
  const fs::path skins = l.process->Folder() / "skins";
  {
    std::ofstream(skins / "nopicture.skn") << "[skinvalues]\r\nskintype=alpha\r\nskinpicture=gone.png\r\n"
                                              "windowcolor=#102030\r\ninputwindowcolor=#102030\r\n";
  }
  FocusWindow(l.target.edit);
  ASSERT_TRUE(TypeText(l.target.edit, L"-sk nopicture"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitIdle(l.target.main));
  EXPECT_FALSE(FindProcessWindow(pid, L"TAlpha", nullptr));
  RECT np{};
  WaitUntil([&] {
    np = ScreenRect(l.target.main);
    return np.right - np.left == 481 && np.bottom - np.top == 66;
  }, 5000);
  EXPECT_EQ(np.right - np.left, 481);
  EXPECT_EQ(np.bottom - np.top, 66);

  // A malformed colour ends the reading there: what came before applies,
  // what comes after does not.
  {
    std::ofstream(skins / "malformed.skn") << "[skinvalues]\r\nskintype=small\r\ninputwindowcolor=#00ff00\r\n"
                                              "textcolor=#zzzzzz\r\ntextbackcolor=#ff0000\r\n";
  }
  FocusWindow(l.target.edit);
  ASSERT_TRUE(TypeText(l.target.edit, L"-sk malformed"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitIdle(l.target.main));
  const RECT m = ScreenRect(l.target.main);
  const ScreenImage screen = CaptureScreenWhen([&](const ScreenImage& i) {
    const int y = m.top + (m.bottom - m.top) / 2;
    return i.Has(m.left, y) && NearColour(i.At(m.left, y), RGB(0, 255, 0));
  });
  SaveScreenshot("skin_malformed");
  ASSERT_GT(screen.width, 0);
  EXPECT_TRUE(NearColour(screen.At(m.left, m.top + (m.bottom - m.top) / 2), RGB(0, 255, 0)));
  EXPECT_FALSE(NearColour(screen.At(m.left + 3, m.bottom - 3), RGB(255, 0, 0), 40));
}

// Names as the settings store them (below the program's folder) load from
// any current skin; a skin file another program holds locked is reported.
TEST(SkinsE2eFaults, StoredNamesLoadAndUnreadableFilesAreReported) {
  Launcher l = Start(L"quorelix64-unscaled.exe");
  ASSERT_TRUE(l.target.main && l.target.edit);
  const DWORD pid = l.process->ProcessId();
  const RECT scale = ScreenRect(l.target.main);

  // The current skin lies in "skins": "skins\\..." is not looked for in
  // "skins\\skins".
  ASSERT_TRUE(LoadSkin(l, L"skins\\retro\\small_blue"));
  EXPECT_FALSE(FindProcessWindow(pid, L"#32770", nullptr)) << Utf8(MessageBoxText(pid));
  RECT small{};
  EXPECT_TRUE(WaitUntil([&] {
    small = ScreenRect(l.target.main);
    return small.bottom - small.top != scale.bottom - scale.top;
  }, 5000)) << "the small skin was not applied";
  SaveScreenshot("skin_stored_name_small_blue");
  // Now the current skin lies in "skins\\retro"; its neighbours load by
  // their own names, stored names still from the program's folder.
  FocusWindow(l.target.edit);
  ASSERT_TRUE(LoadSkin(l, L"skins\\scale_dark"));
  EXPECT_FALSE(FindProcessWindow(pid, L"#32770", nullptr)) << Utf8(MessageBoxText(pid));
  EXPECT_TRUE(WaitUntil([&] {
    const RECT r = ScreenRect(l.target.main);
    return r.bottom - r.top == scale.bottom - scale.top;
  }, 5000)) << "the stored name did not load";

  const fs::path locked = l.process->Folder() / "skins" / "locked.skn";
  { std::ofstream(locked) << "[skinvalues]\r\nskintype=small\r\n"; }
  HANDLE hold = ::CreateFileW(locked.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  FocusWindow(l.target.edit);
  ASSERT_TRUE(TypeText(l.target.edit, L"-sk locked"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  const std::wstring msg = MessageBoxText(pid);
  ::CloseHandle(hold);
  EXPECT_NE(msg.find(L"The skin file could not be read ("), std::wstring::npos) << Utf8(msg);
  EXPECT_NE(msg.find(L"locked.skn"), std::wstring::npos) << Utf8(msg);
  const RECT after = ScreenRect(l.target.main);
  EXPECT_EQ(after.bottom - after.top, scale.bottom - scale.top);
}

}  // namespace
