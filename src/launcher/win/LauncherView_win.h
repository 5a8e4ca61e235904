// The launcher's look: the skin applied to the main window, the elements
// drawn on it (frame, elements panel, skin picture, drop-down arrow, icon,
// title, badges, idle information), the input line's font and colours, the
// title hint window, the state letters and toasts, transparency, stay-on-top
// and the alpha window of alpha skins.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "cmdwindow/ListDisplay.h"
#include "skin/Design.h"
#include "skin/Icons.h"
#include "skin/Skin.h"
#include "launcher/win/ToastPanel_win.h"
#include "ui/Handle.h"
#include "ui/Picture.h"

namespace qx {

class TBrowserHost;
class TCommandFamilies;
class TForm;
class TIndexTriggers;
class TLauncherInput;
struct TLauncherFlags;
class TTrayIcon;
class TWorkers;
class TRowIconLookup;
struct InputLineUiPort;
struct MessageUiPort;

// A settings request for the skin page whose parameter names a skin to load
// (not the list wizard or the open dialog) loads it without the dialog.
bool SkinRequestLoadsDirectly(const String& param);

class TLauncherView final : private ISkinHost {
 public:
  // The launcher's parts the view reaches, beyond the window it draws on.
  struct Parts {
    TLauncherInput& input;  // the input line's logic; also the list's host for row icons
    InputLineUiPort& inputLine;  // the input text and focus
    MessageUiPort& messages;
    HWND edit;              // the input line's control
    const TLauncherFlags& flags;
    TIndexTriggers& indexTriggers;                 // told when a design is applied
    std::function<bool()> startHidden;             // a hidden "-s" start with auto-hide
    std::function<TCommandFamilies&()> families;   // made with the core, after the view
    std::function<TBrowserHost*()> browser;        // made with the core; null until then
    std::function<void(POINT)> popupMainMenu;      // the main menu at a screen point
  };
  TLauncherView(TForm& window, Parts parts);
  // The tray icon and the workers a new design refreshes; made after the view.
  void Join(TTrayIcon* tray, TWorkers* workers) {
    tray_ = tray;
    workers_ = workers;
  }
  ~TLauncherView() override;

  // --- Design ------------------------------------------------------------------
  // Reads newskin (or re-applies "skinname" when empty) and lays out, colours
  // and refreshes the launcher. sender "resize" while the user drags the edge.
  void SetDesign(const String& newskin, bool startup, bool allowsettop, const String& sender);
  // A skin file, ZIP package or web address named by the user: fetched,
  // unpacked and applied as new; a clear message when there is none.
  void LoadSkin(const String& param);
  const TDesignLayout& Layout() const { return layout_; }
  int DisplayType() const { return layout_.displayType; }
  // The part of the width left of the input line, for edge drags.
  int ResizeWidthOffset() const { return layout_.resizeWidthOffset; }
  // Window transparency for the active or inactive state.
  void SetBlend(bool active);
  // The launcher, command window and alpha window topmost, or none of them.
  void ApplyTopmost(bool topmost);
  // Repaints the launcher (and what lies on it).
  void RepaintCustomElements();
  // The height of the skin picture's area (the elements panel's).
  int SkinImageHeight() const;
  // The list's picture drawn into the skin picture's area as `draw` says, so
  // that launcher and list show one picture; the area and the input line are
  // repainted.
  void ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone);

  // --- Painting and the input line's colours --------------------------------------
  void Paint();
  // "drawmode" 0, 1 and 2 paint straight to the screen; others through a buffer.
  void SetDoubleBuffering(int drawmode) { doubleBuffered_ = drawmode < 0 || drawmode > 2; }
  // How long the icon's hint stays.
  void SetHintHidePause(int ms);
  // "defaulticon.ico" of the program's folder becomes the window's icon; then
  // the skin's default icon shows.
  void LoadDefaultIcon();
  // WM_CTLCOLOREDIT for the input line.
  HBRUSH InputColours(HDC dc, bool failColour);
  // The input text's and the title's colours: "textcolor" and "titlecolor"
  // unless the expanded input dimmed them.
  uint32_t InputTextColour() const;
  uint32_t TitleColour() const;
  void SetTextColours(uint32_t text, uint32_t title);
  HFONT InputFont() const { return static_cast<HFONT>(inputFont_.get()); }

  // --- Icon, title, badges ----------------------------------------------------------
  void SetIconForCurrentWord(const String& s, TListObject* ob, bool tempAllowHint);
  void RefreshIconAndTitle();
  // The large icon the title-and-icon lookup gives for a text (a keyword's
  // name); empty when it finds none.
  UniqueIcon IconForText(const String& text);
  // The skin's default icon in the icon's place; false when there is none.
  bool SetSkinIcon();
  void DisplayTitle(bool show);
  const String& TitleText() const { return title_; }
  // A page's hint takes the title line until the next display of the title.
  void SetTitleText(const String& text) { title_ = text; }
  bool TitleVisible() const { return titleVisible_; }
  bool IconVisible() const { return iconVisible_; }
  void UpdateBadges();
  void DrawArrowButton(bool up);
  bool IsMouseOverArrow() const;

