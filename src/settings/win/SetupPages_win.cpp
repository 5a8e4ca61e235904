/*
 * Builds the controls of the settings dialog's pages from the rows of SetupLayout() and lets the
 * settings bridge read and write them by name. BuildSetupPages hands each row to the placer of its
 * page, which keeps a running y position and creates the control there; after the last row Finish
 * closes the open group, sets the scroll height and lines up the header. Row order matters,
 * because a row that names a buddy can join it only when the buddy already exists. Chosen colours
 * and fonts live in the form's TSetupValues, which the placers, the click handlers and
 * TSetupControls share.
 */
#include "settings/win/SetupPages_win.h"

#include <commdlg.h>

#include <algorithm>

#include "settings/SetupLayout.h"
#include "store/GlobalLists.h"
#include "support/tools.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/Dpi.h"
#include "ui/GroupBox.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/PaintScope.h"
#include "ui/Picture.h"
#include "ui/TrackBar.h"
#include "ui/WinText.h"

namespace qx {

namespace {

using K = TSetupControlKind;

// Control ids count up from here across all pages, captions beside fields included.
constexpr int kFirstId = 2000;
// These sizes are unscaled; they go through S() where they are used, so no scaled value may be
// passed to S() again.
constexpr int kMargin = 10;
constexpr int kGap = 4;
constexpr int kLabelWidth = 230;
constexpr int kRowHeight = 23;
constexpr int kCheckHeight = 20;
constexpr int kListHeight = 96;
constexpr int kViewHeight = 150;
constexpr int kMemoHeight = 80;
constexpr int kButtonWidth = 90;
constexpr int kGroupTop = 18;

int S(int v) { return ScaleDpi(v); }

// A group box: a frame with a caption; the controls of its group are the
// page's children laid over it.
class TGroupFrame final : public TFilledGroupBox {
 protected:
  // Beneath the controls laid over it.
  void AfterCreate() override {
    ::SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
};

// A panel shown or hidden as a whole.
class TPanelFrame final : public TControl {
 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  DWORD KindStyle() const override { return 0; }
};

// Places rows one under the other, a group's rows inside its frame.
class TPagePlacer {
 public:
  // A settings page keeps a strip at its top for the page header.
  TPagePlacer(TSetupForm& form, TTabSheet& page, int& nextId, bool headerStrip)
      : form_(form), page_(page), values_(form.Values()), nextId_(nextId) {
    RECT r{};
    ::GetClientRect(page.Handle(), &r);
    // The controls keep clear of the vertical scroll bar, which a page gets
    // whenever the dialog is shorter than its content.
    width_ = std::max(int(r.right), S(600)) - ::GetSystemMetrics(SM_CXVSCROLL);
    // At 100% scaling the first row starts at 10 + 23 + 4 = 37 on a page with a header strip and
    // at 10 on any other.
    y_ = S(kMargin) + (headerStrip ? S(kRowHeight) + S(kGap) : 0);
  }

  // Tries the placements from the most special to the plainest: header strip, no control at all,
  // beside or in line with the buddy, and last a line of its own. Both buddy placements return
  // false without creating anything when the row does not suit them, so falling through is
  // harmless.
  void Add(const TSetupControlSpec& row) {
    if (row.pageHeader) {
      AddToHeader(row);
      return;
    }
    if (row.kind == K::Image) return;
    if (row.kind == K::FontDialog) {
      // Only the entry is made here. It has to exist, because SetFont ignores a name that has
      // none.
      values_.fonts.emplace(String(row.name), TDialogFont{});
      return;
    }
    // Must come before any placing: closing a group moves y_, and Left() and Width() depend on the
    // current group.
    EnterGroup(row.group);
    if (*row.buddy && (PlaceBeside(row) || PlaceInLine(row))) return;
    PlaceOnOwnLine(row);
  }

