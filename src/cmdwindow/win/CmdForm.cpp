/*
 * Runs the command window, a layered popup placed by the launcher that shows the result list, a
 * read-only text output, an editor and a pin picture. DisplayList is the main path: it lays the
 * window out when needed, places it, and lets Refill copy ListContent into rows and repaint the
 * places that look different. The list control holds no rows itself; it asks for texts by index
 * and paints through DrawRow, while icons and titles are looked up later from a timer. The state
 * lives in Impl, which Create makes before the window. Settings, SkinState, ListContent and
 * CurrentItem are shared globals.
 */
#include "cmdwindow/win/CmdForm.h"
#include "ui/Form.h"
#include "ui/PaintScope.h"
#include "ui/Picture.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cmdwindow/win/CmdFormImpl_win.h"
#include "matching/ListContent.h"
#include "support/Messages.h"
#include "skin/Skin.h"
#include "skin/win/DesignDraw_win.h"
#include "skin/win/IconsDraw_win.h"
#include "skin/win/Skin_win.h"
#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/KeyTiming.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

TCmdForm* CmdForm = nullptr;

namespace {

constexpr COLORREF kKeyColor = RGB(255, 0, 255);  // fuchsia: see-through
// Used for both the list and the memo, which are separate windows with separate procedures.
constexpr UINT_PTR kListSubclass = 0x51584331;    // "QXC1"
constexpr int kListId = 101;
constexpr UINT_PTR kRowLookTimer = 0x51584C4B;  // "QXLK"

int FontHeight(HGDIOBJ font) { return GetFontPixelHeight(static_cast<HFONT>(font)); }

}  // namespace

TDpi CmdFormDpi() { return TDpi{IsScaledBuild(), ScreenPixelsPerInch()}; }

// Gives a text the CR LF breaks that an EDIT control needs. For "a\nb" the join yields
// "a\r\nb\r\n", and the last two characters are cut because the text had no final break; "a\n"
// keeps its break.
String WithCrLf(StringView text) {
  String joined = JoinLines(SplitLines(text), u"\r\n");
  // JoinLines ends every line; a final break stays only when the text had one.
  const bool endsWithBreak = !text.empty() && (text.back() == u'\n' || text.back() == u'\r');
  if (!endsWithBreak && joined.size() >= 2) joined.resize(joined.size() - 2);
  return joined;
}

// --- Panels --------------------------------------------------------------------------

bool TCmdPanel::Create(HWND parent, int x, int y, int w, int h, bool visible) {
  const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
  return CreateHandle(L"TQxCmdPanel", u"", style, 0, parent, x, y, w, h);
}

// The colour is stored even without a window, so it may be set before Create; a repaint is asked
// for once there is a handle.
void TCmdPanel::SetColor(COLORREF c) {
  color = c;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TCmdPanel::SetText(const String& text) {
  text_ = text;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT TCmdPanel::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // The hook sees a message before the panel does. True ends the handling with the hook's result;
  // false lets the panel go on, so a hook can watch mouse messages without swallowing them.
  if (hook && hook(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so a separate erase would just add flicker.
      return 1;
    case WM_PAINT: {
      const PaintScope paint(Handle());
      HDC dc = paint.Dc();
      RECT rc{};
      ::GetClientRect(Handle(), &rc);
      ::SetDCBrushColor(dc, color);
      ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
      // The picture goes over the colour at its own size from the top left corner, and the text is
      // drawn on top of it. The bitmap is selected out again before the memory DC is deleted, as
      // it outlives this paint.
      if (picture) {
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, picture);
        BITMAP bm{};
        ::GetObjectW(picture, sizeof bm, &bm);
        ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
      }
      if (!text_.empty()) {
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColor);
        rc.left += textLeft;
        ::DrawTextW(dc, W(text_), static_cast<int>(text_.size()), &rc, textFormat);
        if (old) ::SelectObject(dc, old);
      }
      return 0;
    }
    case WM_SETCURSOR:
      // Returning TRUE ends the search for a cursor; otherwise the default handling would put back
      // the one of the window class.
      if (cursor && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(cursor);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

// --- Creation ------------------------------------------------------------------------------

TCmdForm::TCmdForm() = default;

// The window has to go in the body, while d_ still exists, because members are destroyed after it.
TCmdForm::~TCmdForm() {
  // The children call back into the rows and fonts while they go.
  DestroyHandle();
}

// When the window already exists, the call returns true and ignores the given hosts. The Impl must
// be in place before CreateHandle, because OnCreate builds the children inside it while the window
// is being made.
bool TCmdForm::Create(HWND owner, const TCmdFormHosts& hosts) {
  if (HandleAllocated()) return true;
  d_ = std::make_unique<Impl>(*this, hosts);
  // The list's scroll-bar mode is read when the list is created.
  TBmpListBox::SetHideScrollBars(Settings.listnoscrollbar);
  // The 316 scaled units of width are the panel's 300 plus 8 on each side; Layout replaces these
  // starting sizes. WS_EX_TOOLWINDOW keeps the popup off the taskbar, and WS_EX_LAYERED is what
  // makes the key colour below work.
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kCmdWindowClass), u"Quorelix", WS_POPUP | WS_CLIPCHILDREN,
                    WS_EX_TOOLWINDOW | WS_EX_LAYERED, owner, 0, 0, ScaleDpi(316), ScaleDpi(262)))
    return false;
  ::SetLayeredWindowAttributes(Handle(), kKeyColor, 255, LWA_COLORKEY);
  if (Settings.stayontop) SetTopmost(Handle(), true);
  if (Settings.autodropdown) {
    if (Settings.startautoshow) {
      ::ShowWindow(d_->list.Handle(), SW_HIDE);
      d_->pinPanel.Hide();
    }
    hosts.input.ProcessInput(TInputAction::Refresh);
  }
  if (Settings.browserpreload && !Settings.startautoshow) hosts.rows.PreloadBrowser();
  return true;
}

void TCmdForm::OnCreate() {
  if (d_) d_->CreateChildren();
}

