/*
 * Draws the launcher's window and keeps its look: skin, layout, fonts, icon, title, badges, idle
 * text and the alpha window. SetDesign is the centre: it resets the skin state, reads the skin,
 * and has ApplyLayout compute layout_ and render the fixed parts into background_. Paint copies
 * that bitmap and lets PaintElements draw the changing parts over it, in the same client boxes
 * that HitTest uses. State changes ask for a repaint through RepaintCustomElements. Timers run the
 * delayed work: the word's icon look-up, the end of the title hint and the renewal of the idle
 * text.
 */
#include "launcher/win/LauncherView_win.h"

#include <commctrl.h>

#include <algorithm>

#include "cmdwindow/win/AlphaForm.h"
#include "cmdwindow/win/CmdForm.h"
#include "cmdwindow/win/RowIconLookup_win.h"
#include "settings/win/SetupForm.h"
#include "support/Messages.h"
#include "skin/SkinPackage.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/ShowHideRules.h"
#include "launcher/win/CommandFamilies.h"
#include "engine/Execute.h"
#include "launcher/win/IndexTriggers_win.h"
#include "launcher/win/LauncherInput_win.h"
#include "skin/win/DesignDraw_win.h"
#include "cmdwindow/BrowserHost.h"
#include "skin/win/IconsDraw_win.h"
#include "skin/win/Skin_win.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "support/win/InternetStream.h"
#include "store/Setup.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/PaintScope.h"
#include "ui/ShapedText.h"
#include "ui/WinText.h"

namespace qx {

namespace {

constexpr UINT kTitleHintMs = 2000;
constexpr UINT kTimeMs = 1000;
constexpr UINT kFocusMs = 2000;
// Pixels of exactly this colour vanish once SetBlend has set the colour key, so nothing that must
// stay visible may be painted in it.
constexpr COLORREF kKeyColour = RGB(0xFF, 0x00, 0xFF);

// The two overloads let signed and unsigned stored colours go through ResolveColor in the same
// way, without a cast at each call.
COLORREF Colour(int32_t value) { return static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(value))); }
COLORREF Colour(uint32_t value) { return static_cast<COLORREF>(ResolveColor(value)); }

void FillBox(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
}

void FrameBox(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = ::CreateSolidBrush(colour);
  ::FrameRect(dc, &r, b);
  ::DeleteObject(b);
}

RECT Rect(const TBox& b) { return RECT{b.left, b.top, b.Right(), b.Bottom()}; }

// Left and top belong to the box, right and bottom do not, as with GDI rectangles, so a point on
// the seam of two adjoining boxes hits just one of them.
bool Contains(const TBox& b, POINT p) { return p.x >= b.left && p.x < b.Right() && p.y >= b.top && p.y < b.Bottom(); }


// The size test guards the reads of s[1] and s[2]. A drive letter with colon and slash passes, in
// either slash style, while "C:" alone is too short; two leading backslashes pass through the
// second test.
bool LooksLikeLocalPath(const String& s) {
  return (s.size() >= 3 && s[1] == u':' && (s[2] == u'\\' || s[2] == u'/')) || StartsText(u"\\\\", s);
}

}  // namespace

// --- The title hint window -------------------------------------------------------------

