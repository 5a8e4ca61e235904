// A tab control with pages: each page is a child window that holds its own
// controls, laid over the tab control's display area; one page shows at a
// time. A page's tab can be hidden while the page stays usable in code.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/Control.h"
#include "ui/Form.h"

namespace qx {

class TPageControl;

// One page. Its controls are created with Handle() as their parent; its
// notifications reach them through TForm::OnMessage.
class TTabSheet : public TForm {
 public:
  TPageControl& PageControl() const { return owner_; }
  int PageIndex() const { return index_; }
  bool TabVisible() const { return tabVisible_; }
  // The height the page's controls take; a page shorter than that scrolls
  // them with a vertical scroll bar and the mouse wheel.
  void SetContentHeight(int height);
  int ScrollPosition() const { return scroll_; }
  // Each time the page becomes the shown one.
  std::function<void()> OnShow;
  // Sees the page's messages first (its background and its controls' colour
  // requests, for a dialog that paints its own colours); true when answered.
  std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)> MessageHook;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class TPageControl;
  TTabSheet(TPageControl& owner, int index) : owner_(owner), index_(index) {}
  TPageControl& owner_;
  int index_;
  void UpdateScrollBar();
  void ScrollTo(int position);
  bool tabVisible_ = true;
  HFONT font_ = nullptr;
  int contentHeight_ = 0;
  int scroll_ = 0;
};

class TPageControl : public TControl {
 public:
  ~TPageControl() override;

  // A new page at the end, its tab captioned caption ("&&" shows one "&").
  // nullptr when the control or the page window cannot be made.
  TTabSheet* AddPage(const String& caption);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet& Page(int index) const { return *pages_[static_cast<size_t>(index)]; }
  String PageCaption(int index) const;
  // A hidden tab's page can still be made the active page in code.
  void SetTabVisible(int index, bool visible);
  // The index of the shown page, -1 for none. Setting it shows that page (or
  // none) and calls its OnShow, but not OnChange.
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index);
  TTabSheet* ActivePage() const { return active_ < 0 ? nullptr : pages_[static_cast<size_t>(active_)].get(); }
  // The tab the system shows for a page, -1 while the page's tab is hidden.
  int TabIndexOfPage(int index) const;

  // The user chose another tab; the new page already shows.
  std::function<void()> OnChange;

  // Tabs drawn by OnDrawTab (rect, page index, whether it is the active tab).
  void SetOwnerDraw(bool ownerDraw);
  std::function<void(HDC dc, const RECT& rect, int page, bool active)> OnDrawTab;

  // Grows the page area by pixels on each side beyond the system's (0: the
  // system's own); the pages take the new area at once.
  void SetPageAreaGrowth(int pixels);

 protected:
  const wchar_t* ClassName() const override { return WC_TABCONTROLW; }
  DWORD KindStyle() const override { return WS_TABSTOP | WS_CLIPCHILDREN; }
  DWORD KindExStyle() const override { return WS_EX_CONTROLPARENT; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int PageOfTab(int tab) const;
  void RebuildTabs();
  void ShowPage(int index);
  void Layout();

  std::vector<std::unique_ptr<TTabSheet>> pages_;
  std::vector<String> captions_;
  int active_ = -1;
  int growth_ = 0;
};

}  // namespace qx
