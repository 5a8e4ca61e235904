// A borderless stay-on-top popup with a suggestion list and one or two footer
// lines, placed under an input control.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "support/Text.h"
#include "ui/Form.h"
#include "ui/Handle.h"

namespace qx {

// A list box without vertical scroll bar; its owner handles the wheel.
class TNoScrollListBox {
 public:
  TNoScrollListBox() = default;
  ~TNoScrollListBox();
  TNoScrollListBox(const TNoScrollListBox&) = delete;
  TNoScrollListBox& operator=(const TNoScrollListBox&) = delete;

  bool Create(HWND parent, int id, DWORD extraStyle);
  HWND Handle() const { return handle_; }
  int Count() const;
  String Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetTopIndex(int index);
  void SetItemHeight(int h);
  void SetItems(const std::vector<String>& items);
  // Index of the item at a client point, -1 for none.
  int ItemAt(int x, int y) const;

 private:
  HWND handle_ = nullptr;
};

class TAutocompletePopup : public TForm {
 public:
  using TNotifyEvent = std::function<void(TAutocompletePopup& sender)>;

  explicit TAutocompletePopup(HWND owner);
  ~TAutocompletePopup() override;

  TNoScrollListBox& ListBox() { return list_; }

  COLORREF BorderColor() const { return borderColor_; }
  void SetBorderColor(COLORREF c);
  COLORREF BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(COLORREF c);
  COLORREF FontColor() const { return fontColor_; }
  void SetFontColor(COLORREF c);
  // The list's font size in points; the next ShowAt applies it.
  int FontSize() const { return fontSize_; }
  void SetFontSize(int points) { fontSize_ = points > 0 ? points : 9; }

  int HoverIndex() const { return hoverIndex_; }
  const String& ContextText() const { return contextText_; }
  const String& ExtraContextText() const { return extraContextText_; }

  void ShowAt(HWND control, const std::vector<String>& suggestions, int y, const String& contextText,
              const String& extraContextText);
  void UpdateItems(const std::vector<String>& suggestions, const String& contextText,
                   const String& extraContextText);
  void HidePopup();

  // The DPI the popup's 96-DPI sizes are scaled to.
  int CurrentDpi() const;

  TNotifyEvent OnSelect;
  TNotifyEvent OnSoftSelect;
  TNotifyEvent OnUpdate;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT HandleListMessage(UINT msg, WPARAM wp, LPARAM lp);
  void DrawItem(const DRAWITEMSTRUCT& dis);
  void PaintPopup(HDC dc);
  void ApplyFont();
  void Raise(const TNotifyEvent& ev);
  void ScheduleUpdate();
  int S(int v) const;

  TNoScrollListBox list_;
  UniqueGdiObject font_;
  int fontSize_ = 9;
  COLORREF borderColor_ = RGB(0x80, 0x80, 0x80);
  COLORREF backgroundColor_ = RGB(0xFF, 0xFF, 0xFF);
  COLORREF fontColor_ = RGB(0, 0, 0);
  int hoverIndex_ = -1;
  bool mouseClicked_ = false;
  bool trackingLeave_ = false;
  bool swallowChar_ = false;
  String contextText_;
  String extraContextText_;
  HWND showAtControl_ = nullptr;
  int showAtY_ = 0;
};

}  // namespace qx