  // To be called once, after the page's last row. Entering the empty group is what stretches the
  // frame of the last open group to its final height.
  void Finish() {
    EnterGroup(u"");
    page_.SetContentHeight(y_ + S(kMargin));
    // The header's buttons end at the right edge, in table order; the
    // caption ends before the first of them.
    int x = width_ - S(kMargin);
    // Going backwards puts the last button at the right edge. With width_ 600 and two buttons of
    // 90 at 100% scaling, the last stands at 500 and the one before it at 406; x ends at 402, so
    // the captions end at 398.
    for (auto it = headerButtons_.rbegin(); it != headerButtons_.rend(); ++it) {
      RECT r{};
      ::GetWindowRect((*it)->Handle(), &r);
      x -= r.right - r.left;
      ::SetWindowPos((*it)->Handle(), nullptr, x, S(kMargin), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      x -= S(kGap);
    }
    // Replaces the provisional width from AddToHeader, now that the space left of the buttons is
    // known. The floor of 0 keeps the width from going negative when the buttons reach over the
    // caption.
    for (TLabel* label : headerLabels_) {
      const RECT r = label->BoundsRect();
      label->SetBounds(r.left, r.top, std::max(0, x - S(kGap) - int(r.left)), r.bottom - r.top);
    }
  }

 private:
  // Rows in a group are indented twice, once for the frame and once inside it. With width_ 600 at
  // 100% scaling a row has 580 outside a group and 560 within one.
  int Left() const { return S(kMargin) + (group_.empty() ? 0 : S(kMargin)); }
  int Width() const { return width_ - 2 * Left(); }

  // group_ is also the name of the group's frame control, which is how the frame is found again.
  // The rows of one group must follow each other in the table: coming back to a group later would
  // stretch its frame over everything placed in between.
  void EnterGroup(const char16_t* group) {
    if (group_ == group) return;
    if (!group_.empty()) {
      if (TControl* frame = form_.Control(group_)) {
        const RECT r = frame->BoundsRect();
        // The frame was created only as tall as its caption. y_ already lies one gap below the
        // last control, so the frame ends 8 below that control at 100% scaling, and the next row
        // starts 8 below the frame.
        frame->SetBounds(r.left, r.top, r.right - r.left, y_ + S(kGap) - r.top);
      }
      y_ += S(kGap) * 3;
    }
    group_ = group;
  }

  HWND Parent() const { return page_.Handle(); }
  // The check box's mark and the space after it.
  int CheckMarkWidth() const { return ::GetSystemMetrics(SM_CXMENUCHECK) + S(6); }
  int NextId() { return nextId_++; }
  // Where the caption starts beside the banner picture; stays 0 when no picture was loaded.
  int headerLeft_ = 0;

  // Creates the window first and then moves the control into the form, which keeps it under the
  // row's name. The returned reference is what callers go on using, since their own pointer is
  // empty by then.
  template <class T>
  T& Make(const TSetupControlSpec& row, std::unique_ptr<T> control, int x, int y, int w, int h, DWORD style = 0) {
    control->Create(Parent(), NextId(), x, y, w, h, style);
    return form_.Keep(String(row.name), std::move(control));
  }

  // The size text takes in the page's font, wrapped as a label wraps it at
  // width (one line when width is 0).
  SIZE Measure(const String& text, int width) const {
    HDC dc = ::GetDC(Parent());
    // Without a device context the text counts as one line of the given width.
    if (!dc) return {width, S(kCheckHeight)};
    // A fresh device context has the system's default font, so the page's own font is selected or
    // the sizes would not match what is drawn.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(Parent(), WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and only adjusts this rectangle: a single line widens it to the
    // text, word wrapping keeps the width and makes it taller. The least width of 1 is therefore
    // only a starting value for the single line.
    RECT r{0, 0, std::max(width, 1), 0};
    const std::wstring shown = W(text);
    ::DrawTextW(dc, shown.c_str(), int(shown.size()), &r,
                DT_CALCRECT | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    ::SelectObject(dc, old);
    ::ReleaseDC(Parent(), dc);
    return {r.right - r.left, r.bottom - r.top};
  }

  // The label beside an edit, list or bar, as tall as its text takes at w;
  // kept under the control's name and "#label" so that it goes with its
  // control. The height of the row it starts (at least one row).
  int Caption(const TSetupControlSpec& row, int x, int y, int w) {
    if (row.caption.empty()) return S(kRowHeight);
    // The label sits 3 lower than the field so that the texts line up, and those 3 are counted in
    // the result. At 100% scaling a one-line caption gives 3 + 20 = 23, exactly one row; a text 30
    // high gives 33.
    const int h = std::max(int(Measure(row.caption, w).cy), S(kRowHeight) - S(3));
    auto label = std::make_unique<TLabel>();
    label->Create(Parent(), NextId(), x, y + S(3), w, h);
    label->SetText(row.caption);
    form_.Keep(String(row.name) + u"#label", std::move(label));
    return S(3) + h;
  }

  // A label or edit on the line of the control it follows ("hours" after the
  // hours field); on the next line when the line has no room. False for rows
  // placed on their own line.
  bool PlaceInLine(const TSetupControlSpec& row) {
    TControl* buddy = form_.Control(row.buddy);
    const bool label = row.kind == K::Label || row.kind == K::LinkLabel;
    if (!buddy || (!label && row.kind != K::Edit && row.kind != K::NumberEdit)) return false;
    RECT b = buddy->BoundsRect();
    const bool fieldAfterLabel = !label && dynamic_cast<TLabel*>(buddy);
    if (fieldAfterLabel) {
      // The label ends with its text; its text lines up with the field's.
      const int textWidth = Measure(buddy->Text(), 0).cx + S(2);
      // Only ever narrows the label. One that wraps over several lines measures wider as a single
      // line and keeps its width.
      if (textWidth < b.right - b.left) b.right = b.left + textWidth;
      // b itself keeps the old top, so the field below is placed at the top of the row while the
      // label moves down to meet its text.
      buddy->SetBounds(b.left, b.top + S(3), b.right - b.left, b.bottom - b.top);
    }
    const String key = row.buddy;
    // Several controls may follow the same buddy, each starting where the last one ended. A field
    // ending at 300 with a label 40 wide after it gives 304 to 344, and the next control starts at
    // 348.
    const int left = lineRight_.count(key) ? lineRight_[key] : int(b.right);
    // A label's text lines up with the text of a field it follows.
    const bool labelAfterField = label && !dynamic_cast<TLabel*>(buddy);
    int x = left + S(kGap), y = b.top + (labelAfterField ? S(3) : 0);
    // A label is as wide as its text on one line; an edit has the fixed width of a number field.
    int w = label ? int(Measure(row.caption, 0).cx) + S(2) : S(60);
    int h = label ? S(kRowHeight) - S(3) : S(kRowHeight);
    if (x + w > width_ - S(kMargin)) {
      // No room beside it: the next line, under the control it follows; a
      // label there has the rest of the line for a longer text set later.
      x = b.left;
      y = y_ + (label ? S(3) : 0);
      w = label ? width_ - S(kMargin) - x : std::min(w, width_ - S(kMargin) - x);
      if (label) h = std::max(h, int(Measure(row.caption, w).cy));
    }
    if (label) {
      auto made = std::make_unique<TLabel>();
      Make(row, std::move(made), x, y, w, h).SetText(row.caption);
    } else {
      auto edit = std::make_unique<TEdit>();
      TEdit& kept = Make(row, std::move(edit), x, y, w, h, row.kind == K::NumberEdit ? ES_NUMBER : 0);
      if (row.maxLength > 0) kept.SetMaxLength(row.maxLength);
      if (row.readOnly) kept.SetReadOnly(true);
    }
    lineRight_[key] = x + w;
    // Moves y_ only when this control reaches lower than the line did. A field at 100 leaves y_ at
    // 127; a label after it runs from 103 to 123, and with the gap that is 127 again. Moved to the
    // next line, the label starts at 130 and y_ becomes 154.
    y_ = std::max(y_, y + h + S(kGap));
    return true;
  }

  // A button or list beside the control it belongs to.
  bool PlaceBeside(const TSetupControlSpec& row) {
    // A buddy that has not been built yet is not found, and the button then gets a line of its
    // own.
    TControl* buddy = form_.Control(row.buddy);
    if (!buddy || (row.kind != K::Button && row.kind != K::FontButton && row.kind != K::ColorButton)) return false;
    const RECT b = buddy->BoundsRect();
    // How many buttons this buddy already has; a new entry starts at 0.
    int& stacked = besides_[String(row.buddy)];
    auto button = std::make_unique<TButton>();
    const int bw = S(kButtonWidth), bh = S(kRowHeight);
    if (b.right + S(kGap) + bw > width_ - S(kMargin)) {
      // No room beside a full-width control: the buttons form a row below it.
      if (stacked == 0) y_ += bh + S(kGap);
      // The first button has just moved y_ past a new row, and each later one steps back to that
      // same row, side by side at 0, 94, 188 from the buddy's left at 100% scaling. This works
      // only while no other row moves y_ between them, so such buttons must follow one another in
      // the table.
      const int x = b.left + stacked * (bw + S(kGap));
      TButton& kept = Make(row, std::move(button), x, y_ - bh - S(kGap), bw, bh);
      kept.SetText(row.caption);
      ++stacked;
      return true;
    }
    // Beside a list the buttons go down its right edge, at 0, 27 and 54 from its top at 100%
    // scaling. Beside a control of one row they continue along the line instead.
    const bool tall = b.bottom - b.top > bh + S(kGap);
    const String key = row.buddy;
    const int lineEnd = lineRight_.count(key) ? lineRight_[key] : int(b.right);
    const int x = (tall ? int(b.right) : lineEnd) + S(kGap);
    const int y = tall ? b.top + stacked * (bh + S(kGap)) : b.top;
    TButton& kept = Make(row, std::move(button), x, y, bw, bh);
    kept.SetText(row.caption);
    // A tall buddy's buttons share one x, so only the one-row case moves the end of the line.
    if (!tall) lineRight_[key] = x + bw;
    ++stacked;
    return true;
  }

  // The banner picture on the left of the header strip, the page's caption
  // beside it (the second banner label, which writes on the picture in a
  // larger layout, stays hidden), the buttons on the right.
  void AddToHeader(const TSetupControlSpec& row) {
    // The picture's row has to come before the caption's in the table, because the caption reads
    // headerLeft_ when it is placed.
    switch (row.kind) {
      case K::Image: {
        auto image = std::make_unique<TBannerImage>();
        image->SetPicture(TPicture::LoadFromFile(ExeFolder + kBannerPictureFile));
        const SIZE size = image->PictureSize();
        if (size.cx <= 0) return;  // no picture beside the program: the caption takes its place
        Make(row, std::move(image), S(kMargin), S(kMargin), size.cx, size.cy);
        headerLeft_ = S(kMargin) + size.cx + S(kGap) * 2;
        return;
      }
      case K::Label: {
        auto label = std::make_unique<TLabel>();
        const int left = std::max(S(kMargin), headerLeft_);
        // It ends where it ended without the picture, clear of the buttons.
        TLabel& kept = Make(row, std::move(label), left, S(kMargin) + S(3),
                            std::max(S(60), S(kMargin) + width_ / 2 - left), S(kRowHeight) - S(3));
        if (headerLabelPlaced_) ::ShowWindow(kept.Handle(), SW_HIDE);
        headerLabelPlaced_ = true;
        // The hidden label is in the list as well, so Finish sizes both.
        headerLabels_.push_back(&kept);
        return;
      }
      case K::Button: {
        auto button = std::make_unique<TButton>();
        // Allows 8 for each character: 11 characters still fit the least width of 90, while 12
        // make the button 96 wide. The x of 0 is provisional; Finish moves the button to the
        // right.
        const int bw = std::max(S(kButtonWidth), S(8) * static_cast<int>(row.caption.size()));
        TButton& kept = Make(row, std::move(button), 0, S(kMargin), bw, S(kRowHeight));
        kept.SetText(row.caption);
        headerButtons_.push_back(&kept);
        return;
      }
      default:
        return;
    }
  }

  void PlaceOnOwnLine(const TSetupControlSpec& row) {
    const int x = Left(), w = Width();
    // The field leaves room for one button beside it. With width_ 600 outside a group it runs from
    // 240 to 496 at 100% scaling, so a button takes 500 to 590, which is just what PlaceBeside
    // accepts.
    const int fieldX = x + S(kLabelWidth), fieldW = std::max(S(120), w - S(kLabelWidth) - S(kButtonWidth) - S(kGap));
    switch (row.kind) {
      case K::Group: {
        auto frame = std::make_unique<TGroupFrame>();
        // Only tall enough for the caption so far; EnterGroup gives the frame its height when the
        // group ends. It keeps to the page's margins whatever the current indent.
        TGroupFrame& kept = Make(row, std::move(frame), S(kMargin), y_, width_ - 2 * S(kMargin), S(kGroupTop));
        kept.SetText(row.caption);
        y_ += S(kGroupTop) + S(kGap);
        return;
      }
      case K::Panel: {
        auto panel = std::make_unique<TPanelFrame>();
        // Takes no room in the column: y_ stays where it is and the next row starts at the same
        // height.
        Make(row, std::move(panel), x, y_, 1, 1);
        return;
      }
      case K::Label:
      case K::LinkLabel: {
        // As tall as its text wraps to across the page.
        const int h = std::max(S(kCheckHeight), int(Measure(row.caption, w).cy));
        auto label = std::make_unique<TLabel>();
        TLabel& kept = Make(row, std::move(label), x, y_, w, h);
        kept.SetText(row.caption);
        y_ += h + S(kGap);
        return;
      }
      case K::CheckBox: {
        // A text longer than the line wraps under itself, beside the mark.
        const int textHeight = Measure(row.caption, w - CheckMarkWidth()).cy;
        // Wrapping shows in the height: the text measured at the line's width is taller than the
        // same text on one line. Only then does the box get BS_MULTILINE and a height of its own.
        const bool wraps = textHeight > Measure(row.caption, 0).cy;
        const int h = wraps ? std::max(S(kCheckHeight), textHeight + S(4)) : S(kCheckHeight);
        auto box = std::make_unique<TCheckBox>();
        TCheckBox& kept = Make(row, std::move(box), x, y_, w, h, wraps ? BS_MULTILINE : 0);
        kept.SetText(row.caption);
        y_ += h + S(kGap);
        return;
      }
      case K::Edit:
      case K::NumberEdit: {
        // A wrapped caption can be taller than the field, so the row takes the larger of the two
        // heights.
        const int rowHeight = std::max(S(kRowHeight), Caption(row, x, y_, S(kLabelWidth) - S(kGap)));
        auto edit = std::make_unique<TEdit>();
        const int ew = row.kind == K::NumberEdit ? S(60) : fieldW;
        TEdit& kept = Make(row, std::move(edit), fieldX, y_, ew, S(kRowHeight),
                           row.kind == K::NumberEdit ? ES_NUMBER : 0);
        if (row.maxLength > 0) kept.SetMaxLength(row.maxLength);
        if (row.readOnly) kept.SetReadOnly(true);
        y_ += rowHeight + S(kGap);
        return;
      }
      case K::ComboList:
      case K::ComboEdit: {
        const int rowHeight = std::max(S(kRowHeight), Caption(row, x, y_, S(kLabelWidth) - S(kGap)));
        auto combo = std::make_unique<TComboBox>(row.kind == K::ComboList ? TComboBox::TStyle::DropDownList
                                                                          : TComboBox::TStyle::DropDown);
        // For a combo box the creation height includes the list that drops down, hence the 200;
        // the row itself advances only by rowHeight.
        TComboBox& kept = Make(row, std::move(combo), fieldX, y_, fieldW, S(200));
        kept.SetItems(row.items);
        y_ += rowHeight + S(kGap);
        return;
      }
      case K::TrackBar: {
        const int rowHeight = std::max(S(kRowHeight + 4), Caption(row, x, y_, S(kLabelWidth) - S(kGap)));
        auto bar = std::make_unique<TTrackBar>();
        TTrackBar& kept = Make(row, std::move(bar), fieldX, y_, fieldW, S(kRowHeight + 4));
        // A row without a proper range leaves the bar with the range it was created with.
        if (row.maxValue > row.minValue) kept.SetRange(row.minValue, row.maxValue);
        if (row.tick > 0) kept.SetFrequency(row.tick);
        y_ += rowHeight + S(kGap);
        return;
      }
      case K::CheckList:
      case K::OrderCheckList:
      case K::ListBox: {
        y_ += Caption(row, x, y_, w);
        // Both check list kinds make the same control. What lets the user reorder one is the pair
        // of buttons that WireOrderButtons connects.
        std::unique_ptr<TListBox> list = row.kind == K::ListBox ? std::make_unique<TListBox>()
                                                                : std::make_unique<TCheckListBox>();
        TListBox& kept = Make(row, std::move(list), x, y_, S(300), S(kListHeight), WS_VSCROLL);
        kept.SetItems(row.items);
        y_ += S(kListHeight) + S(kGap);
        return;
      }
      case K::ListView: {
        // The test is needed because Caption returns a full row even for an empty text, which
        // would leave a blank row above the view.
        if (!row.caption.empty()) y_ += Caption(row, x, y_, w);
        auto view = std::make_unique<TListView>();
        TListView& kept = Make(row, std::move(view), x, y_, w, S(kViewHeight));
        // For a list view the row's items are column headings, not entries. A width that is
        // missing or not positive becomes 150 before scaling.
        for (size_t i = 0; i < row.items.size(); ++i) {
          const int width = i < row.columnWidths.size() && row.columnWidths[i] > 0 ? S(row.columnWidths[i]) : S(150);
          kept.AddColumn(row.items[i], width);
        }
        y_ += S(kViewHeight) + S(kGap);
        return;
      }
      case K::Memo: {
        if (!row.caption.empty()) y_ += Caption(row, x, y_, w);
        auto memo = std::make_unique<TEdit>(true);
        TEdit& kept = Make(row, std::move(memo), x, y_, w, S(kMemoHeight), WS_VSCROLL);
        if (row.readOnly) kept.SetReadOnly(true);
        y_ += S(kMemoHeight) + S(kGap);
        return;
      }
      case K::ColorButton: {
        // The colour shows as the swatch's background; a click picks another.
        auto swatch = std::make_unique<TLabel>();
        TLabel& kept = Make(row, std::move(swatch), x, y_, S(kButtonWidth) * 2, S(kRowHeight), SS_CENTERIMAGE | WS_BORDER);
        kept.SetText(u" " + row.caption);
        // Registers the name, since SetColor ignores colours without an entry.
        values_.colors.emplace(String(row.name), 0);
        const String name = row.name;
        TSetupValues* values = &values_;
        HWND owner = form_.Handle();
        // The handler outlives this placer, which is gone when BuildSetupPages returns. It
        // therefore captures the form's values and a copy of the name rather than this or the row.
        kept.OnClick = [values, name, owner, &kept] {
          // Shared by all swatches, so the custom colours a user mixes for one are offered for the
          // next. ChooseColorW requires room for 16.
          static COLORREF custom[16] = {};
          CHOOSECOLORW cc{};
          cc.lStructSize = sizeof cc;
          cc.hwndOwner = owner;
          // ResolveColor applies only to the colour the dialog opens with. A pick is stored as the
          // plain COLORREF the dialog returns, and Cancel leaves the stored value untouched.
          cc.rgbResult = static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(values->colors[name])));
          cc.lpCustColors = custom;
          cc.Flags = CC_RGBINIT | CC_FULLOPEN;
          if (::ChooseColorW(&cc)) {
            values->colors[name] = static_cast<int32_t>(cc.rgbResult);
            ::InvalidateRect(kept.Handle(), nullptr, TRUE);
          }
        };
        y_ += S(kRowHeight) + S(kGap);
        return;
      }
      case K::FontButton:
      case K::Button: {
        auto button = std::make_unique<TButton>();
        const int bw = std::max(S(kButtonWidth), S(8) * static_cast<int>(row.caption.size()));
        TButton& kept = Make(row, std::move(button), x, y_, std::min(bw, w), S(kRowHeight));
        kept.SetText(row.caption);
        y_ += S(kRowHeight) + S(kGap);
        return;
      }
      // Add has already dealt with both kinds, so neither takes a line here.
      case K::Image:
      case K::FontDialog:
        return;
    }
  }

