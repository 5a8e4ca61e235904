// Which icon and title stand for a typed text or a list row, where the
// badges sit, and how the command window's custom elements are shown and
// dismissed. Decisions only: the Windows layer turns an icon request into a
// picture and moves the controls.
#pragma once

#include <cstdint>

#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Icon requests ------------------------------------------------------------
// Size codes: a 13 x 13 copy of the small icon, the small icon, the large icon.
constexpr int kIconSizeTiny = 0;
constexpr int kIconSizeSmall = 1;
constexpr int kIconSizeLarge = 2;
// The display type whose skin may ask for the small icon instead.
constexpr int kAlphaDisplayType = 3;

// Marker paths understood by the icon extraction: file-type icons asked
// without touching a file, and the generic network icon.
inline constexpr char16_t kWebTypeMarker[] = u"*.htm";
inline constexpr char16_t kMailTypeMarker[] = u"*.eml";
inline constexpr char16_t kNetworkMarker[] = u"*.nette";
inline constexpr char16_t kDefaultIconFile[] = u"defaulticon.ico";
// Icon index of a file's first icon (0 would mean "the shell's icon").
constexpr int kFirstFileIcon = -100;

enum class TIconKind {
  None,
  Path,         // GetPathIcon(path, index, size)
  Window,       // the window's own icon, its class icon, else `path` (the default icon)
  SystemImage,  // index into the system image list; `path` is the item's, for a program's own icon
};

struct TIconRequest {
  TIconKind kind = TIconKind::None;
  String path;
  int index = 0;  // Path: > 0 or kFirstFileIcon from the file, 0 the shell's icon
  WindowHandle window = 0;
  int size = kIconSizeSmall;  // size code
  bool operator==(const TIconRequest&) const = default;
};

struct TItemTitleAndIcon {
  bool found = false;
  String title;
  TIconRequest icon;
  bool operator==(const TItemTitleAndIcon&) const = default;
};

// What the lookup needs from the rest of the program and the file system.
struct IconLookupPort {
  virtual ~IconLookupPort() = default;
  virtual bool FileExists(const String& path) = 0;
  virtual bool DirectoryExists(const String& path) = 0;
  // A program on the search path; empty when none.
  virtual String SearchExePath(const String& name) = 0;
  // The program registered for a name (App Paths); empty when none.
  virtual String GetAppPath(const String& name) = 0;
  virtual String ExpandEnvVars(const String& text) = 0;
  virtual String ExpandPathVariables(const String& text) = 0;
  virtual String BuildCommandLine(const String& command, const String& text) = 0;
  virtual const TExeWord* FindKeyword(const String& name, bool enabledOnly) = 0;
  virtual bool IsTag(const String& text) = 0;
  // Fills the item's system image list indexes.
  virtual void LoadShellItemIcons(TMyShellItem& item) = 0;
  // The dash command's hint; empty for none.
  virtual String MinusCommandHint(const String& text) = 0;
  virtual bool Calculate(const String& text, String& result) = 0;
  virtual bool IsCalcInput(const String& text) = 0;
};

struct TIconLookupContext {
  const TSettings& settings;
  IconLookupPort& port;
  String exeFolder;  // trailing separator
  bool closing = false;
  bool skinSmallIcon = false;        // the skin asks for the small icon
  bool fuzzyCoversKeywords = false;  // fuzzy matching includes keywords
};

// The rule chain for a typed text (isInputLine) or a list row. `object` is
// the row's item or the input's current item; a shell item without looked-up
// icons gets them filled in.
TItemTitleAndIcon GetItemTitleAndIcon(const String& text, int caretPos, bool enabledOnly, bool isInputLine,
                                      TListObject* object, bool allowNetwork, int size,
                                      TIconLookupContext& ctx);

// --- Small text rules -------------------------------------------------------------
// Runs of backslashes become one; a leading pair (a network path) stays two.
String CollapseBackslashes(StringView text);
bool HasLineBreak(StringView text);  // holds CR LF
// "[=] " in front of the title of a multi-line text.
String MarkMultiLine(StringView text, StringView title);

// --- The input line's icon and title -------------------------------------------------
struct TInputIconState {
  bool update = false;  // false: leave icon, hint and title as they are
  TItemTitleAndIcon look;
  String hint;               // the icon's hint
  bool useSkinIcon = false;  // nothing found: the skin's default icon decides
  bool showTitle = false;    // call displayTitle with `look.title`
};

// What SetIconForCurrentWord shows for the input s standing for ob. The
// visibility of the icon is then: with "showwordicon", found (or the skin
// icon's result when useSkinIcon); without it, hidden.
TInputIconState ComputeInputIcon(const String& s, int caretPos, TListObject* ob, bool tempAllowHint,
                                 int displayType, TIconLookupContext& ctx);