  // --- Toasts and state letters ------------------------------------------------------
  void ShowToast(TToast& toast, const String& msg);
  void SetStatePanel();

  // --- Idle information ------------------------------------------------------------------
  // At a show: the line's own text comes back (skin types above 2).
  void RestoreInputAfterIdleInfo(bool forceKeepInput);
  // "infoonfocus": the information text, selected, refreshed every 2 s
  // while the user leaves it alone.
  void ShowInfoOnFocus();
  void StopFocusTimer();
  void StopTimeTimer();
  void DisplayIdleInfo(bool show);
  bool IsIdleInfoShown();
  // The information text last expanded into the input line.
  const String& IdleInfoText() const { return idleInfoText_; }
  void SetIdleInfoText(const String& text) { idleInfoText_ = text; }

  // --- Mouse ---------------------------------------------------------------------------------
  enum class THit { Background, Arrow, Icon, Title, Badge };
  THit HitTest(POINT client) const;

  // --- Alpha window ---------------------------------------------------------------------------
  bool HasAlphaWindow() const;
  void RefreshAlphaSkin(bool dofocus = true);
  void ShowAlphaWindow();
  void HideAlphaWindow();
  // The launcher moved: the alpha window goes with it.
  void FollowMainWindow();
  void RemoveAlphaWindow(bool force);
  // At exit: the title hint and the alpha window go.
  void FreeTitleHint();
  void FreeAlphaWindow();

 private:
  // ISkinHost
  bool LoadLauncherPicture(const String& file, bool premultipliedPng) override;
  void ShowSkinNote(const String& text) override;
  void ShowMessage(const String& text) override;

  void ResetForDesign(bool resizing);
  void CreateFonts(int displayType);
  void ApplyLayout(bool resizing);
  void RebuildBackground();
  void PaintElements(HDC dc);
  TBox ToClient(const TBox& box) const;  // a layout box in the window's pixels
  TBox TitleBox() const;
  TBox IconBox() const;
  TBox ArrowBox() const;
  TBox InputBox() const;
  String ShownTitle() const;
  void ShowTitleHint();
  void AfterDesign();
  void FocusTimerTick();
  void ShowWordLook();
  void CancelWordLook();

  TForm& window_;
  Parts parts_;
  TTrayIcon* tray_ = nullptr;
  TWorkers* workers_ = nullptr;
  std::unique_ptr<TRowIconLookup> lookup_;
  TDesignLayout layout_;
  TSkinLayout skinLayout_;
  bool pictureLoaded_ = false;
  TPicture skinPicture_;
  // The skin picture's area as the list drew its picture into it; kept over
  // a resize until the list places its picture again.
  UniqueGdiObject sharedSkinImage_;
  TPicture defaultIcon_;
  String defaultIconPath_;
  UniqueIcon wordIcon_;
  TIconRequest wordIconRequest_;  // what wordIcon_ was made from
  // The line's icon and title still to look up.
  struct TWordLook {
    String text;
    std::unique_ptr<TListObject> item;
    bool tempAllowHint = false;
  };
  std::optional<TWordLook> wordLook_;
  bool showingSkinIcon_ = false;
  bool iconVisible_ = false;
  bool arrowUp_ = false;
  String title_;
  bool titleVisible_ = false;
  std::optional<uint32_t> inputTextColour_;  // none: "textcolor"
  std::optional<uint32_t> titleColour_;      // none: "titlecolor"
  TPicture reminderBadge_;
  TPicture browserBadge_;
  TBadgeLayout badges_;
  UniqueGdiObject inputFont_;
  UniqueGdiObject titleFont_;
  UniqueGdiObject infoFont_;
  UniqueGdiObject inputBrush_;
  UniqueGdiObject background_;  // the client area without the elements drawn over it
  int backgroundW_ = 0;
  int backgroundH_ = 0;
  TInfoPanel statePanel_;
  bool doubleBuffered_ = true;
  HWND iconTip_ = nullptr;  // the icon's hint
  // What the hint was last given: the same place and text are not sent again.
  std::optional<std::pair<RECT, String>> iconTipSet_;
  // While set, a repaint asked for is done once when it is cleared.
  bool repaintHeld_ = false;
  bool repaintWanted_ = false;
  int hintHidePause_ = 0;
  UniqueIcon windowIconBig_;
  UniqueIcon windowIconSmall_;
  void UpdateIconTip();
  class TTitleHint;
  std::unique_ptr<TTitleHint> titleHint_;
  // Idle information
  String idleInfoText_;
  String idleCaption_;  // types 0 to 2: the text over the elements panel
  bool idleShown_ = false;
  String savedInput_;
  int savedSelStart_ = -1;
  int savedSelLength_ = 0;
};

}  // namespace qx