  TSetupForm& form_;
  TTabSheet& page_;
  TSetupValues& values_;
  // Refers to the one counter in BuildSetupPages, so ids stay distinct from page to page.
  int& nextId_;
  int width_ = 0;
  // Top of the next free line, in scaled pixels from the top of the page.
  int y_ = 0;
  // Name of the group being filled; empty outside any group.
  String group_;
  // Number of buttons placed so far for each buddy, by the buddy's name.
  std::map<String, int> besides_;
  // Where the line of controls placed beside a control (by its name) ends.
  std::map<String, int> lineRight_;
  std::vector<TButton*> headerButtons_;
  std::vector<TLabel*> headerLabels_;
  bool headerLabelPlaced_ = false;
};

// The position in a name table is taken as the tab's index, so both tables must list their pages
// in the order of the tabs. A name found in both belongs to the outer page.
TTabSheet* PageNamed(TSetupForm& form, StringView name) {
  for (size_t i = 0; i < kSetupOuterPages.size(); ++i)
    if (name == kSetupOuterPages[i].name) return &form.Pages().Page(int(i));
  for (size_t i = 0; i < kSetupSettingsPages.size(); ++i)
    if (name == kSetupSettingsPages[i].name) return &form.SettingsPages().Page(int(i));
  return nullptr;
}

// A font picker opened by its button, with the size range of its row.
void WireFontButton(TSetupForm& form, const TSetupControlSpec& picker) {
  auto* button = form.ControlAs<TButton>(picker.buddy);
  if (!button) return;
  // Name and limits are copied and the values held by pointer, because the click comes long after
  // this function has returned.
  const String name = picker.name;
  const int minSize = picker.minValue, maxSize = picker.maxValue;
  HWND owner = form.Handle();
  TSetupValues* v = &form.Values();
  button->OnClick = [v, name, minSize, maxSize, owner] {
    // The reference points into the map, so assigning through it stores the choice. On Cancel
    // nothing is assigned and the font stays as it was.
    TDialogFont& font = v->fonts[name];
    if (const auto chosen = PickDialogFont(owner, font, minSize, maxSize)) font = *chosen;
  };
}

// "Up" and "Down" beside an order list move its selected entry.
void WireOrderButtons(TSetupForm& form) {
  for (const TSetupControlSpec& row : SetupLayout()) {
    if (row.kind != K::Button || !*row.buddy) continue;
    // The buddy must be a check list; buttons that belong to another kind of control are left
    // alone here.
    auto* list = form.ControlAs<TCheckListBox>(row.buddy);
    auto* button = form.ControlAs<TButton>(row.name);
    if (!list || !button) continue;
    // The caption alone decides the direction, so a button renamed in the table would no longer be
    // connected.
    const bool up = row.caption == u"Up";
    if (!up && row.caption != u"Down") continue;
    button->OnClick = [list, up] {
      const int i = list->ItemIndex();
      // A negative index means no entry is selected, and there is nothing to move.
      if (i < 0) return;
      if (up) list->MoveUp(i);
      else list->MoveDown(i);
    };
  }
}

}  // namespace

// The size at the current scaling, not the file's own: a picture 200 wide takes 300 at 150%. An
// empty picture gives 0 by 0, by which AddToHeader knows to leave it out.
SIZE TBannerImage::PictureSize() const {
  if (picture_.Empty()) return {0, 0};
  return {S(picture_.Width()), S(picture_.Height())};
}

bool TBannerImage::OnControlMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  switch (msg) {
    // Claims the background as erased, since WM_PAINT fills the whole area itself; erasing here
    // too would make the picture flicker.
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      const PaintScope paint(Handle());
      HDC dc = paint.Dc();
      RECT r{};
      ::GetClientRect(Handle(), &r);
      // The picture's soft edges blend into the page's colour.
      auto back = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(Handle()), WM_CTLCOLORSTATIC,
                                                          reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(Handle())));
      ::FillRect(dc, &r, back ? back : ::GetSysColorBrush(COLOR_BTNFACE));
      // Drawn pixel for pixel when the control has the picture's own size, as at 100% scaling;
      // otherwise stretched to fill the control.
      if (r.right == picture_.Width() && r.bottom == picture_.Height()) picture_.Draw(dc, 0, 0);
      else picture_.StretchDraw(dc, r);
      result = 0;
      return true;
    }
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the cursor handling; otherwise the default processing would go on and could
      // replace the hand.
      result = TRUE;
      return true;
  }
  return false;
}