// SetSkinIcon tries the default icon only with a path, "showwordicon" and a
// display type above 2: first as the file's first large icon, then, for a
// picture file, as the picture itself.
bool SkinIconApplies(const String& defaultIconPath, const TSettings& settings, int displayType);

// --- Badges -----------------------------------------------------------------------
// A control's place: position and size in its parent's pixels.
struct TBox {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const TBox&) const = default;
};

struct TBadgeLayout {
  bool showReminder = false;
  bool showBrowser = false;
  TBox reminder;
  TBox browser;
};

int BadgeSize(int displayType);
// Both badges at the icon's top right; the browser badge moves 5 pixels
// left when the reminder badge shows. A badge whose picture is missing is
// reported as not shown.
TBadgeLayout LayoutBadges(const TBox& icon, int displayType, const TSettings& settings,
                          bool browserActiveInBackground, bool reminderPictureExists,
                          bool browserPictureExists);

// --- Custom elements ---------------------------------------------------------------
// The expanded input's look.
struct TEditWindowStyle {
  uint32_t panelColor = 0;
  uint32_t navColor = 0;  // navigation panel and its buttons
  uint32_t editorBack = 0;
  uint32_t editorText = 0;
  uint32_t navText = 0;
  String label;
  int fontSize = 0;
  bool clearType = false;
};
TEditWindowStyle EditWindowStyle(const TSettings& settings, int cmdWindowWidth, int narrowWidth);

// The input line's text and title colours after ApplyDimColors.
struct TInputColors {
  uint32_t text = 0;
  uint32_t title = 0;
};
TInputColors DimColors(const TSettings& settings, uint32_t currentText, uint32_t currentTitle);
// wordEditShow: back to the normal colours unless the text shows the fail colour.
TInputColors NormalInputColors(const TSettings& settings, uint32_t currentText);

// The command window's elements, as the dismissing rules see them.
struct CustomElementsPort {
  virtual ~CustomElementsPort() = default;
  virtual bool CmdWindowExists() = 0;
  virtual bool MemoVisible() = 0;
  virtual void HideMemo() = 0;
  virtual bool EditVisible() = 0;
  virtual void HideEdit() = 0;
  virtual bool BrowserExists() = 0;
  virtual bool BrowserVisible() = 0;
  virtual void DismissBrowser() = 0;
  virtual void HideCmdWindow() = 0;
  virtual void ClearListSelection() = 0;
  virtual void UpdateBadges() = 0;
};

// The command window's editor and memo and the input line, for showing and
// closing the expanded input and the text output.
struct CustomElementsHost : CustomElementsPort {
  virtual int CmdWindowWidth() = 0;
  virtual void SetMemoText(const String& text) = 0;
  virtual void ShowMemo() = 0;  // visible and in front
  virtual bool FocusMemo() = 0; // false when it cannot take the focus
  virtual void ApplyEditStyle(const TEditWindowStyle& style) = 0;
  virtual void SetMultiText(const String& text, int caretPos) = 0;
  virtual void ShowEdit() = 0;  // visible and in front
  virtual void FocusEdit() = 0; // and scroll the caret into view
  virtual int EditCaret() = 0;
  virtual void LayoutForCustomElement() = 0;
  virtual String InputText() = 0;
  virtual int InputCaret() = 0;
  virtual void SetInputCaret(int pos) = 0;
  virtual void ClearInput() = 0;
  virtual void FocusInput() = 0;
  virtual bool InputShowsInfoText() = 0;
  virtual TInputColors InputColors() = 0;
  virtual void SetInputColors(const TInputColors& colors) = 0;
  virtual void RefreshList() = 0;          // input handler code 4
  virtual void ClearPendingRefresh() = 0;  // of the input handlers
};

bool ShowTextInMemo(CustomElementsHost& host, const String& text, bool focus);
// narrowWidth: the command window width up to which the editor's label is short.
bool ShowEditWindow(CustomElementsHost& host, const TSettings& settings, const String& text, bool focus,
                    int caretPos, bool keepText, int narrowWidth);
void OpenEditWindowWithInput(CustomElementsHost& host, const TSettings& settings, int narrowWidth);
void CloseEditWindow(CustomElementsHost& host, const TSettings& settings, bool keepList);

bool AnyCustomElementVisible(CustomElementsPort& port);
void DismissACustomElement(CustomElementsPort& port, const TSettings& settings);
bool DismissListCustomElements(CustomElementsPort& port, const TSettings& settings, bool dismissAll,
                               bool dismissEdit);

}  // namespace qx