// Builds the children. The list, the memo and the pin panel are made on bg and not on the form, so
// their requests to a parent arrive at bg, where the hook answers them. ApplyColors comes last
// because it touches these children.
void TCmdForm::Impl::CreateChildren() {
  HWND h = form.Handle();
  bg.Create(h, ScaleDpi(8), ScaleDpi(8), ScaleDpi(300), ScaleDpi(249), true);
  // WS_EX_COMPOSITED has the system paint the panel's descendants together through a buffer,
  // against flicker. It is used for draw modes above 3.
  if (Settings.drawmode > 3)
    ::SetWindowLongPtrW(bg.Handle(), GWL_EXSTYLE, ::GetWindowLongPtrW(bg.Handle(), GWL_EXSTYLE) | WS_EX_COMPOSITED);
  bg.hook = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) -> bool {
    switch (msg) {
      // A read-only edit asks for its colours with the STATIC message, an editable one with the
      // EDIT message. The returned brush must outlive the call, so backBrush keeps it.
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lp) == memo) {
          HDC dc = reinterpret_cast<HDC>(wp);
          ::SetTextColor(dc, static_cast<COLORREF>(Settings.textcolor));
          ::SetBkColor(dc, static_cast<COLORREF>(Settings.textbackcolor));
          result = reinterpret_cast<LRESULT>(backBrush.get());
          return true;
        }
        return false;
      case WM_LBUTTONDOWN:
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // The drag code works in the form's client coordinates, whichever window got the mouse.
        // With a frame of 8 pixels, the point 0,0 on bg becomes 8,8.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ::MapWindowPoints(bg.Handle(), form.Handle(), &p, 1);
        if (msg == WM_LBUTTONDOWN) DragDown(p, bg.Handle());
        else if (msg == WM_MOUSEMOVE) DragMove(p);
        else DragUp();
        return false;
      }
      case WM_SETCURSOR:
        // Children pass this message up to their parent with their own handle in wParam. The test
        // for bg's handle leaves the cursors of the list and the memo alone.
        if (reinterpret_cast<HWND>(wp) == bg.Handle() && SetZoneCursor()) {
          result = TRUE;
          return true;
        }
        return false;
      default:
        return false;
    }
  };
  HWND panel = bg.Handle();

  list.OnDrawItem = [this](TBmpListBox&, HDC dc, int index, const RECT& rect, UINT state) {
    DrawRow(dc, index, rect, state);
  };
  // Refill changes rows before it changes the control's count, so an index past the end can be
  // asked for; it gets an empty text.
  list.CreateOwnerRows(panel, kListId, 0, 0, ScaleDpi(300), ScaleDpi(249), ScaleDpi(17), [this](int index) {
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)].text : String();
  });
  SetSubclass(list.Handle(), &Impl::ListProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));

  // Created without WS_VISIBLE, so the text output starts hidden. ES_NOHIDESEL keeps a selection
  // visible after the focus has moved on.
  memo = ::CreateWindowExW(0, L"EDIT", L"",
                           WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                           0, 0, ScaleDpi(300), ScaleDpi(249), panel, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // The negative height asks for characters of 11 scaled pixels, not for a line cell of that
  // height. An EDIT control does not own its font, so memoFont holds it.
  memoFont.reset(::CreateFontW(-ScaleDpi(11), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                               Settings.cleartype ? CLEARTYPE_QUALITY : DEFAULT_QUALITY, 0, L"Segoe UI"));
  ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(memoFont.get()), FALSE);
  SetSubclass(memo, &Impl::MemoProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));

  pinPanel.Create(panel, 0, 0, ScaleDpi(41), ScaleDpi(41), false);
  pinPanel.color = RGB(0, 128, 0);
  pinPanel.cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  pinPanel.hook = [this](UINT msg, WPARAM, LPARAM, LRESULT&) -> bool {
    if (msg == WM_LBUTTONDBLCLK) PickPinPicture();
    return false;
  };

  CreateEditor();
  ApplyColors();
}

// Reads the settings anew, so it can run after any change, and Layout calls it each time. The memo
// has no colour of its own to set: it is invalidated so that its next paint asks bg for the new
// brush.
void TCmdForm::Impl::ApplyColors() {
  const auto back = static_cast<COLORREF>(Settings.textbackcolor);
  backBrush.reset(::CreateSolidBrush(back));
  bg.SetColor(back);
  list.SetColor(back);
  list.SetFontColor(SkinState.listTextColor);
  if (memo) ::InvalidateRect(memo, nullptr, TRUE);
}

// --- Painting the window ---------------------------------------------------------------------

LRESULT TCmdForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (!d_) return TForm::OnMessage(msg, wp, lp);
  Impl& d = *d_;
  switch (msg) {
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DPICHANGED:
      // The monitors' work areas may have moved.
      d.placedFor.reset();
      break;
    case WM_CLOSE:
      // The window is just hidden. The default handling would destroy it, and with it the rows'
      // list and the other children that the next display uses.
      Hide();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // The corners stay in the key colour, so the frame looks rounded.
      const PaintScope paint(Handle());
      HDC dc = paint.Dc();
      RECT rc{};
      ::GetClientRect(Handle(), &rc);
      const int px = ScaleDpi(1);
      const auto brush = static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
      ::SetDCBrushColor(dc, kKeyColor);
      ::FillRect(dc, &rc, brush);
      ::SetDCBrushColor(dc, static_cast<COLORREF>(Settings.windowcolor));
      if (Settings.borderstyle == 1) {
        ::FillRect(dc, &rc, brush);
      } else {
        // The two rectangles overlap and leave out a square of px at each corner. With px 1 and a
        // client of 316 by 262, tall covers rows 1 to 260 over the full width and wide covers
        // columns 1 to 314 over the full height, so the four corner pixels stay see-through.
        const RECT tall{0, px, rc.right, rc.bottom - px};
        const RECT wide{px, 0, rc.right - px, rc.bottom};
        ::FillRect(dc, &tall, brush);
        ::FillRect(dc, &wide, brush);
      }
      return 0;
    }
    // An lParam of 0 means that a ShowWindow call caused this. Other values report changes of the
    // owner, such as its being minimized, and leave the arrow as it is.
    case WM_SHOWWINDOW:
      // FormHide: the launcher's arrow points down again.
      if (!wp && lp == 0) {
        d.hosts.window.DrawArrowButton(false);
        if (IsOneWindowSkin(Settings)) d.hosts.window.RepaintLauncher();
      }
      break;
    case WM_LBUTTONDOWN:
      d.DragDown(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, Handle());
      return 0;
    case WM_MOUSEMOVE:
      d.DragMove(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONUP:
      d.DragUp();
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wp) == Handle() && LOWORD(lp) == HTCLIENT && d.SetZoneCursor()) return TRUE;
      break;
    // lParam names the window that gains the capture. When it is neither the form nor bg, where
    // drags start, the drag ends, so that later mouse moves do not carry it on.
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != Handle() && reinterpret_cast<HWND>(lp) != d.bg.Handle())
        d.drag = TDragZone::None;
      break;
    default:
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