std::optional<TDialogFont> PickDialogFont(HWND owner, const TDialogFont& font, int minSize, int maxSize) {
  LOGFONTW lf{};
  HDC dc = ::GetDC(nullptr);
  // A negative height asks for the character height, which is what point sizes measure. 9 points
  // at 96 dpi give 9 * 96 / 72 = 12, so -12. A size of 0 or less counts as 9.
  lf.lfHeight = -MulDivNearest(font.size > 0 ? font.size : 9, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, dc);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = static_cast<BYTE>(font.charset);
  const std::wstring face = W(font.name);
  // Copies at most 31 characters into the 32 of lfFaceName; the structure was zeroed, so a name
  // cut off there still ends in a null.
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  // The size limits count only with CF_LIMITSIZE, so a maxSize of 0 means any size and minSize is
  // then ignored too.
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | (maxSize > 0 ? CF_LIMITSIZE : 0);
  cf.nSizeMin = minSize;
  cf.nSizeMax = maxSize;
  if (!::ChooseFontW(&cf)) return std::nullopt;
  // The dialog reports tenths of a point and the division drops the fraction: 90 becomes 9, and
  // 105 becomes 10.
  return TDialogFont{FromW(lf.lfFaceName), cf.iPointSize / 10, lf.lfWeight >= FW_BOLD, lf.lfCharSet};
}

