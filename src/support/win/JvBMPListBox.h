// An owner-drawn list box that can paint a picture behind its items, tiled or
// stretched, and can hide its scroll bars and show small arrows instead.
#pragma once

#include <windows.h>

#include <functional>

#include "support/Text.h"
#include "ui/Handle.h"

namespace qx {

enum class TBackgroundFillmode { bfm_Tile, bfm_Stretch };

class TBmpListBox {
 public:
  // Draws one item; state never holds ODS_FOCUS. Without a handler the item's
  // text is drawn.
  using TDrawItemEvent =
      std::function<void(TBmpListBox& sender, HDC dc, int index, const RECT& rect, UINT state)>;
  // The text of a row of a list whose rows live with its owner.
  using TRowTextEvent = std::function<String(int index)>;

  TBmpListBox() = default;
  ~TBmpListBox();
  TBmpListBox(const TBmpListBox&) = delete;
  TBmpListBox& operator=(const TBmpListBox&) = delete;

  // Creates the list window as a child of parent with fixed rows of
  // itemHeight pixels. The list holds no rows of its own: it knows only their
  // count (SetCount), its owner draws them and tells their texts through
  // rowText, which also answers the list's text messages, from inside the
  // process or outside it. A refill then costs one message, whatever the
  // number of rows. The hidden-scroll-bar mode must be set before.
  bool CreateOwnerRows(HWND parent, int id, int x, int y, int width, int height, int itemHeight,
                       TRowTextEvent rowText);
  HWND Handle() const { return handle_; }

  // The list keeps its own copy of the picture; nullptr removes it.
  void SetBackground(HBITMAP bitmap);
  HBITMAP Background() const { return static_cast<HBITMAP>(background_.get()); }

  TBackgroundFillmode Fillmode() const { return fillmode_; }
  void SetFillmode(TBackgroundFillmode mode);

  COLORREF Color() const { return color_; }
  void SetColor(COLORREF c);
  COLORREF FontColor() const { return fontColor_; }
  void SetFontColor(COLORREF c);
  // Whether painting currently goes through an off-screen buffer.
  bool DoubleBuffered() const { return doubleBuffered_; }

  void SetCount(int count);
  void Clear();
  int Count() const;
  String Item(int index) const;
  int TopIndex() const;
  void SetTopIndex(int index);
  int ItemIndex() const;
  void SetItemIndex(int index);
  int ItemHeight() const;

  // Unit-wide: lists created while on have no scroll bars and draw arrows.
  static void SetHideScrollBars(bool on);

  TDrawItemEvent OnDrawItem;

  COLORREF arrowcolor = RGB(0x80, 0x80, 0x80);
  COLORREF arrowshadowcolor = RGB(0x40, 0x40, 0x40);
  int arrowtoppadding = 10;
  int arrowbottompadding = 10;
  int arrowrightpadding = 11;
  bool forcenodoublebuffer = false;

 private:
  static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT HandleListMessage(UINT msg, WPARAM wp, LPARAM lp);
  void DrawItem(const DRAWITEMSTRUCT& dis);
  LRESULT EraseBackground(HDC dc);
  void PaintPicture(HDC dc);
  void Paint();
  void PaintDirect();
  bool MakeBuffer(HDC screen, int width, int height);
  void DropBuffer();
  void MirrorDirectDraw(const DRAWITEMSTRUCT& dis);
  void DrawArrows(HDC dc);
  void DrawArrows(HDC dc, int count, int top, int itemHeight);
  void FillBelowItems(HDC dc, const RECT& rc, int count, int top, int itemHeight);
  void DrawRows(HDC dc, const RECT& area, int width, int count, int top, int itemHeight);
  void ReapplyScrollPos();
  void Detach();
  bool CreateList(HWND parent, int id, int x, int y, int width, int height, int itemHeight, DWORD rowStyle);
  LRESULT RowTextMessage(UINT msg, WPARAM wp, LPARAM lp);
  void SelectByFirstLetter(wchar_t c);

  HWND handle_ = nullptr;
  HWND parent_ = nullptr;
  bool hiddenBars_ = false;
  TRowTextEvent rowText_;  // set for a list without rows of its own
  UniqueGdiObject background_;
  int bmpWidth_ = 0;
  int bmpHeight_ = 0;
  TBackgroundFillmode fillmode_ = TBackgroundFillmode::bfm_Tile;
  COLORREF color_ = RGB(0xFF, 0xFF, 0xFF);
  COLORREF fontColor_ = RGB(0, 0, 0);
  bool doubleBuffered_ = true;
  bool skipScreenErase_ = false;  // set while a buffered paint begins
  // The off-screen picture buffered paints draw into, kept between paints
  // and made again for a new size. While bufferShown_ it holds what the
  // screen shows, with the rows from bufferTop_ on: a paint then draws only
  // its own places, and the rest of the buffer stays right.
  HDC bufferDc_ = nullptr;
  UniqueGdiObject bufferBitmap_;
  HGDIOBJ bufferOld_ = nullptr;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
  int bufferTop_ = 0;
  bool bufferShown_ = false;
  bool painting_ = false;
  UniqueGdiObject updateRegion_;  // reused by every paint
};

}  // namespace qx