// The title above or below a launcher whose skin has no title label.
class TLauncherView::TTitleHint : public TForm {
 public:
  // Creates the window on the first call and reuses it later; false means it could not be created.
  // The font is only borrowed, so its owner must keep it alive while the hint can still paint.
  bool Show(HWND owner, int left, int top, const String& text, HFONT font) {
    text_ = text;
    font_ = font;
    if (!HandleAllocated() &&
        !CreateHandle(L"TMyHintWindow", u"", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, owner, 0, 0,
                      0, 0))
      return false;
    // Text 80 pixels wide gives a window of 86: a border pixel on each side, the 2 pixels of inset
    // that the paint adds at the left, and 2 to spare at the right.
    const int w = MeasureText(nullptr, font, text) + 6;
    ::SetWindowPos(Handle(), HWND_TOPMOST, left, top, w, 14 + 2, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::InvalidateRect(Handle(), nullptr, TRUE);
    return true;
  }
  String Text() const { return text_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PAINT) {
      const PaintScope paint(Handle());
      HDC dc = paint.Dc();
      RECT r;
      ::GetClientRect(Handle(), &r);
      FillBox(dc, r, ::GetSysColor(COLOR_INFOBK));
      HGDIOBJ old = ::SelectObject(dc, font_);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
      r.left += 2;
      ::DrawTextW(dc, W(text_), static_cast<int>(text_.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      ::SelectObject(dc, old);
      return 0;
    }
    // A click on the hint must not activate it, or the input line would lose the focus while the
    // user is typing.
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return TForm::OnMessage(msg, wp, lp);
  }

 private:
  String text_;
  HFONT font_ = nullptr;
};

// --- Construction ------------------------------------------------------------------------

TLauncherView::TLauncherView(TForm& window, Parts parts)
    : window_(window),
      parts_(std::move(parts)),
      lookup_(std::make_unique<TRowIconLookup>(parts_.input.Window(), parts_.input.Matching())) {}

// The word timer and the alpha window hold callbacks that capture this object, so both end before
// its members do. The tooltip is a raw handle that no member frees.
TLauncherView::~TLauncherView() {
  window_.StopTimer(kWordLookTimer);
  FreeTitleHint();
  FreeAlphaWindow();
  if (iconTip_) ::DestroyWindow(iconTip_);
}

// --- Skin host --------------------------------------------------------------------------------

bool TLauncherView::LoadLauncherPicture(const String& file, bool premultipliedPng) {
  // Loads into a local picture first: a file that fails leaves skinPicture_ as it was and answers
  // false. Premultiplied loading is passed on only for names ending in .png.
  TPicture p = TPicture::LoadFromFile(file, premultipliedPng && EndsText(u".png", file));
  if (p.Empty()) return false;
  skinPicture_ = std::move(p);
  return true;
}

void TLauncherView::ShowSkinNote(const String& text) {
  const String msg = u" Skin note:\r\n\r\n" + text;
  ::MessageBoxW(window_.Handle(), W(msg), L"Info", MB_OK | MB_ICONINFORMATION);
}

void TLauncherView::ShowMessage(const String& text) { parts_.messages.ShowMessage(text); }

// --- Loading a skin ---------------------------------------------------------------------------

bool SkinRequestLoadsDirectly(const String& param) {
  // An empty request and the command words below answer false, since they ask for something other
  // than a given skin. The words must match as a whole: "open" is refused, while "openair" loads
  // directly.
  const String p = Trim(param);
  if (p.empty()) return false;
  for (const char16_t* word : {u"list", u"li", u"l", u"lo", u"load", u"o", u"op", u"open"})
    if (SameText(p, word)) return false;
  return true;
}

namespace {
// Adapts DownloadToFile to the interface the resolver expects. Mind the order of the arguments:
// the URL comes first here, the file first there.
struct TWebSkinDownloader final : ISkinDownloader {
  bool Download(const String& url, const String& file) override { return DownloadToFile(file, url); }
};
}  // namespace

// Works in two stages, resolving the request to a file and then preparing that file. The design is
// touched only after the second stage reports no error, so a failed request leaves the current
// skin in place.
void TLauncherView::LoadSkin(const String& param) {
  const String downloadFolder = GetAppDataFolder() + u"skins\\";
  TWebSkinDownloader downloader;
  const String dialogFolder = SkinDialogFolder(Settings.skinname, ExeFolder);
  const String file = ResolveSkinRequest(param, dialogFolder, ExeFolder, downloadFolder, downloader);
  // When nothing was resolved, the raw request goes on, and PrepareSkinFile decides what becomes
  // of it.
  const TSkinZipResult skin = PrepareSkinFile(file.empty() ? param : file, downloadFolder);
  if (!skin.error.empty()) {
    ShowMessage(skin.error);
    return;
  }
  // Hidden before the change, so that AfterDesign does not find the window visible and display the
  // list again.
  if (CmdForm && CmdForm->Visible()) CmdForm->Hide();
  SetDesign(skin.skinFile, false, true, u"");
  ::SetForegroundWindow(window_.Handle());
  RepaintCustomElements();
}

// --- SetDesign -----------------------------------------------------------------------------------

void TLauncherView::ResetForDesign(bool resizing) {
  // Everything a skin may set goes back to its default, or a value that the new skin leaves out
  // would linger from the previous one.
  SkinState = DefaultSkinState(Settings);
  SkinState.titleShown = false;
  SkinState.minimumWidth = 0;
  skinLayout_ = TSkinLayout{};
  skinPicture_ = TPicture{};
  // A width drag keeps the picture shared by the list, because RebuildBackground prefers it to
  // skinPicture_, which has just been emptied.
  if (!resizing) sharedSkinImage_.reset();
  pictureLoaded_ = false;
  reminderBadge_ = TPicture{};
  browserBadge_ = TPicture{};
  badges_ = TBadgeLayout{};
  if (CmdForm) CmdForm->MarkLayoutDirty(true);
}

void TLauncherView::CreateFonts(int displayType) {
  int size = Settings.fontsize;
  // The scaled type raises small input fonts: a setting of 12 becomes 15, while 20 stays. Its
  // title size is fixed at 8 below, whatever the skin says.
  if (displayType == kDisplayScale) size = std::max(size, 15);
  inputFont_ = CreateSettingsFont(Settings.fontname, size, Settings.fontbold, Settings.fontcharset, Settings.cleartype);
  const String titleName = SkinState.titleFontName.empty() ? String(u"Tahoma") : SkinState.titleFontName;
  const int titleSize = displayType == kDisplayScale ? 8 : SkinState.titleFontSize;
  titleFont_ = CreateSettingsFont(titleName, titleSize, false, 0, Settings.cleartype);
  // Name and size come from the same source: without an infofontname both follow the input font,
  // and infofontsize is ignored.
  const bool ownInfoFont = !Settings.infofontname.empty();
  infoFont_ = CreateSettingsFont(ownInfoFont ? Settings.infofontname : Settings.fontname,
                       ownInfoFont ? Settings.infofontsize : Settings.fontsize, false, 0, Settings.cleartype);
  // The edit control does not own the font it is given, so inputFont_ has to live until another
  // font is sent.
  if (parts_.edit) ::SendMessageW(parts_.edit, WM_SETFONT, reinterpret_cast<WPARAM>(inputFont_.get()), TRUE);
}

// Applies newskin, or rebuilds the current skin when the name is empty. A startup call leaves out
// AfterDesign, the skin icon and the raising of the other forms. The sender "resize" marks a width
// drag, which keeps the shared picture and the visible icon. The numbered steps build on each
// other, so their order has to stay.
void TLauncherView::SetDesign(const String& newskin, bool startup, bool allowsettop, const String& sender) {
  HWND wnd = window_.Handle();
  if (!wnd) return;
  const bool resizing = sender == u"resize";
  const bool scaled = IsScaledBuild();
  // Taken now, because the steps below can overwrite Settings.skintype while the old alpha window
  // still has to be dealt with.
  const int previousType = Settings.skintype;

  // 1. Everything a skin sets starts from its defaults.
  ResetForDesign(resizing);

  // 2. An alpha skin gives way to another skin.
  if (previousType == kDisplayAlpha) {
    // Force is needed here, since the type still says alpha. Loading the skin of the same name
    // again keeps the window.
    if (!newskin.empty() && !SameText(newskin, Settings.skinname) && HasAlphaWindow()) RemoveAlphaWindow(true);
    if (newskin.empty() && Settings.skinname.empty()) Settings.skintype = kDisplayScale;
  }

  // 3. The skin itself; an error counts as a reading without picture.
  TSkinReadContext ctx{Settings, SkinState, *this, ExeFolder, scaled, SetupForm != nullptr, resizing};
  // A skin that throws must not stop the launcher from getting a layout: the failure only clears
  // pictureLoaded_, and the steps below pick a type that can do without a picture.
  try {
    if (!newskin.empty()) pictureLoaded_ = ReadSkinFile(newskin, true, skinLayout_, ctx);
    else if (!Settings.skinname.empty()) pictureLoaded_ = ReadSkinFile(Settings.skinname, false, skinLayout_, ctx);
  } catch (...) {
    pictureLoaded_ = false;
  }
  if (skinPicture_.Empty() && !resizing) pictureLoaded_ = false;
  // From here on an alpha type means an unscaled build whose skin reading reported a picture;
  // otherwise the scale type takes over.
  if (scaled) Settings.skintype = kDisplayScale;
  if (Settings.skintype == kDisplayAlpha && !pictureLoaded_) Settings.skintype = kDisplayScale;

  // 4. Leaving the alpha type.
  RemoveAlphaWindow(false);

  // 5.-9. Fonts, then the layout of the display type.
  const int type = EffectiveDisplayType(Settings.skintype, scaled);
  // Fonts come before the layout, because ApplyLayout passes the input font's pixel height on to
  // LayoutFor.
  CreateFonts(type);
  ApplyLayout(resizing);

  // 10. The arrow, the list's measures, the pin picture.
  arrowUp_ = false;
  if (CmdForm) CmdForm->MarkLayoutDirty(true);

  // 11. Stay on top.
  ApplyTopmost(allowsettop && Settings.stayontop);

  // 12. The alpha window shows the skin.
  if (layout_.displayType == kDisplayAlpha && !(parts_.startHidden() && Settings.hide)) RefreshAlphaSkin();

  // 14. The rest of the program follows the new look.
  if (!startup) AfterDesign();

  // 15. Indexing when idle follows "autoindex".
  parts_.indexTriggers.SwitchIdleTimer();

  // 17. Transparency, icon, state letters, badges.
  SetBlend(true);
  if (!startup) SetSkinIcon();
  // The letters, the icon tip and the badges place themselves by the boxes of the new layout, so
  // they can only follow ApplyLayout.
  SetStatePanel();
  RepaintCustomElements();
  UpdateBadges();
  if (!startup)
    BringOwnFormsToFront(wnd, SetupForm ? SetupForm->Handle() : nullptr, parts_.flags.MainWindowClosing, Settings.stayontop);
}

// Gathers the facts for LayoutFor, then writes its decisions back to Settings and SkinState,
// because the answer may differ from the type and width that were asked for. The windows are sized
// next, and RebuildBackground comes last since it reads the real client size.
void TLauncherView::ApplyLayout(bool resizing) {
  HWND wnd = window_.Handle();
  TDesignInput in;
  in.displayType = Settings.skintype;
  in.dpi = TDpi{IsScaledBuild(), ScreenPixelsPerInch()};
  in.settings = &Settings;
  in.skin = &SkinState;
  in.layout = skinLayout_;
  in.fontPixelHeight = GetFontPixelHeight(static_cast<HFONT>(inputFont_.get()));
  in.pictureLoaded = pictureLoaded_;
  in.pictureWidth = skinPicture_.Width();
  in.pictureHeight = skinPicture_.Height();
  in.resizing = resizing;
  layout_ = LayoutFor(in);

  Settings.skintype = layout_.displayType;
  Settings.width = layout_.inputWidthSetting;
  // The override goes into Settings itself, so that SetIconForCurrentWord obeys it without knowing
  // the layout. The opacity values below reach SetBlend in the same way.
  if (layout_.forceIconAndHint) {
    Settings.autoshowhint = true;
    Settings.showwordicon = true;
    SkinState.titleShown = true;
    SkinState.iconSmall = false;
    SkinState.titleAlign = u"left";
  }
  if (layout_.forceOpaque) {
    Settings.transactive = 255;
    Settings.transinactive = 255;
  }
  // A width of 0 means that the layout has no say about the list; the values in SkinState then
  // stay.
  if (layout_.listWidth > 0) {
    SkinState.listWidth = layout_.listWidth;
    SkinState.listLeft = layout_.listLeft;
    SkinState.listTop = layout_.listTop;
  }
  // Layout paths are relative and use forward slashes: "icons/a.ico" becomes the program folder
  // followed by "icons\a.ico".
  if (!layout_.defaultIcon.empty()) SkinState.defaultIcon = ExeFolder + ReplaceAll(layout_.defaultIcon, u"/", u"\\");
  if (layout_.listIconMarginLeft || layout_.listIconMarginRight) {
    SkinState.listIconPaddingLeft = layout_.listIconMarginLeft;
    SkinState.listIconPaddingRight = layout_.listIconMarginRight;
  }
  if (layout_.transparentControls) SkinState.transparentControls = true;
  if (layout_.displayType == kDisplayScale) {
    SkinState.titleLeft = layout_.title.left;
    SkinState.titleTop = layout_.title.top;
    SkinState.titleWidth = layout_.title.width;
  }

  // The window takes the client size of the layout (no frame of its own).
  RECT wr{};
  ::GetWindowRect(wnd, &wr);
  ::SetWindowPos(wnd, nullptr, 0, 0, layout_.clientWidth, layout_.clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const TBox input = InputBox();
  // A layout box without width or height still gives the control one pixel each way.
  if (HWND edit = parts_.edit)
    ::SetWindowPos(edit, nullptr, input.left, input.top, std::max(input.width, 1), std::max(input.height, 1),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  // A width drag goes on showing the icon. After a full change the flag stays off until
  // SetSkinIcon or a word's look-up turns it on.
  if (!resizing) iconVisible_ = false;
  RebuildBackground();
}

void TLauncherView::AfterDesign() {
  // Without alwaystrayicon the tray icon goes only while the launcher is visible, so a hidden
  // launcher can still be reached from the tray.
  if (tray_) {
    if (Settings.alwaystrayicon) tray_->AddIcon(kApplicationTitle);
    else if (window_.Visible()) tray_->RemoveIcon(false, Settings);
  }
  // No index yet while special folders are to be indexed: one is built now.
  parts_.indexTriggers.DesignApplied();
  if (workers_ && IconCacheWanted(Settings)) workers_->StartIconCacher();
  if (CmdForm) {
    CmdForm->ForceListPictureReload();
    if (CmdForm->Visible()) {
      CmdForm->DisplayList(false, true, 0, u"");
      ::InvalidateRect(CmdForm->Handle(), nullptr, TRUE);
    }
    // With autodropdown the list follows the text: when CheckListAuto declines, the input is
    // processed again; otherwise a visible list window closes, unless one of its custom elements
    // is showing.
    if (Settings.autodropdown && !parts_.input.CheckListAuto()) parts_.input.ProcessInput(TInputAction::Refresh);
    else if (Settings.autodropdown && CmdForm->Visible() && !CmdForm->AnyCustomElementVisible()) CmdForm->Hide();
  }
  // Without a title label the title stands in a hint window, which was placed for the old size of
  // the launcher and has to go.
  if (!SkinState.titleShown) DisplayTitle(false);
  parts_.inputLine.FocusInput();
}

// --- Layout boxes in the window's pixels ----------------------------------------------------------

TBox TLauncherView::ToClient(const TBox& b) const {
  // Boxes count from the elements panel, except in the alpha type, where they already count from
  // the window's corner. With the panel at 4,3 a box at 10,5 lands at 14,8 and keeps its size.
  if (layout_.displayType == kDisplayAlpha) return b;
  return TBox{b.left + layout_.panel.left, b.top + layout_.panel.top, b.width, b.height};
}

TBox TLauncherView::InputBox() const { return ToClient(layout_.input); }
TBox TLauncherView::ArrowBox() const { return ToClient(layout_.arrow); }
TBox TLauncherView::IconBox() const { return ToClient(layout_.icon); }

TBox TLauncherView::TitleBox() const {
  // The height comes from the title font rather than from the layout, with 8 pixels as the least,
  // so the hit area and the painted text grow with the font.
  const int h = std::max(GetFontPixelHeight(static_cast<HFONT>(titleFont_.get())), 8);
  if (layout_.displayType == kDisplayScale) return ToClient(TBox{layout_.title.left, layout_.title.top, layout_.title.width, h});
  return ToClient(TBox{SkinState.titleLeft, SkinState.titleTop, SkinState.titleWidth, h});
}

// --- The list's picture in the launcher ---------------------------------------------------------

int TLauncherView::SkinImageHeight() const {
  // A layout that gives the skin image no height lets it fill the panel.
  return layout_.skinImage.height > 0 ? layout_.skinImage.height : layout_.panel.height;
}

// Renders the list's picture into a bitmap of the launcher's own, sized like the skin image, so
// RebuildBackground can go on using it without the caller's bitmap. Nothing changes when there is
// no window, no picture or no area to fill.
void TLauncherView::ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) {
  HWND wnd = window_.Handle();
  const int w = layout_.skinImage.width, h = layout_.skinImage.height;
  if (!wnd || !picture || w <= 0 || h <= 0) return;
  HDC screen = ::GetDC(wnd);
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would lose the colours.
  UniqueGdiObject image(::CreateCompatibleBitmap(screen, w, h));
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(wnd, screen);
  HGDIOBJ old = ::SelectObject(dc, image.get());
  // The placed picture need not cover the whole area, so the rest gets the line's background
  // colour first.
  FillBox(dc, RECT{0, 0, w, h}, Colour(Settings.textbackcolor));
  PaintPlacedPicture(dc, w, h, picture, draw, halftone);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  sharedSkinImage_ = std::move(image);
  RebuildBackground();
}

// --- Painting ---------------------------------------------------------------------------------------

void TLauncherView::RebuildBackground() {
  // Renders what stays the same between design changes into one bitmap, so that Paint only has to
  // copy it. The input line's brush is made from the same bitmap and must be renewed along with
  // it, or the line would show a piece of the old background.
  HWND wnd = window_.Handle();
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  const int w = std::max<int>(rc.right, 1), h = std::max<int>(rc.bottom, 1);
  HDC screen = ::GetDC(wnd);
  HDC dc = ::CreateCompatibleDC(screen);
  background_ = UniqueGdiObject(::CreateCompatibleBitmap(screen, w, h));
  ::ReleaseDC(wnd, screen);
  backgroundW_ = w;
  backgroundH_ = h;
  HGDIOBJ old = ::SelectObject(dc, background_.get());

  const int type = layout_.displayType;
  const TDpi dpi{IsScaledBuild(), ScreenPixelsPerInch()};
  if (type == kDisplayAlpha) {
    // See-through everywhere but under the controls; the alpha window shows the skin.
    FillBox(dc, RECT{0, 0, w, h}, kKeyColour);
    // The skin under the icon and the title, as the controls there cover it,
    // and under the line when its background is the skin's.
    if (HBITMAP pic = skinPicture_.Bitmap()) {
      HDC src = ::CreateCompatibleDC(dc);
      HGDIOBJ o = ::SelectObject(src, pic);
      const TBox none{};
      // Each box serves as source and target alike, because in the alpha type the boxes and the
      // picture count from the same corner. The empty box stands in for the input line when the
      // line has a plain background, and the size test skips it.
      for (const TBox& b : {IconBox(), TitleBox(), SkinState.transparentControls ? InputBox() : none})
        if (b.width > 0 && b.height > 0) ::BitBlt(dc, b.left, b.top, b.width, b.height, src, b.left, b.top, SRCCOPY);
      ::SelectObject(src, o);
      ::DeleteDC(src);
    }
  } else {
    // The frame: a filled window with cut corners, in the input window's colour.
    const bool oneWindow = IsOneWindowSkin(Settings);
    const COLORREF frame = Colour(oneWindow ? Settings.windowcolor : GetInputWindowColor(Settings));
    FillBox(dc, RECT{0, 0, w, h}, Colour(Settings.windowcolor));
    // The corners are cut by two overlapping boxes that miss only the corner squares. With w 100,
    // h 30 and cut 1, the pixels 0,0 and 99,0 and 0,29 and 99,29 keep windowcolor. Border style 1
    // of the smaller types fills the corners as well.
    const int cut = type <= kDisplaySmall ? 1 : dpi.Scale(1);
    if (type <= kDisplaySmall && Settings.borderstyle == 1) {
      FillBox(dc, RECT{0, 0, w, h}, frame);
    } else {
      FillBox(dc, RECT{0, cut, w, h - cut}, frame);
      FillBox(dc, RECT{cut, 0, w - cut, h}, frame);
    }
    if (type == kDisplayScale && SkinState.borderTweaks && !oneWindow) {
      const int b = WindowBorderSize(SkinState, dpi), a = dpi.Scale(1);
      // Two frames, each one pixel thick, overlap so that their outline has open corners: with b
      // 4, a 1, w 100 and h 30 they span 3 to 97 by 4 to 26, and 4 to 96 by 3 to 27.
      const COLORREF mark = Colour(AdjustBrightness(GetInputWindowColor(Settings), false, 25));
      FrameBox(dc, RECT{b - a, b, w - b + a, h - b}, mark);
      FrameBox(dc, RECT{b, b - a, w - b, h - b + a}, mark);
    }
    // The elements panel in the line's background colour, its picture and marks.
    const TBox& p = layout_.panel;
    FillBox(dc, Rect(p), Colour(Settings.textbackcolor));
    if (layout_.skinImageVisible && (sharedSkinImage_ || skinPicture_.Bitmap())) {
      const TBox img = ToClient(layout_.skinImage);
      // The clip is set before the origin moves, as both calls take logical coordinates and the
      // box is given in those of the window. RestoreDC undoes both, so the border marks start from
      // a clean state.
      const int save = ::SaveDC(dc);
      ::IntersectClipRect(dc, img.left, img.top, img.Right(), img.Bottom());
      ::SetViewportOrgEx(dc, img.left, img.top, nullptr);
      // The list's shared picture wins over the skin's own, so the launcher and the list show the
      // same one. Without it the skin's picture is tiled, centred or drawn once, as the layout
      // says.
      BITMAP shared{};
      if (sharedSkinImage_ && ::GetObjectW(sharedSkinImage_.get(), sizeof shared, &shared))
        PaintPlacedPicture(dc, img.width, img.height, static_cast<HBITMAP>(sharedSkinImage_.get()),
                           TPictureDraw{0, 0, shared.bmWidth, shared.bmHeight, false}, false);
      else if (layout_.tileSkinPicture || layout_.centerSkinPicture)
        PaintTiledPicture(dc, img.width, img.height, skinPicture_.Bitmap(), layout_.centerSkinPicture);
      else
        skinPicture_.Draw(dc, 0, 0);
      ::RestoreDC(dc, save);
    }
    if (layout_.panelVisible) {
      // PanelBorderMarks is given only the panel's size, so its marks count from the panel's
      // corner.
      const int save = ::SaveDC(dc);
      ::SetViewportOrgEx(dc, p.left, p.top, nullptr);
      PaintBorderMarks(dc, PanelBorderMarks(u"ElementsPanel", p.width, p.height, Settings, SkinState, dpi));
      ::RestoreDC(dc, save);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);

  // The input line's background: the picture under it, or its plain colour.
  if (SkinState.transparentControls) inputBrush_ = UniqueGdiObject(::CreatePatternBrush(static_cast<HBITMAP>(background_.get())));
  else inputBrush_ = UniqueGdiObject(::CreateSolidBrush(Colour(Settings.textbackcolor)));
  ::InvalidateRect(wnd, nullptr, FALSE);
  // The control keeps its old pixels until told otherwise; asking for an erase makes it fetch the
  // new brush.
  if (HWND edit = parts_.edit) ::InvalidateRect(edit, nullptr, TRUE);
}

uint32_t TLauncherView::InputTextColour() const {
  return inputTextColour_.value_or(static_cast<uint32_t>(Settings.textcolor));
}

uint32_t TLauncherView::TitleColour() const { return titleColour_.value_or(static_cast<uint32_t>(Settings.titlecolor)); }

// A colour equal to the setting clears the override instead of storing it, so the getters go back
// to reading Settings and follow later changes there.
void TLauncherView::SetTextColours(uint32_t text, uint32_t title) {
  if (text == static_cast<uint32_t>(Settings.textcolor)) inputTextColour_.reset();
  else inputTextColour_ = text;
  if (title == static_cast<uint32_t>(Settings.titlecolor)) titleColour_.reset();
  else titleColour_ = title;
  if (HWND edit = parts_.edit) ::InvalidateRect(edit, nullptr, TRUE);
  if (titleVisible_) RepaintCustomElements();
}

// Sets up the edit control's DC and answers the brush for its background. The brush stays the
// property of inputBrush_, so the caller must not delete it.
HBRUSH TLauncherView::InputColours(HDC dc, bool failColour) {
  ::SetTextColor(dc, Colour(failColour ? static_cast<uint32_t>(Settings.failcolor) : InputTextColour()));
  if (SkinState.transparentControls) {
    ::SetBkMode(dc, TRANSPARENT);
    // The pattern holds the background of the whole window, so its origin is shifted back: for a
    // line at 30,10 the origin -30,-10 puts background pixel 30,10 under the line's pixel 0,0.
    const TBox in = InputBox();
    ::SetBrushOrgEx(dc, -in.left, -in.top, nullptr);
  } else {
    ::SetBkColor(dc, Colour(Settings.textbackcolor));
  }
  return static_cast<HBRUSH>(inputBrush_.get());
}

void TLauncherView::Paint() {
  HWND wnd = window_.Handle();
  const PaintScope paint(wnd);
  HDC dc = paint.Dc();
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  // The window can be sized without a design change; a bitmap made for another client size is
  // rendered again before it is copied.
  if (!background_ || backgroundW_ != rc.right || backgroundH_ != rc.bottom) RebuildBackground();
  HDC mem = dc;
  HBITMAP frame = nullptr;
  HGDIOBJ oldFrame = nullptr;
  // Without double buffering mem stays the window's own DC, and the steps below draw straight to
  // the screen.
  if (doubleBuffered_) {
    mem = ::CreateCompatibleDC(dc);
    frame = ::CreateCompatibleBitmap(dc, std::max<int>(rc.right, 1), std::max<int>(rc.bottom, 1));
    oldFrame = ::SelectObject(mem, frame);
  }
  HDC bg = ::CreateCompatibleDC(dc);
  HGDIOBJ oldBg = ::SelectObject(bg, background_.get());
  ::BitBlt(mem, 0, 0, rc.right, rc.bottom, bg, 0, 0, SRCCOPY);
  ::SelectObject(bg, oldBg);
  ::DeleteDC(bg);
  PaintElements(mem);
  // A one-window skin joins the list window: the bottom border is see-through.
  if (IsOneWindowSkin(Settings) && CmdForm && CmdForm->Visible()) {
    const int b = WindowBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
    FillBox(mem, RECT{0, rc.bottom - b, rc.right, rc.bottom}, kKeyColour);
  }
  if (doubleBuffered_) {
    ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldFrame);
    ::DeleteObject(frame);
    ::DeleteDC(mem);
  }
}

// Later elements lie over earlier ones: arrow, icon, badges, title. While the idle information
// shows, the small types draw its caption and nothing else. The larger types carry it in the input
// line, so there the arrow, icon and title are left out and the badges stay.
void TLauncherView::PaintElements(HDC dc) {
  const int type = layout_.displayType;
  // The idle information of the small types covers the whole panel.
  if (idleShown_ && type <= kDisplayMedium) {
    const TBox& p = layout_.panel;
    FillBox(dc, Rect(p), Colour(Settings.infobgcolor));
    HGDIOBJ old = ::SelectObject(dc, infoFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Colour(Settings.infotextcolor));
    RECT r = Rect(p);
    ::DrawTextW(dc, W(idleCaption_), static_cast<int>(idleCaption_.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    return;
  }
  const bool idleHides = idleShown_;
  if (layout_.arrowVisible && !idleHides) {
    const TBox a = ArrowBox();
    const int save = ::SaveDC(dc);
    ::SetViewportOrgEx(dc, a.left, a.top, nullptr);
    // PaintArrow gets the background and the arrow's place in it, so the picture can go on beneath
    // the arrow. The alpha type is left out, because its background_ is filled with the key colour
    // rather than with a finished background.
    if (SkinState.transparentControls && type != kDisplayAlpha) {
      PaintArrow(dc, a.width, a.height, arrowUp_, Settings, static_cast<HBITMAP>(background_.get()),
                 POINT{a.left, a.top});
    } else {
      PaintArrow(dc, a.width, a.height, arrowUp_, Settings);
    }
    ::RestoreDC(dc, save);
  }
  if (iconVisible_ && !idleHides) {
    const TBox ib = IconBox();
    // The skin's icon file may hold a real icon or a plain picture; only the first can go through
    // DrawIconEx. A word's icon is drawn only while the skin's is not the one in use.
    if (showingSkinIcon_) {
      if (defaultIcon_.Icon()) ::DrawIconEx(dc, ib.left, ib.top, defaultIcon_.Icon(), ib.width, ib.height, 0, nullptr, DI_NORMAL);
      else defaultIcon_.StretchDraw(dc, Rect(ib));
    } else if (wordIcon_) {
      ::DrawIconEx(dc, ib.left, ib.top, wordIcon_.get(), ib.width, ib.height, 0, nullptr, DI_NORMAL);
    }
  }
  if (badges_.showReminder && !reminderBadge_.Empty()) reminderBadge_.StretchDraw(dc, Rect(ToClient(badges_.reminder)));
  if (badges_.showBrowser && !browserBadge_.Empty()) browserBadge_.StretchDraw(dc, Rect(ToClient(badges_.browser)));
  if (titleVisible_ && !idleHides && SkinState.titleShown) {
    const TBox tb = TitleBox();
    const String text = ShownTitle();
    HGDIOBJ old = ::SelectObject(dc, titleFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Colour(TitleColour()));
    const RECT r = Rect(tb);
    // An empty or unknown alignment word stays left.
    TTextAlign align = TTextAlign::Left;
    if (SameText(SkinState.titleAlign, u"center")) align = TTextAlign::Centre;
    else if (SameText(SkinState.titleAlign, u"right")) align = TTextAlign::Right;
    // Shaped as the line draws its text, so an emoji is one glyph here too.
    DrawCutText(dc, text, r.left, r.top, r.right, r.top, r.bottom, align);
    ::SelectObject(dc, old);
  }
}

// The value is also remembered, because the tooltip may not exist yet; UpdateIconTip sends it once
// the window is there. Only the low word reaches the tooltip, so the pause must stay below 65536
// ms.
void TLauncherView::SetHintHidePause(int ms) {
  hintHidePause_ = ms;
  if (iconTip_) ::SendMessageW(iconTip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(ms, 0));
}

void TLauncherView::UpdateIconTip() {
  HWND wnd = window_.Handle();
  if (!wnd) return;
  if (!iconTip_) {
    iconTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, wnd, nullptr,
                                 Application().Instance_(), nullptr);
    if (!iconTip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd;
    ti.uId = 1;
    ti.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(iconTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (hintHidePause_ > 0) SetHintHidePause(hintHidePause_);
  }
  // The window and the id together name the tool, so they must equal those it was added with, or
  // the updates below find nothing.
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = wnd;
  ti.uId = 1;
  // No hint where no icon shows.
  ti.rect = iconVisible_ ? Rect(IconBox()) : RECT{0, 0, 0, 0};
  // Every repaint request comes through here, so an unchanged rectangle and title send nothing to
  // the tooltip.
  if (iconTipSet_ && ::EqualRect(&iconTipSet_->first, &ti.rect) && iconTipSet_->second == title_) return;
  iconTipSet_.emplace(ti.rect, title_);
  ::SendMessageW(iconTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
  ti.lpszText = const_cast<wchar_t*>(W(title_));
  ::SendMessageW(iconTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// The window does not own the icons it gets through WM_SETICON, so the members keep them alive. A
// missing file skips the window icons, but the skin's icon is tried either way.
void TLauncherView::LoadDefaultIcon() {
  const String file = ExeFolder + kDefaultIconFile;
  if (FileExists(file)) {
    windowIconBig_ = UniqueIcon(static_cast<HICON>(::LoadImageW(nullptr, W(file), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                                ::GetSystemMetrics(SM_CYICON), LR_LOADFROMFILE)));
    windowIconSmall_ = UniqueIcon(static_cast<HICON>(::LoadImageW(
        nullptr, W(file), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE)));
    if (windowIconBig_) ::SendMessageW(window_.Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowIconBig_.get()));
    if (windowIconSmall_)
      ::SendMessageW(window_.Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIconSmall_.get()));
  }
  SetSkinIcon();
}

void TLauncherView::RepaintCustomElements() {
  // Whoever sets the hold must clear it and call again, as RefreshIconAndTitle does; until then
  // neither the tip nor the window is updated. The repaint asks for no erase, because Paint covers
  // the whole client area and erasing first would flicker.
  if (repaintHeld_) {
    repaintWanted_ = true;
    return;
  }
  UpdateIconTip();
  if (HWND wnd = window_.Handle()) ::InvalidateRect(wnd, nullptr, FALSE);
}

// --- Transparency and stay-on-top ---------------------------------------------------------------------

void TLauncherView::SetBlend(bool active) {
  HWND wnd = window_.Handle();
  if (!wnd) return;
  const TBlend blend = BlendFor(Settings, active);
  // The layered style must be on before SetLayeredWindowAttributes can work, and a window that
  // loses it has to be redrawn whole. With a colour key alone LWA_ALPHA is not set, so the 255 has
  // no effect.
  auto apply = [&](HWND w, bool colourKey) {
    LONG_PTR ex = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
    if (blend.enabled || colourKey) {
      ::SetWindowLongPtrW(w, GWL_EXSTYLE, ex | WS_EX_LAYERED);
      DWORD flags = 0;
      if (blend.enabled) flags |= LWA_ALPHA;
      if (colourKey) flags |= LWA_COLORKEY;
      ::SetLayeredWindowAttributes(w, kKeyColour, static_cast<BYTE>(blend.enabled ? blend.value : 255), flags);
    } else if (ex & WS_EX_LAYERED) {
      ::SetWindowLongPtrW(w, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
      ::RedrawWindow(w, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  };
  // The alpha type's window is see-through in fuchsia while its alpha window exists.
  apply(wnd, HasAlphaWindow());
  if (blend.cmdWindow && CmdForm && CmdForm->Handle()) apply(CmdForm->Handle(), false);
}

// The launcher, the list window and the alpha window change together, as they are shown as one and
// must not slip behind each other.
void TLauncherView::ApplyTopmost(bool topmost) {
  if (window_.Handle()) SetTopmost(window_.Handle(), topmost);
  if (CmdForm && CmdForm->Handle()) SetTopmost(CmdForm->Handle(), topmost);
  if (TAlpha* a = AlphaForm(); a && a->Handle()) SetTopmost(a->Handle(), topmost);
}

// --- Icon and title -----------------------------------------------------------------------------------

void TLauncherView::SetIconForCurrentWord(const String& s, TListObject* ob, bool tempAllowHint) {
  if (parts_.flags.MainWindowClosing) return;
  if (!(Settings.showwordicon || Settings.autoshowhint || tempAllowHint)) return;
  // The look-up asks the disk and the shell: it runs after the keystroke and
  // its paint, as the rows' look-ups do, and only for the last text asked.
  // A look-up already waiting has its timer running: it takes the new text.
  const bool waiting = wordLook_.has_value();
  // The item is cloned, because the list may drop or change its own object before the timer fires.
  // Typing "a", "ab" and "abc" within one wait leaves a single look-up, for "abc".
  wordLook_.emplace(TWordLook{s, CloneItem(ob), tempAllowHint});
  if (!waiting) window_.StartTimer(kWordLookTimer, 1, [this] { ShowWordLook(); });
}

void TLauncherView::ShowWordLook() {
  // A key waiting to be read goes first; the timer comes back.
  if (HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0) return;
  window_.StopTimer(kWordLookTimer);
  if (!wordLook_) return;
  // The request is taken out before the work starts, so that one arriving meanwhile finds
  // wordLook_ empty and starts the timer again.
  const TWordLook look = std::move(*wordLook_);
  wordLook_.reset();
  if (parts_.flags.MainWindowClosing) return;
  TIconLookupContext ctx = lookup_->Context();
  lookup_->SetLargeIcons(layout_.displayType > kDisplaySmall && !SkinState.iconSmall);
  int caret = 0;
  if (HWND edit = parts_.edit) {
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    caret = static_cast<int>(end);
  }
  int size = layout_.displayType;
  const TInputIconState st = ComputeInputIcon(look.text, caret, look.item.get(), look.tempAllowHint, size, ctx);
  // No update means that the icon, the title and the visible state all stay as they are.
  if (!st.update) return;
  title_ = st.look.title;
  bool found = st.look.found;
  showingSkinIcon_ = false;
  if (found) {
    // The icon shown already is kept when the line asks for the same one; a
    // window's icon is its own to change.
    if (!wordIcon_ || !(st.look.icon == wordIconRequest_) || st.look.icon.kind == TIconKind::Window) {
      wordIcon_ = LoadRequestedIcon(st.look.icon);
      wordIconRequest_ = st.look.icon;
    }
    // A request that yields no icon counts as not found, which gives the skin's icon its chance.
    if (!wordIcon_) found = false;
  }
  if (!found && st.useSkinIcon) found = SetSkinIcon();
  // SetSkinIcon turns iconVisible_ on by itself, so this line has to follow it: with showwordicon
  // off no icon shows, even when one was found.
  iconVisible_ = Settings.showwordicon && found;
  if (st.showTitle) DisplayTitle(!title_.empty());
  RepaintCustomElements();
}

// Both must go together, because SetIconForCurrentWord takes a filled wordLook_ as the sign that
// the timer is running.
void TLauncherView::CancelWordLook() {
  window_.StopTimer(kWordLookTimer);
  wordLook_.reset();
}

// Answers at once and leaves the launcher's title and icon alone. The look-up is switched to large
// icons and not switched back; ShowWordLook sets the size it needs before each of its own
// look-ups. An empty result means that there is no icon.
UniqueIcon TLauncherView::IconForText(const String& text) {
  TIconLookupContext ctx = lookup_->Context();
  lookup_->SetLargeIcons(true);
  const TItemTitleAndIcon look =
      GetItemTitleAndIcon(text, static_cast<int>(text.size()), false, false, nullptr, false, kIconSizeLarge, ctx);
  if (!look.found || look.icon.kind == TIconKind::None) return {};
  return LoadRequestedIcon(look.icon);
}

void TLauncherView::RefreshIconAndTitle() {
  // What a look-up still to come would show is outdated by this.
  CancelWordLook();
  // One repaint for the icon and the title together.
  repaintHeld_ = true;
  // A false answer is used as well: with no skin icon to show, the last word's icon disappears.
  iconVisible_ = SetSkinIcon();
  DisplayTitle(false);
  repaintHeld_ = false;
  RepaintCustomElements();
}

bool TLauncherView::SetSkinIcon() {
  const String& path = SkinState.defaultIcon;
  if (!SkinIconApplies(path, Settings, layout_.displayType)) return false;
  // The picture is loaded again when the path changes or the last attempt left nothing. It is
  // asked for at the width of the icon's box, or at 32 pixels while the layout gives that box no
  // width.
  if (defaultIcon_.Empty() || defaultIconPath_ != path) {
    const int size = IconBox().width > 0 ? IconBox().width : 32;
    defaultIcon_ = TPicture::LoadFromFile(path, false, size);
    defaultIconPath_ = path;
  }
  if (defaultIcon_.Empty()) return false;
  showingSkinIcon_ = true;
  iconVisible_ = true;
  RepaintCustomElements();
  return true;
}

// Only the drawn text is shortened to the label's width; title_ stays whole, so the icon's tip can
// show it in full. FitTitle is told whether the title looks like a path, and measures with the
// font that will paint it.
String TLauncherView::ShownTitle() const {
  const String prefix = SkinState.titlePrefix;
  const TBox tb = TitleBox();
  HFONT font = static_cast<HFONT>(titleFont_.get());
  return FitTitle(prefix, title_, LooksLikeLocalPath(title_), tb.width,
                  [font](const String& t) { return MeasureText(nullptr, font, t); });
}

// A skin with a title label draws the title inside the launcher, where it stays until it is turned
// off. Without a label the title appears in a hint window that a timer takes down.
void TLauncherView::DisplayTitle(bool show) {
  if (SkinState.titleShown) {
    titleVisible_ = show;
    RepaintCustomElements();
    return;
  }
  titleVisible_ = false;
  // A timer left from the previous hint would otherwise close the new one early.
  window_.StopTimer(kHintTimer);
  if (!show) {
    FreeTitleHint();
    return;
  }
  ShowTitleHint();
}

void TLauncherView::ShowTitleHint() {
  FreeTitleHint();
  RECT wr{};
  ::GetWindowRect(window_.Handle(), &wr);
  // The hint sits above the launcher, or below it when there is no room at the top: a top of 300
  // gives 281, while a top of 10 with the bottom at 60 gives 61.
  const int top = wr.top <= 20 ? wr.bottom + 1 : wr.top - 19;
  titleHint_ = std::make_unique<TTitleHint>();
  if (!titleHint_->Show(window_.Handle(), wr.left, top, title_, static_cast<HFONT>(titleFont_.get()))) {
    titleHint_.reset();
    return;
  }
  window_.StartTimer(kHintTimer, kTitleHintMs, [this] {
    window_.StopTimer(kHintTimer);
    if (!parts_.flags.MainWindowClosing) DisplayTitle(false);
  });
}

void TLauncherView::FreeTitleHint() {
  if (titleHint_) titleHint_->DestroyHandle();
  titleHint_.reset();
}

// The pictures are loaded when first wanted, and one whose file is missing stays empty, so
// PaintElements skips it. The reminder's picture is dropped once it is not wanted, while the
// browser's stays until the next design change.
void TLauncherView::UpdateBadges() {
  const TBox icon = layout_.icon;
  TBrowserHost* browser = parts_.browser();
  const bool browserActive = browser && browser->BrowserActiveInBackground();
  const bool wantReminder = !Settings.reminder.empty() && Settings.showwordicon;
  if (wantReminder && reminderBadge_.Empty()) reminderBadge_ = TPicture::LoadFromFile(ExeFolder + u"reminder.bmp");
  if (!wantReminder) reminderBadge_ = TPicture{};
  const bool wantBrowser = Settings.browserdot && browserActive;
  if (wantBrowser && browserBadge_.Empty()) browserBadge_ = TPicture::LoadFromFile(ExeFolder + u"browseractive.bmp");
  badges_ = LayoutBadges(icon, layout_.displayType, Settings, browserActive, !reminderBadge_.Empty(),
                         !browserBadge_.Empty());
  RepaintCustomElements();
}

void TLauncherView::DrawArrowButton(bool up) {
  if (!Settings.showcombo && !layout_.arrowVisible) return;
  // The list shows on every key: an arrow already in that state is not painted again.
  if (arrowUp_ == up) return;
  arrowUp_ = up;
  const TBox a = ArrowBox();
  RECT r = Rect(a);
  // The new state is kept even when there is no area to repaint, since PaintElements reads
  // arrowUp_ at the next paint.
  if (::IsRectEmpty(&r)) return;
  if (HWND wnd = window_.Handle()) ::InvalidateRect(wnd, &r, FALSE);
}

// Asks for the pointer's present position, because FormActivate needs the answer outside any mouse
// message.
bool TLauncherView::IsMouseOverArrow() const {
  if (!layout_.arrowVisible || !window_.Handle()) return false;
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(window_.Handle(), &p);
  return Contains(ArrowBox(), p);
}

// Where boxes overlap, the first test wins, so a badge lying on the icon counts as the icon. Each
// test repeats the condition under which its element is painted, which keeps the hidden arrow from
// being hit during the idle information.
TLauncherView::THit TLauncherView::HitTest(POINT p) const {
  if (layout_.arrowVisible && !idleShown_ && Contains(ArrowBox(), p)) return THit::Arrow;
  if (iconVisible_ && Contains(IconBox(), p)) return THit::Icon;
  if ((badges_.showReminder && Contains(ToClient(badges_.reminder), p)) ||
      (badges_.showBrowser && Contains(ToClient(badges_.browser), p)))
    return THit::Badge;
  if (titleVisible_ && SkinState.titleShown && Contains(TitleBox(), p)) return THit::Title;
  return THit::Background;
}

// --- Toasts and state letters ----------------------------------------------------------------------------

void TLauncherView::ShowToast(TToast& toast, const String& msg) {
  HWND wnd = window_.Handle();
  if (!wnd) return;
  // The toast is laid out from the boxes of the title and the input line. Measuring and scaling
  // are handed over as functions, so LayoutToast uses the same font that the toast is then shown
  // with.
  const TBox tb = TitleBox();
  const TBox in = InputBox();
  const TPanelRect title{tb.left, tb.top, tb.width, tb.height};
  HFONT font = static_cast<HFONT>(titleFont_.get());
  const TToastLayout layout =
      LayoutToast(msg, layout_.displayType, title, in.width, [font](const String& t) { return MeasureText(nullptr, font, t); },
                  [](int v) { return ScaleDpi(v); });
  toast.Show(wnd, layout, Colour(ToastFontColour(Settings)), font);
}

void TLauncherView::SetStatePanel() {
  HWND wnd = window_.Handle();
  if (!wnd || layout_.displayType <= kDisplaySmall) return;
  const String letters = StateLetters(Settings);
  if (letters.empty()) {
    statePanel_.Hide();
    return;
  }
  if (!statePanel_.Ensure(wnd)) return;
  HFONT font = static_cast<HFONT>(titleFont_.get());
  const TBox tb = TitleBox();
  const TBox in = InputBox();
  // Letters 20 pixels wide give a panel of 32 without scaling.
  const int width = MeasureText(nullptr, font, letters) + ScaleDpi(12);
  const int left = StatePanelLeft(layout_.displayType, layout_.panel.Right(), in.Right(), width,
                                  [](int v) { return ScaleDpi(v); });
  statePanel_.ShowText(TPanelRect{left, tb.top, width, tb.height}, letters, false, Colour(ToastFontColour(Settings)),
                       Colour(static_cast<uint32_t>(kToastBackColour)), font);
}

// --- Idle information ------------------------------------------------------------------------------------

// Whether the line holds the idle information rather than the user's text.
// The small types show it in the panel over a hidden line that keeps the
// user's text; every type holds it in the line while the launcher shows it
// on focus ("infoonfocus").
bool TLauncherView::IsIdleInfoShown() {
  // The state is told from the text itself, so the user's own text counts too if it is the same.
  // The empty test keeps an empty line from matching before any information was shown.
  if (Settings.infosyntax.empty() || Settings.holdtext) return false;
  return !idleInfoText_.empty() && parts_.inputLine.InputText() == idleInfoText_;
}

// Shows the information, renews it or ends it. In the larger types ending it does not bring the
// user's text back; RestoreInputAfterIdleInfo does that, and ManageShowHide calls it before the
// information is ended.
void TLauncherView::DisplayIdleInfo(bool show) {
  HWND edit = parts_.edit;
  if (!edit) return;
  if (!show) {
    window_.StopTimer(kTimeTimer);
    if (!idleShown_) return;
    idleShown_ = false;
    idleCaption_.clear();
    ::ShowWindow(edit, SW_SHOW);
    RepaintCustomElements();
    parts_.inputLine.FocusInput();
    return;
  }
  const String text = parts_.families().InfoLineText();
  if (layout_.displayType > kDisplayMedium) {
    // A negative savedSelStart_ means that nothing is saved. The timer comes through here again,
    // and without this test the second round would save the information over the user's text.
    if (!idleShown_ && savedSelStart_ < 0) {
      savedInput_ = parts_.inputLine.InputText();
      DWORD start = 0, end = 0;
      ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      savedSelStart_ = static_cast<int>(start);
      savedSelLength_ = static_cast<int>(end - start);
    }
    idleShown_ = true;
    idleInfoText_ = text;
    parts_.inputLine.SetInputText(text);
    if (HasAlphaWindow() && !Settings.hide) RefreshAlphaSkin();
  } else {
    idleShown_ = true;
    idleCaption_ = text;
    ::ShowWindow(edit, SW_HIDE);
  }
  RepaintCustomElements();
  // Each tick stops the timer and calls this method again, which starts it anew, so the text is
  // fetched about once a second until idleShown_ is cleared.
  window_.StartTimer(kTimeTimer, kTimeMs, [this] {
    window_.StopTimer(kTimeTimer);
    if (!parts_.flags.MainWindowClosing && idleShown_) DisplayIdleInfo(true);
  });
}

void TLauncherView::RestoreInputAfterIdleInfo(bool forceKeepInput) {
  window_.StopTimer(kTimeTimer);
  if (layout_.displayType <= kDisplayMedium || forceKeepInput || savedSelStart_ < 0) return;
  parts_.inputLine.SetInputText(savedInput_);
  // EM_SETSEL wants an end rather than a length: a saved start of 2 with a length of 3 selects
  // from 2 to 5. The start is then set to -1, so the next idle display saves afresh.
  if (HWND edit = parts_.edit) ::SendMessageW(edit, EM_SETSEL, savedSelStart_, savedSelStart_ + savedSelLength_);
  savedSelStart_ = -1;
  savedInput_.clear();
}

void TLauncherView::ShowInfoOnFocus() {
  window_.StopTimer(kFocusTimer);
  // This timer is left running; FocusTimerTick stops it as soon as the line no longer holds
  // untouched information.
  window_.StartTimer(kFocusTimer, kFocusMs, [this] { FocusTimerTick(); });
  TInputLineState& st = parts_.input.Line().State();
  st.InfoTextInInput = true;
  idleInfoText_ = parts_.families().InfoLineText();
  parts_.input.SetNewWord(idleInfoText_, true, Settings.listbehaveslikedropdown);
  st.LastSetText = parts_.inputLine.InputText();
}

void TLauncherView::StopFocusTimer() { window_.StopTimer(kFocusTimer); }
void TLauncherView::StopTimeTimer() { window_.StopTimer(kTimeTimer); }

void TLauncherView::FocusTimerTick() {
  TInputLineState& st = parts_.input.Line().State();
  HWND edit = parts_.edit;
  DWORD start = 0, end = 0;
  if (edit) ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const String text = parts_.inputLine.InputText();
  // A selection over the whole text is the sign that the user has not touched the information: 12
  // characters must be selected from 0 to 12. Typing or moving the caret breaks this, and the
  // renewal ends. An empty line also passes, as 0 equals 0, so it is dealt with separately below.
  const bool allSelected = start == 0 && end == text.size();
  if (allSelected && window_.Visible() && st.InfoTextInInput) {
    if (text.empty()) {
      st.InfoTextInInput = false;
      window_.StopTimer(kFocusTimer);
      return;
    }
    if (parts_.flags.MainWindowClosing) return;
    idleInfoText_ = parts_.families().InfoLineText();
    parts_.input.SetNewWord(idleInfoText_, true, true);
    st.InfoTextInInput = true;
    return;
  }
  st.InfoTextInInput = false;
  window_.StopTimer(kFocusTimer);
}

// --- Alpha window ------------------------------------------------------------------------------------------

bool TLauncherView::HasAlphaWindow() const { return AlphaForm() != nullptr; }

// Shown without activation, because the focus has to stay with the launcher's window and its input
// line.
void TLauncherView::ShowAlphaWindow() {
  if (TAlpha* a = AlphaForm(); a && a->Handle()) ::ShowWindow(a->Handle(), SW_SHOWNOACTIVATE);
}

void TLauncherView::HideAlphaWindow() {
  if (TAlpha* a = AlphaForm(); a && a->Handle()) ::ShowWindow(a->Handle(), SW_HIDE);
}

void TLauncherView::FollowMainWindow() {
  TAlpha* a = AlphaForm();
  if (!a || !a->Handle() || !window_.Handle()) return;
  RECT r{}, ar{};
  ::GetWindowRect(window_.Handle(), &r);
  ::GetWindowRect(a->Handle(), &ar);
  // Only the position is followed, not the size, and corners that already agree cause no further
  // window messages.
  if (r.left != ar.left || r.top != ar.top)
    ::SetWindowPos(a->Handle(), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLauncherView::RefreshAlphaSkin(bool dofocus) {
  if (layout_.displayType != kDisplayAlpha || IsScaledBuild()) return;
  HWND wnd = window_.Handle();
  // Handling messages can run other code, so AlphaForm() is asked only afterwards. The launcher's
  // own window is painted at once, before the alpha window is refreshed.
  Application().ProcessMessages();
  ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!AlphaForm()) {
    // The skin reader loaded the picture premultiplied, as the layered window wants it.
    const TPixels32 pixels = skinPicture_.Pixels();
    if (pixels.width <= 0) return;
    TAlpha* a = CreateAlphaWindow(wnd, pixels, skinPicture_.Premultiplied());
    if (!a) return;
    // The two callbacks below capture this object, which is why the destructor takes the alpha
    // window down before the members go.
    a->OnSourceMoved = [] {
      if (CmdForm && CmdForm->Visible()) CmdForm->SetListPos();
    };
    a->OnQuickSecondPress = [this] { parts_.input.List().DismissListCustomElements(true, true); };
    a->OnPopupMenu = [this](POINT at) { parts_.popupMainMenu(at); };
    // Files dropped where the alpha window lies over the line still arrive.
    TWinDroppedFiles& drops = parts_.input.Drops();
    drops.AcceptDropsOn(parts_.edit);
    if (Settings.stayontop) drops.AcceptAlphaDropsOn(a->Handle());
    // HasAlphaWindow() has just become true, and only a new SetBlend gives the launcher's window
    // the colour key that makes the skin below it visible.
    SetBlend(true);
  }
  if (TAlpha* a = AlphaForm()) a->MyRefresh(dofocus);
}

void TLauncherView::RemoveAlphaWindow(bool force) {
  // Without force the window goes only once the type has left alpha. The drop target is withdrawn
  // while the window still exists, and SetBlend comes last so that it finds no alpha window and
  // drops the colour key.
  if (!force && (Settings.skintype == kDisplayAlpha || !HasAlphaWindow())) return;
  parts_.input.Drops().AcceptAlphaDropsOn(nullptr);
  DestroyAlphaWindow();
  SetBlend(true);
}

// Serves the destructor, so the blend of the launcher's window is not adjusted any more.
void TLauncherView::FreeAlphaWindow() {
  parts_.input.Drops().AcceptAlphaDropsOn(nullptr);
  DestroyAlphaWindow();
}

}  // namespace qx