void BuildSetupPages(TSetupForm& form) {
  int nextId = kFirstId;
  // One placer for each page, by name, so the rows of different pages may be mixed in the table;
  // each page keeps its own position and group.
  std::map<String, std::unique_ptr<TPagePlacer>> placers;
  std::vector<TPagePlacer*> order;
  for (const TSetupControlSpec& row : SetupLayout()) {
    // A second row with a name already in use is skipped in the same way, so names must be unique
    // over all pages.
    if (form.Control(row.name)) continue;  // built by the form itself
    TTabSheet* page = PageNamed(form, row.page);
    if (!page) continue;
    auto& placer = placers[String(row.page)];
    if (!placer) {
      // Only the settings pages get the strip at the top; rows on the outer pages start at the
      // margin.
      const bool settingsPage = std::any_of(kSetupSettingsPages.begin(), kSetupSettingsPages.end(),
                                            [&](const TSetupPage& p) { return row.page == StringView(p.name); });
      placer = std::make_unique<TPagePlacer>(form, *page, nextId, settingsPage);
      order.push_back(placer.get());
    }
    placer->Add(row);
  }
  // Has to wait for all rows, because only then are a page's height and its full set of header
  // buttons known.
  for (TPagePlacer* p : order) p->Finish();
  // A second pass, so that a picker's row may stand before or after the row of the button that
  // opens it.
  for (const TSetupControlSpec& row : SetupLayout())
    if (row.kind == K::FontDialog) WireFontButton(form, row);
  WireOrderButtons(form);
}