// --- Display ---------------------------------------------------------------------------------

std::vector<String> TCmdForm::Impl::RowTexts() const {
  std::vector<String> out;
  out.reserve(rows.size());
  for (const TCmdRow& r : rows) out.push_back(r.text);
  return out;
}

std::vector<String> TCmdForm::Impl::RowNumbers() const {
  std::vector<String> out;
  out.reserve(rows.size());
  for (const TCmdRow& r : rows) out.push_back(r.number);
  return out;
}

// A font name from the skin wins over the one in the settings, and titles stay at size 8 whatever
// the list's size is. The control must be told about the new list font, since its old handle is no
// longer good.
void TCmdForm::Impl::MakeListFonts() {
  const String name = SkinState.listFontName.empty() ? Settings.fontname : SkinState.listFontName;
  const int size = Settings.listfontsize;
  listFont = CreateSettingsFont(name, size, false, Settings.fontcharset, Settings.cleartype);
  boldFont = CreateSettingsFont(name, size, true, Settings.fontcharset, Settings.cleartype);
  titleFont = CreateSettingsFont(name, 8, false, Settings.fontcharset, Settings.cleartype);
  ::SendMessageW(list.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(listFont.get()), FALSE);
}

// Sizes the window and its children for the given width. The order matters: row metrics are
// measured from the fonts, the row height follows from the metrics, the panel height from the row
// height, and the windows are sized from that. bgWidth is kept so that DisplayList can notice a
// new width.
void TCmdForm::Impl::Layout(int width, int newHeight, bool callerIsList, const String& sender) {
  const TDpi dpi = CmdFormDpi();
  TSettings& s = Settings;
  bgWidth = width;
  MakeListFonts();
  ::SendMessageW(list.Handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(ScaleDpi(s.listrowheight), 0));
  // Zero means not measured yet. Measuring may change Settings.listrowheight itself, so the item
  // height is sent to the list a second time.
  if (rowTextHeight == 0) {
    const TRowMetrics m =
        MeasureRowMetrics(s, FontHeight(s.listbolditems ? boldFont.get() : listFont.get()), FontHeight(titleFont.get()), dpi);
    s.listrowheight = m.listrowheight;
    rowTextHeight = m.rowTextHeight;
    rowTextTop = m.rowTextTop;
    ::SendMessageW(list.Handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(ScaleDpi(s.listrowheight), 0));
  }
  ApplyColors();

  const int border = ListBorderSize(SkinState, dpi);
  const bool oneWindow = IsOneWindowSkin(s);
  TListPanelInput in;
  in.newHeight = newHeight;
  in.listBorder = border;
  in.rowHeight = ScaleDpi(s.listrowheight);
  // Counted in ListContent and not in rows, because DisplayList lays out before Refill, while rows
  // still hold the previous content.
  in.rowCount = ListContent.Count();
  in.callerIsList = callerIsList;
  in.customVisible = form.AnyCustomElementVisible();
  in.pinVisible = IsShown(pinPanel.Handle());
  in.pinHeight = pinHeight;
  bgHeight = ListPanelHeight(in, s, dpi);

  const RECT launcher = hosts.window.LauncherBounds();
  const int clientWidth = SkinState.listWidth != 0 ? SkinState.listWidth : launcher.right - launcher.left;
  // In a one-window skin the panel starts at the very top, so there is a border at the bottom
  // alone. With a panel of 200 and a border of 8 the window is 208 high, otherwise 216.
  const int clientHeight = bgHeight + (oneWindow ? border : 2 * border);
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, clientWidth, clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(bg.Handle(), nullptr, border, oneWindow ? 0 : border, width, bgHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(list.Handle(), nullptr, 0, 0, width, bgHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(memo, nullptr, 0, 0, width, bgHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(editPanel.Handle(), nullptr, 0, 0, width, bgHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutEditPanel();

  list.forcenodoublebuffer = s.drawmode == 0;
  list.arrowcolor = static_cast<COLORREF>(s.windowcolor);
  list.arrowshadowcolor = SkinState.listTextColor;
  list.arrowtoppadding = ScaleDpi(8);
  list.arrowbottompadding = ScaleDpi(9);
  list.arrowrightpadding = ScaleDpi(11);
  if (IsShown(pinPanel.Handle())) PositionPinImage();
  // Placing the picture reads bgWidth and bgHeight, so it has to follow the sizing above.
  ApplyListPicture(sender, callerIsList);
  layoutDirty = false;
}

// Remembers the last file reported, so that repeated layouts with the same unreadable file give
// one notice. Another file is reported again and takes its place.
void TCmdForm::Impl::TellOnce(String& told, const String& file, const String& text) {
  if (told == file) return;
  told = file;
  hosts.window.Toast(text);
}

// Picks the list's background picture and loads it when the path differs from the last one. A tile
// picture wins over listPicture, which counts in unscaled builds and with skin types other than 0,
// 1 and 4. With an unchanged path, a kept picture may still be fitted to a new size.
void TCmdForm::Impl::ApplyListPicture(const String& sender, bool callerIsList) {
  const TSettings& s = Settings;
  const bool stretch = SkinState.listFillMode == u"stretch";
  auto stretchOver = [&](const TPicture& picture) {
    list.SetFillmode(TBackgroundFillmode::bfm_Stretch);
    list.SetBackground(picture.Bitmap());
  };
  String path;
  if (!IsScaledBuild() && s.skintype != 0 && s.skintype != 1 && s.skintype != 4) path = SkinState.listPicture;
  if (!SkinState.listTilePicture.empty()) {
    path = SkinState.listTilePicture;
    // A resize places the kept picture again for the new sizes.
    if (sender == u"resize" && !SkinState.listTilePosition.empty() && !keptListPicture.Empty() &&
        path == loadedListPicture) {
      PlaceByPosition(keptListPicture);
      if (stretch) stretchOver(keptListPicture);
    }
  }
  // The path is stored before the load, so a file that fails is not read again at each layout.
  // ForceListPictureReload stores a value that differs from real paths to bring the code back in
  // here.
  if (path != loadedListPicture) {
    loadedListPicture = path;
    keptListPicture = TPicture{};
    if (path.empty()) {
      list.SetBackground(nullptr);
      return;
    }
    TPicture picture = TPicture::LoadFromFile(path);
    if (!picture.Bitmap()) {
      TellOnce(listPictureTold, path, u"The list picture \"" + path + u"\" could not be loaded.");
      list.SetBackground(nullptr);
      return;
    }
    // PlaceByPosition sets the background itself when it succeeds; a picture without a place of
    // its own is tiled.
    const bool placed = PlaceByPosition(picture);
    if (!placed) {
      list.SetFillmode(TBackgroundFillmode::bfm_Tile);
      list.SetBackground(picture.Bitmap());
    }
    // Comes last on purpose: the fill mode "stretch" replaces a placed or tiled background.
    if (stretch) stretchOver(picture);
    // A placed or stretched picture depends on the list's size and is kept for the next resize. A
    // plainly tiled one does not, so it is not kept.
    if (placed || stretch) keptListPicture = std::move(picture);
    return;
  }
  // A list that follows its rows stretches the picture over its new size.
  if (!s.listfixedsize && !keptListPicture.Empty() && list.Background() && stretch && callerIsList)
    stretchOver(keptListPicture);
}

// Draws the picture where the skin puts it, into a new bitmap in the list's colour, and makes that
// the background. False, with the list's background untouched, when the position does not apply or
// there is no bitmap.
bool TCmdForm::Impl::PlaceByPosition(const TPicture& picture) {
  const TSettings& s = Settings;
  const TDpi dpi = CmdFormDpi();
  TListPictureInput in;
  in.position = SkinState.listTilePosition;
  in.positioned = s.skintype == 4;
  in.pictureWidth = picture.Width();
  in.pictureHeight = picture.Height();
  in.listWidth = bgWidth;
  in.listHeight = bgHeight;
  in.skinHeight = ListPictureSkinHeight(hosts.window.SkinImageHeight(), IsOneWindowSkin(s), WindowBorderSize(SkinState, dpi),
                                        ListBorderSize(SkinState, dpi), dpi);
  const TListPicturePlace place = qx::PlaceListPicture(in);
  if (!place.applies || !picture.Bitmap()) return false;
  // The background in the list's colour with the picture drawn into it.
  HDC screen = ::GetDC(list.Handle());
  // Made compatible with the list's DC: a fresh memory DC holds a monochrome bitmap and would
  // yield another monochrome one. Sizes below 1 are raised to 1.
  UniqueGdiObject background(::CreateCompatibleBitmap(screen, std::max(place.backgroundWidth, 1),
                                                      std::max(place.backgroundHeight, 1)));
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(list.Handle(), screen);
  HGDIOBJ old = ::SelectObject(dc, background.get());
  const RECT all{0, 0, place.backgroundWidth, place.backgroundHeight};
  UniqueGdiObject brush(::CreateSolidBrush(static_cast<COLORREF>(s.textbackcolor)));
  ::FillRect(dc, &all, static_cast<HBRUSH>(brush.get()));
  PaintPlacedPicture(dc, place.backgroundWidth, place.backgroundHeight, picture.Bitmap(), place.list, place.halftone);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // The bitmap has left the memory DC by now; it could not be selected into another DC before
  // that.
  list.SetFillmode(TBackgroundFillmode::bfm_Tile);
  list.SetBackground(static_cast<HBITMAP>(background.get()));
  if (place.launcherShares) hosts.window.ShareListPicture(picture.Bitmap(), place.launcher, place.halftone);
  return true;
}

namespace {
// Looks at the window's own style bit. IsWindowVisible also asks the parents, so the list would
// count as hidden whenever the command window is.
bool HasVisibleStyle(HWND h) { return (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; }
}  // namespace

// Leaves one empty row and not none, so that rows and the list's count agree on 1. GetListWord
// refuses such a row.
void TCmdForm::Impl::ClearRows() {
  rows.clear();
  rows.emplace_back();
  list.Clear();
  list.SetCount(1);
  // Never equal to real content, so the next display refills.
  static const String kNotShown(u"l");
  shownListText = kNotShown;
}

namespace {

// What a row shows at its place, icon aside: equal pictures need no paint.
bool SamePicture(const TCmdRow& before, const TCmdRow& now, const String& nowShown) {
  // paintedShown is the text the last paint really drew. The search text can change what is drawn
  // while row.text stays the same, so comparing row.text alone would miss it.
  return before.text == now.text && before.number == now.number && before.looked == now.looked &&
         before.title == now.title && before.paintedShown == nowShown;
}

}  // namespace

// Replaces rows with the current ListContent and repaints just what looks different. What the rows
// in view showed, and the region still waiting for paint, are recorded first, because the old rows
// are then taken apart: new rows of the same look inherit their icons and titles. The comparison
// at the end runs by place on the screen, not by row identity.
void TCmdForm::Impl::Refill(const String& joined) {
  HWND h = list.Handle();
  const int count = ListContent.Count();
  std::vector<String> texts;
  texts.reserve(static_cast<size_t>(count));
  for (const auto& row : ListContent) texts.push_back(row.text);
  const std::vector<String> numbers = ListRowNumbers(texts);

  // What the rows in view showed, to paint again only the places that change.
  const int top = list.TopIndex();
  const int height = list.ItemHeight();
  RECT client{};
  ::GetClientRect(h, &client);
  // The extra 1 counts a last row that is partly in view: a client height of 249 with rows of 17
  // has 14 whole rows, so 15 places are checked.
  const int inView = height > 0 ? static_cast<int>(client.bottom) / height + 1 : 0;
  struct TShown {
    TCmdRow row;  // text, number, look and title only
    HICON icon = nullptr;
  };
  std::vector<TShown> shownBefore;
  for (int i = top; i < top + inView && i < static_cast<int>(rows.size()); ++i) {
    const TCmdRow& r = rows[static_cast<size_t>(i)];
    TShown& s = shownBefore.emplace_back();
    s.row.text = r.text;
    s.row.number = r.number;
    s.row.looked = r.looked;
    s.row.title = r.title;
    s.row.paintedShown = r.paintedShown;
    // Kept for comparison alone. The old icons are not destroyed before this function ends, so an
    // equal handle really means the same icon.
    s.icon = r.icon.get();
  }
  UniqueGdiObject pending(::CreateRectRgn(0, 0, 0, 0));
  // This paint request has to be saved because ValidateRect below drops it. Results above
  // NULLREGION are the simple and complex regions; an error is lower.
  const bool hadPending = pending && ::GetUpdateRgn(h, static_cast<HRGN>(pending.get()), FALSE) > NULLREGION;

  // The looks of the rows shown until now, for new rows of the same look.
  std::vector<TCmdRow> old = std::move(rows);
  rows.clear();
  // A look's key starts with its row's text: rows of other texts need no key.
  std::unordered_map<String, TCmdRow*> looks;
  // The views point into the texts of the old rows. That holds because the loop below moves other
  // members out of those rows, but never the text.
  std::unordered_set<StringView> lookedTexts;
  for (TCmdRow& r : old)
    if (r.looked)
      if (auto key = RowLookKey(r.text, r.item.get())) {
        // When two old rows have the same key, emplace keeps the first; the other one's icon goes
        // back with the unused ones.
        looks.emplace(std::move(*key), &r);
        lookedTexts.insert(r.text);
      }
  const bool typedFolder = IsLocalPathLike(ListSearchText);
  rows.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TCmdRow& row = rows[static_cast<size_t>(i)];
    row.text = texts[static_cast<size_t>(i)];
    row.item = CloneItem(ListContent.Objects(i));
    row.number = numbers[static_cast<size_t>(i)];
    // A cheap test on the text first, so that a key is built just for rows that have a chance of a
    // match.
    if (!lookedTexts.contains(row.text)) continue;
    const std::optional<String> key = RowLookKey(row.text, row.item.get());
    if (!key) continue;
    const auto kept = looks.find(*key);
    // A look made under another network permission is not taken over; the row is looked up again
    // under the present rule.
    if (kept == looks.end() || kept->second->lookedNetwork != RowAllowsNetwork(row.text, Settings, typedFolder))
      continue;
    TCmdRow& from = *kept->second;
    // The copy the look was made on keeps what the look-up stored in it.
    row.item = std::move(from.item);
    row.looked = true;
    row.lookedNetwork = from.lookedNetwork;
    row.lookTitle = std::move(from.lookTitle);
    row.title = std::move(from.title);
    row.titleFor = std::move(from.titleFor);
    row.icon = std::move(from.icon);
    // The look's parts have been moved out, so it can serve one row. A second new row with the
    // same key finds nothing and gets its own look-up.
    looks.erase(kept);
  }
  // Empty content is shown as a single empty row, the state ClearRows leaves too.
  if (rows.empty()) rows.emplace_back();
  shownListText = joined;
  // The icons of rows no longer shown are given back after the key's paint:
  // each costs a trip to the server under Wine.
  std::vector<UniqueIcon> unused;
  for (TCmdRow& r : old)
    if (r.icon) unused.push_back(std::move(r.icon));
  // The icons sit behind a shared_ptr because capturing a vector of move-only handles directly
  // would make the lambda impossible to copy.
  if (!unused.empty())
    Application().Post([icons = std::make_shared<std::vector<UniqueIcon>>(std::move(unused))] { icons->clear(); });

  // The list holds no rows of its own: only their count changes.
  const int before = list.Count();
  if (before != static_cast<int>(rows.size())) {
    list.SetCount(static_cast<int>(rows.size()));
    // A shorter list may leave its top past the last page.
    if (static_cast<int>(rows.size()) < before) list.SetTopIndex(list.TopIndex());
  }

  // After a scroll the recorded places no longer stand for the same positions, and without a row
  // height no places can be worked out, so the whole list is painted.
  if (list.TopIndex() != top || height <= 0) {
    ::InvalidateRect(h, nullptr, TRUE);
    return;
  }
  // Only the places whose picture changed are painted again. They are
  // gathered first and handed to the list in at most two calls: each call
  // is a trip to the server under Wine.
  const int lineWidth = hosts.window.InputLineWidth();
  UniqueGdiObject erased(::CreateRectRgn(0, 0, 0, 0));
  UniqueGdiObject changed(::CreateRectRgn(0, 0, 0, 0));
  if (!erased || !changed) {
    ::InvalidateRect(h, nullptr, TRUE);
    return;
  }
  const auto add = [](const UniqueGdiObject& to, const RECT& r) {
    const HRGN rgn = static_cast<HRGN>(to.get());
    HRGN part = ::CreateRectRgnIndirect(&r);
    if (part) ::CombineRgn(rgn, rgn, part, RGN_OR);
    if (part) ::DeleteObject(part);
  };
  // Areas that were already waiting are painted again with an erase, whatever the comparison says
  // about them.
  if (hadPending)
    ::CombineRgn(static_cast<HRGN>(erased.get()), static_cast<HRGN>(pending.get()), nullptr, RGN_COPY);
  // k is a row and at its place in view. With top 10 and a height of 17, row 12 has place 2 and
  // covers 34 to 51.
  for (int k = top; k < top + inView; ++k) {
    const size_t at = static_cast<size_t>(k - top);
    RECT r{0, (k - top) * height, client.right, (k - top + 1) * height};
    if (k >= static_cast<int>(rows.size())) {
      // Below the last row: the list's colour where rows were.
      if (at < shownBefore.size()) add(erased, r);
      continue;
    }
    const TCmdRow& now = rows[static_cast<size_t>(k)];
    const String shown = ShownRowText(now.text, ListSearchText, lineWidth);
    if (at >= shownBefore.size() || !SamePicture(shownBefore[at].row, now, shown) ||
        shownBefore[at].icon != now.icon.get())
      add(changed, r);
  }
  ::ValidateRect(h, nullptr);
  // Whatever the count change had invalidated has just been dropped, so that the two gathered
  // regions alone are painted. Emptied places need an erase; changed rows go without one, which
  // avoids a flash of background.
  RECT box{};
  if (::GetRgnBox(static_cast<HRGN>(erased.get()), &box) != NULLREGION)
    ::InvalidateRgn(h, static_cast<HRGN>(erased.get()), TRUE);
  if (::GetRgnBox(static_cast<HRGN>(changed.get()), &box) != NULLREGION)
    ::InvalidateRgn(h, static_cast<HRGN>(changed.get()), FALSE);
}

// Brings the window up to date and shows it. callerIsList is true for new results, which also go
// through Refill; other callers just need the layout, the place and a visible window. The sender
// "resize" stops after layout and repaint, and a newHeight above 0 marks the height as set by the
// user.
void TCmdForm::DisplayList(bool doFocus, bool callerIsList, int newHeight, const String& sender) {
  if (!HandleAllocated() || !d_) return;
  Impl& d = *d_;
  const TSettings& s = Settings;
  // A list that follows its rows has no height without any, so the window hides unless a custom
  // element still needs it.
  if (!s.listfixedsize && ListContent.IsEmpty() && callerIsList) {
    if (!AnyCustomElementVisible()) Hide();
    return;
  }
  d.hosts.window.DrawArrowButton(true);
  if (newHeight > 0) {
    d.layoutDirty = true;
    d.userResized = true;
  }
  int width = d.hosts.window.ElementsPanelWidth();
  // Makes up for the two borders being of different size, on both sides: a window border of 5 and
  // a list border of 3 add 4 scaled units.
  if (s.skintype == 4) width += ScaleDpi(2 * SkinState.borderSizeWindow - 2 * SkinState.borderSizeList);
  // A list without a fixed size is laid out each time, because its height depends on the row
  // count. Otherwise a layout runs when one is marked or the width has changed.
  if (d.layoutDirty || width != d.bgWidth || !s.listfixedsize) d.Layout(width, newHeight, callerIsList, sender);
  if (sender == u"resize") {
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return;
  }
  SetListPos();
  if (!callerIsList) {
    // Shown without activation, so that the keyboard stays where it was.
    Show(SW_SHOWNA);
    ::UpdateWindow(Handle());
    return;
  }
  // The old index would point at some other row after the refill.
  d.list.SetItemIndex(-1);
  std::vector<String> texts;
  texts.reserve(ListContent.Count());
  for (const auto& row : ListContent) texts.push_back(row.text);
  const String joined = JoinedRowText(texts);
  // With the same texts the rows stay, and so do their icons and titles. ClearRows stores a text
  // that cannot match in order to force a refill, and listShownOnce does so for the first display.
  if (joined != d.shownListText || !d.listShownOnce) d.Refill(joined);
  // Only the paint runs now: handling other queued messages here would run
  // the next keystroke in the middle of this one's.
  ::UpdateWindow(d.list.Handle());
  // While the launcher is hidden the rows are still brought up to date, but nothing is shown or
  // focused.
  if (!d.hosts.window.IsLauncherHidden()) {
    // Showing a shown window without activating it changes nothing: skip the call.
    if (!HasVisibleStyle(d.list.Handle())) ::ShowWindow(d.list.Handle(), SW_SHOWNA);
    if (doFocus) {
      Show(SW_SHOW);
      // Must follow Show, because the focus is not set while the window is hidden.
      FocusListAndSelect(FirstSelectedRow(PinnedShown, PinnedList.Count(), s, RowCount()));
    } else if (!HasVisibleStyle(Handle())) {
      Show(SW_SHOWNA);
    }
  }
  if (s.pin && !IsShown(d.pinPanel.Handle())) d.SetPinImage(false, {});
  d.listShownOnce = true;
}

void TCmdForm::ClearList() {
  if (d_) d_->ClearRows();
}

// Moves the window to its place by the launcher. placedFor keeps the rectangles of both after the
// last placement, and while they are the same the monitor is not asked. They cannot reveal a
// changed work area, so the display messages and MarkLayoutDirty clear them.
void TCmdForm::SetListPos() {
  if (!HandleAllocated() || !d_) return;
  const TDpi dpi = CmdFormDpi();
  const RECT launcher = d_->hosts.window.LauncherBounds();
  RECT self{};
  ::GetWindowRect(Handle(), &self);
  const auto same = [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; };
  if (d_->placedFor && same(d_->placedFor->first, launcher) && same(d_->placedFor->second, self)) return;
  MONITORINFO mi{sizeof mi};
  HMONITOR monitor = ::MonitorFromRect(&launcher, MONITOR_DEFAULTTONEAREST);
  // Without monitor data the size of the primary screen stands in, starting at 0,0.
  if (!::GetMonitorInfoW(monitor, &mi)) mi.rcMonitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  TListPlaceInput in;
  in.launcherLeft = launcher.left;
  in.launcherTop = launcher.top;
  in.launcherHeight = launcher.bottom - launcher.top;
  in.windowHeight = self.bottom - self.top;
  in.monitorTop = mi.rcMonitor.top;
  in.monitorBottom = mi.rcMonitor.bottom;
  in.oneWindow = IsOneWindowSkin(Settings);
  in.windowBorder = WindowBorderSize(SkinState, dpi);
  in.skinListTop = SkinState.listTop;
  in.skinListLeft = SkinState.listLeft;
  const TListPlace p = ListWindowPlace(in, dpi);
  if (p.left != self.left || p.top != self.top)
    ::SetWindowPos(Handle(), nullptr, p.left, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::GetWindowRect(Handle(), &self);
  // Stores the rectangle read back after the move, since that is what the next call will compare
  // with.
  d_->placedFor.emplace(launcher, self);
}

void TCmdForm::ForceListPictureReload() {
  // Never a file's path, so the next layout loads the picture.
  static const String kNotLoaded(u"l");
  if (d_) d_->loadedListPicture = kNotLoaded;
}

void TCmdForm::MarkLayoutDirty(bool resetRowMetrics) {
  if (!d_) return;
  d_->layoutDirty = true;
  d_->placedFor.reset();
  // Zero is Layout's sign to measure the rows again, which is needed when something the row
  // metrics depend on has changed.
  if (resetRowMetrics) d_->rowTextHeight = 0;
}

// --- Row painting ------------------------------------------------------------------------------

void TCmdForm::Impl::DrawRow(HDC dc, int index, const RECT& rect, UINT state) {
  if (index < 0 || index >= static_cast<int>(rows.size()) || hosts.window.Closing()) return;
  const TSettings& s = Settings;
  const TDpi dpi = CmdFormDpi();
  TCmdRow& row = rows[index];
  const String shown = ShownRowText(row.text, ListSearchText, hosts.window.InputLineWidth());
  // Refill compares this with the text it would show next to decide whether the place needs a
  // paint.
  row.paintedShown = shown;
  // Painting does no look-ups itself. The row is drawn with what it has, and a later repaint adds
  // the icon and title.
  if (RowNeedsLook(row)) ScheduleRowLooks();
  // The title depends on the text shown. When that text has changed, the title is made again from
  // the stored look-up result, without a new look-up.
  if (row.looked && row.titleFor != shown) {
    row.title = RowTitle(shown, row.item.get(), row.lookTitle, s, *this);
    row.titleFor = shown;
  }
  RECT client{};
  ::GetClientRect(list.Handle(), &client);
  TRowPaint p;
  p.selected = (state & ODS_SELECTED) != 0;
  p.listHasPicture = list.Background() != nullptr;
  p.rowText = row.text;
  p.shownText = shown;
  p.title = row.title;
  p.number = row.number;
  p.icon = row.icon.get();
  p.font = static_cast<HFONT>(listFont.get());
  p.boldFont = static_cast<HFONT>(boldFont.get());
  // A row height of 33 or more gives the title its own small font; at 32, or with listrowmode 1,
  // it uses the list's font.
  const bool twoLine = s.listrowheight > 32 && s.listrowmode != 1;
  p.titleFont = static_cast<HFONT>(twoLine ? titleFont.get() : listFont.get());
  p.layout.r = {rect.left, rect.top, rect.right, rect.bottom};
  p.layout.titleOffset = rowTextHeight;
  p.layout.headerOffset = rowTextTop;
  p.layout.listClientWidth = client.right;
  p.layout.pinVisible = IsShown(pinPanel.Handle());
  if (p.layout.pinVisible) {
    // The pin panel is the list's sibling, so its rectangle is taken on the screen and mapped into
    // the list's coordinates, in which the row is painted.
    RECT pin{};
    ::GetWindowRect(pinPanel.Handle(), &pin);
    ::MapWindowPoints(nullptr, list.Handle(), reinterpret_cast<POINT*>(&pin), 2);
    p.layout.pinWidth = pin.right - pin.left;
    p.layout.pinTop = pin.top;
  }
  PaintResultRow(dc, std::move(p), s, SkinState, dpi, overlay);
}

bool TCmdForm::Impl::RowNeedsLook(const TCmdRow& row) const {
  const TSettings& s = Settings;
  return (s.listicons || s.listtitles) && !row.looked && !row.text.empty() && !IsHeaderRow(row.text);
}

void TCmdForm::Impl::LookUpRow(TCmdRow& row, const String& shown) {
  const keytiming::Scope timing(keytiming::kRowIcons);
  const TSettings& s = Settings;
  // Set whatever the look-up finds, so that a row without an icon or title is not tried again at
  // each paint.
  row.looked = true;
  // Kept with the row so that Refill can tell whether the look still fits the present network
  // rule.
  row.lookedNetwork = RowAllowsNetwork(row.text, s, IsLocalPathLike(ListSearchText));
  const int size = RowIconSize(s);
  lookup.SetLargeIcons(size > kIconSizeSmall);
  TIconLookupContext ctx = lookup.Context();
  const TItemTitleAndIcon look = GetItemTitleAndIcon(row.text, static_cast<int>(row.text.size()), true, false,
                                                     row.item.get(), row.lookedNetwork, size, ctx);
  if (s.listicons && look.icon.kind != TIconKind::None) row.icon = LoadRequestedIcon(look.icon);
  row.lookTitle = look.title;
  row.title = RowTitle(shown, row.item.get(), row.lookTitle, s, *this);
  // Goes with the title just made; DrawRow would otherwise build it again at the next paint.
  row.titleFor = shown;
}

// Several rows may ask during one paint; the flag lets them share a single timer.
void TCmdForm::Impl::ScheduleRowLooks() {
  if (rowLooksScheduled) return;
  rowLooksScheduled = true;
  // A timer comes after the keys and paints already queued: typing goes on
  // first, and the look-ups run when it pauses.
  form.StartTimer(kRowLookTimer, 1, [this] { LookUpShownRows(); });
}

// Looks up the rows in view, one by one. When input is waiting it returns with the timer still
// running and the flag still set, so the next tick goes on; finished rows are skipped by
// RowNeedsLook. The timer stops when the view is done or when nothing can be looked up, and the
// next paint may start it again.
void TCmdForm::Impl::LookUpShownRows() {
  HWND h = list.Handle();
  const int height = list.ItemHeight();
  RECT client{};
  if (!h || hosts.window.Closing() || height <= 0 || !::GetClientRect(h, &client)) {
    form.StopTimer(kRowLookTimer);
    rowLooksScheduled = false;
    return;
  }
  const int top = std::max(list.TopIndex(), 0);
  const int end = std::min(static_cast<int>(rows.size()), top + static_cast<int>(client.bottom) / height + 1);
  for (int i = top; i < end; ++i) {
    TCmdRow& row = rows[static_cast<size_t>(i)];
    if (!RowNeedsLook(row)) continue;
    // A key waiting to be read goes first; the timer comes back for the rest.
    if (HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0) return;
    LookUpRow(row, ShownRowText(row.text, ListSearchText, hosts.window.InputLineWidth()));
    // Just this row is invalidated, so finished rows appear one after another while the rest still
    // wait.
    RECT r{};
    if (::SendMessageW(h, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
      ::InvalidateRect(h, &r, FALSE);
  }
  form.StopTimer(kRowLookTimer);
  rowLooksScheduled = false;
}

// --- Rows and taking them -----------------------------------------------------------------------

int TCmdForm::RowCount() const { return d_ ? static_cast<int>(d_->rows.size()) : 0; }
int TCmdForm::SelectedRow() const { return d_ ? d_->list.ItemIndex() : -1; }

String TCmdForm::RowText(int row) const {
  if (!d_ || row < 0 || row >= RowCount()) return {};
  return d_->rows[static_cast<size_t>(row)].text;
}

// The object belongs to the row. The pointer must not be kept across a refill or ClearList, which
// replace the rows.
const TListObject* TCmdForm::RowObject(int row) const {
  if (!d_ || row < 0 || row >= RowCount()) return nullptr;
  return d_->rows[static_cast<size_t>(row)].item.get();
}

bool TCmdForm::ListHasFocus() const { return d_ && d_->list.Handle() && ::GetFocus() == d_->list.Handle(); }

// The selection is set even in a hidden window; the focus moves just when the window can be seen.
void TCmdForm::FocusListAndSelect(int row) {
  if (!d_) return;
  d_->list.SetItemIndex(row);
  if (::IsWindowVisible(Handle())) ::SetFocus(d_->list.Handle());
}

TBmpListBox& TCmdForm::EntryList() { return d_->list; }
void TCmdForm::ShowEntryList() { ::ShowWindow(d_->list.Handle(), SW_SHOW); }

bool TCmdForm::Impl::FolderExists(const String& path) { return SafeDirectoryExists(path); }

bool TCmdForm::Impl::TakeItem(int row) {
  // Cleared first, so that a row out of range or without an item leaves no old item behind. The
  // new one is a copy, because rows may be replaced while it is in use, and the icon is updated in
  // either case.
  CurrentItem.reset();
  if (row >= 0 && row < static_cast<int>(rows.size())) CurrentItem = CloneItem(rows[static_cast<size_t>(row)].item.get());
  hosts.input.SetIconForCurrentWord();
  return CurrentItem != nullptr;
}

void TCmdForm::Impl::ProcessMessages() { Application().ProcessMessages(); }

// Fills the context for the shared function of the same name and passes it the Impl to act on.
// With no row selected it still goes on, just without an extra extension.
bool TCmdForm::GetListWord(bool isarrow, bool forceExpandEdit, int key) {
  if (!d_) return false;
  Impl& d = *d_;
  TakeRowContext ctx;
  ctx.inputPrefix = ListPrefix;
  const int index = d.list.ItemIndex();
  if (index >= 0 && index < RowCount()) {
    const String& text = d.rows[static_cast<size_t>(index)].text;
    // A header or the empty row of an empty list is no command: a click may
    // select one, but Enter or a double click must not run it.
    if (text.empty() || IsHeaderRow(text)) return false;
    ctx.extraExtension = GetExtraExt(text);
  }
  // The list builder keeps no caret of its own: the taken text is selected whole.
  ctx.rememberedCaret = -1;
  return qx::GetListWord(d, d.keys, ctx, Settings, isarrow, forceExpandEdit, key);
}

// Leaves the list for the input line. Without autodropdown the rows are emptied before the window
// hides, with redrawing off so that the emptied list is not seen. With it the rows stay, and
// CheckListAuto decides about hiding. The focus moves last.
void TCmdForm::RemoveListFocus() {
  if (!d_) return;
  Impl& d = *d_;
  d.list.SetItemIndex(-1);
  if (!Settings.autodropdown) {
    ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    ClearList();
    ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    Hide();
  } else if (d.hosts.input.CheckListAuto()) {
    Hide();
  }
  d.hosts.input.FocusInput();
}

void TCmdForm::TakeNumberedRow(int digit) {
  if (!d_) return;
  const int row = FindNumberedRow(d_->RowNumbers(), digit);
  if (row < 0) return;
  // The digit is matched with the rows' number texts, not with their index. The row found must be
  // selected first, since GetListWord takes the selected one.
  d_->list.SetItemIndex(row);
  GetListWord(false, false, 0);
}

bool TCmdForm::Impl::IsPinnedRowSelected() {
  // The pinned section leads the list, under its header when both header
  // settings are on.
  const int row = list.ItemIndex();
  if (!PinnedShown || row < 0) return false;
  // With the header shown and 3 pinned entries, row 0 is the header and gives -1, rows 1 to 3 give
  // 0 to 2 and count as pinned, and row 4 gives 3 and does not. Without it rows 0 to 2 count.
  const int i = Settings.comboheaders && Settings.pinnedheader ? row - 1 : row;
  return i >= 0 && i < PinnedList.Count();
}

// After the refresh the same index names the row that followed the deleted one. If that index is
// past the end, nothing is selected.
void TCmdForm::Impl::ReselectAfterDelete(int index) {
  if (index >= 0 && index < static_cast<int>(rows.size())) form.FocusListAndSelect(index);
}

void TCmdForm::Impl::DeleteSelectedRow() {
  const int index = list.ItemIndex();
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  // A reference into rows, which the refresh in ProcessInput can replace. Neither this row nor the
  // clip taken from it may be used after that call.
  const TCmdRow& row = rows[static_cast<size_t>(index)];
  if (hosts.rows.KillHist(row.text)) {
    hosts.input.ProcessInput(TInputAction::Refresh);
    ReselectAfterDelete(index);
    return;
  }
  const auto* clip = dynamic_cast<const TMyClipItem*>(row.item.get());
  if (!clip) return;
  for (int i = 0; i < ClipHistory.Count(); ++i) {
    // The row holds a copy, so its address cannot be found in ClipHistory; the entry is matched by
    // its clipb and ts values. The first match is deleted and the loop left, as the later indexes
    // have shifted.
    const TMyClipItem* entry = ClipHistory.Objects(i);
    if (entry && entry->clipb == clip->clipb && entry->ts == clip->ts) {
      ClipHistory.Delete(i);
      hosts.input.ProcessInput(TInputAction::Refresh);
      ReselectAfterDelete(index);
      return;
    }
  }
}

}  // namespace qx