// --- The bridge's view --------------------------------------------------------------------

bool TSetupControls::Checked(StringView control) {
  const auto* box = form_.ControlAs<TCheckBox>(control);
  return box && box->Checked();
}
void TSetupControls::SetChecked(StringView control, bool checked) {
  if (auto* box = form_.ControlAs<TCheckBox>(control)) box->SetChecked(checked);
}
int TSetupControls::ItemIndex(StringView control) {
  if (const auto* combo = form_.ControlAs<TComboBox>(control)) return combo->ItemIndex();
  if (const auto* list = form_.ControlAs<TListBox>(control)) return list->ItemIndex();
  return -1;
}
void TSetupControls::SetItemIndex(StringView control, int index) {
  if (auto* combo = form_.ControlAs<TComboBox>(control)) combo->SetItemIndex(index);
  else if (auto* list = form_.ControlAs<TListBox>(control)) list->SetItemIndex(index);
}
String TSetupControls::Text(StringView control) {
  const TControl* c = form_.Control(control);
  return c ? c->Text() : String();
}
void TSetupControls::SetText(StringView control, const String& text) {
  if (TControl* c = form_.Control(control)) c->SetText(text);
}
StringList TSetupControls::Items(StringView control) {
  if (const auto* combo = form_.ControlAs<TComboBox>(control)) return combo->Items();
  if (const auto* list = form_.ControlAs<TListBox>(control)) return list->Items();
  return {};
}
void TSetupControls::SetItems(StringView control, const StringList& items) {
  if (auto* combo = form_.ControlAs<TComboBox>(control)) combo->SetItems(items);
  else if (auto* list = form_.ControlAs<TListBox>(control)) list->SetItems(items);
}
bool TSetupControls::ItemChecked(StringView control, int index) {
  const auto* list = form_.ControlAs<TCheckListBox>(control);
  return list && list->Checked(index);
}
void TSetupControls::SetItemChecked(StringView control, int index, bool checked) {
  if (auto* list = form_.ControlAs<TCheckListBox>(control)) list->SetChecked(index, checked);
}
int TSetupControls::Position(StringView control) {
  const auto* bar = form_.ControlAs<TTrackBar>(control);
  return bar ? bar->Position() : 0;
}
void TSetupControls::SetPosition(StringView control, int position) {
  if (auto* bar = form_.ControlAs<TTrackBar>(control)) bar->SetPosition(position);
}
// Read from the form's values, not from the control. An unknown name gives 0, which cannot be told
// from a stored black.
int32_t TSetupControls::Color(StringView control) {
  const auto it = values_.colors.find(control);
  return it == values_.colors.end() ? 0 : it->second;
}
// Changes only names the placer registered; looking the name up first keeps a stray one from
// adding an entry. The swatch shows the colour as its background, so it must be repainted to
// follow the new value.
void TSetupControls::SetColor(StringView control, int32_t color) {
  const auto it = values_.colors.find(control);
  if (it == values_.colors.end()) return;
  it->second = color;
  if (TControl* c = form_.Control(control)) ::InvalidateRect(c->Handle(), nullptr, TRUE);
}
TDialogFont TSetupControls::Font(StringView control) {
  const auto it = values_.fonts.find(control);
  return it == values_.fonts.end() ? TDialogFont{} : it->second;
}
// As with colours, only an entry made while the pages were built is replaced.
void TSetupControls::SetFont(StringView control, const TDialogFont& font) {
  const auto it = values_.fonts.find(control);
  if (it != values_.fonts.end()) it->second = font;
}
bool TSetupControls::Visible(StringView control) {
  const TControl* c = form_.Control(control);
  return c && c->Visible();
}
void TSetupControls::SetVisible(StringView control, bool visible) {
  if (TControl* c = form_.Control(control)) c->SetVisible(visible);
}
void TSetupControls::SetEnabled(StringView control, bool enabled) {
  if (TControl* c = form_.Control(control)) c->SetEnabled(enabled);
}
void TSetupControls::SetCaption(StringView control, const String& caption) {
  if (TControl* c = form_.Control(control)) c->SetText(caption);
}
void TSetupControls::SetHint(StringView control, const String& hint) {
  if (TControl* c = form_.Control(control)) form_.SetHint(*c, hint);
}
// Calls the combo's own handler directly and leaves the selection as it is. The handler is tested
// first because a combo may have none.
void TSetupControls::RunChangeHandler(StringView control) {
  if (auto* combo = form_.ControlAs<TComboBox>(control); combo && combo->OnChange) combo->OnChange();
}

}  // namespace qx
