// The command window's text output, its multi-line editor with the editor
// menu, and the pin picture.
#include <windows.h>
#include <commdlg.h>
#include <richedit.h>

#include <algorithm>

#include "cmdwindow/win/CmdFormImpl_win.h"
#include "ui/Picture.h"
#include "engine/TextRules.h"
#include "skin/Icons.h"
#include "store/GlobalLists.h"
#include "support/TextFile.h"
#include "ui/Dpi.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

// Builds the multi-line editor and its title bar, and runs the editor's menu, the text output and
// the pin picture. What the user types raises EN_CHANGE, which the panel's hook hands to
// EditorChanged, and that writes text and caret to the input line through the hosts. Text put in
// by the program goes through SetMultiText, which silences that path, so code that wants the line
// updated calls EditorChanged afterwards. Menu choices and shortcuts meet in RunEditMenu. Callers
// count a line break as two characters while the rich edit counts one, so SetMultiText and
// EditorCaret convert between the two.
constexpr UINT_PTR kEditSubclass = 0x51584332;  // "QXC2"

// The editor menu's entries that have a shortcut, in menu order.
struct TMenuShortcut {
  UINT id;
  int key;
  unsigned mods;
};
// The key text shown in ShowEditMenu is typed separately, so a shortcut changed here must be
// changed there too. The regex entries have no shortcut.
constexpr TMenuShortcut kShortcuts[] = {
    {kMenuOpenFile, 'O', kCmdCtrl},      {kMenuSaveAs, 'S', kCmdCtrl | kCmdShift},
    {kMenuCut, 'X', kCmdCtrl},           {kMenuCopy, 'C', kCmdCtrl},
    {kMenuPaste, 'V', kCmdCtrl},         {kMenuZoomIn, VK_OEM_PLUS, kCmdCtrl},
    {kMenuZoomOut, VK_OEM_MINUS, kCmdCtrl}, {kMenuZoomReset, '0', kCmdCtrl},
    {kMenuSpellCheck, VK_F7, 0},
};

// Turning redraw back on does not paint what changed meanwhile, so the window, its frame and its
// children are invalidated explicitly.
void SetRedraw(HWND window, bool on) {
  ::SendMessageW(window, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) ::RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

constexpr char16_t kTextFilter[] = u"Text files (*.txt)|*.txt|All files (*.*)|*.*|";
constexpr char16_t kPictureFilter[] =
    u"Image Files (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    u"PNG Files (*.png)|*.png|All Files (*.*)|*.*|";

// Returns false when no file was chosen and leaves path untouched. Saving asks before overwriting
// and adds "txt" as the default extension; opening accepts existing files only. OFN_NOCHANGEDIR
// keeps the process's current directory as it was.
bool AskFile(HWND owner, bool save, const String& title, const String& filter, String& path) {
  const std::optional<String> file =
      ShowFileDialog({.owner = owner,
                      .save = save,
                      .filter = filter,
                      .title = title,
                      .defaultExt = save ? u"txt" : u"",
                      .flags = OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST)});
  if (!file) return false;
  path = *file;
  return true;
}

}  // namespace

// --- Creating the editor -------------------------------------------------------------------------

void TCmdForm::Impl::CreateEditor() {
  HWND panel = bg.Handle();
  editPanel.Create(panel, 0, 0, ScaleDpi(300), ScaleDpi(249), false);
  // Edit controls send their notifications and colour requests to their parent, so they are caught
  // on the panel and not in the editor's own procedure.
  editPanel.hook = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) -> bool {
    if (msg == WM_COMMAND && reinterpret_cast<HWND>(lp) == multi && HIWORD(wp) == EN_CHANGE) {
      EditorChanged();
      return true;
    }
    // Only the plain edit asks for its colours this way; the rich edit gets them by message in
    // ApplyEditStyle. The control paints with the returned brush, so editBrush has to stay alive
    // while it is in use.
    if (msg == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(lp) == multi) {
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetTextColor(dc, editText);
      ::SetBkColor(dc, editBack);
      result = reinterpret_cast<LRESULT>(editBrush.get());
      return true;
    }
    return false;
  };
  navFont.reset(::CreateFontW(-ScaleDpi(12), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                              Settings.cleartype ? CLEARTYPE_QUALITY : DEFAULT_QUALITY, 0, L"Segoe UI"));
  // The title bar is a child of the editor panel and the two buttons are children of the title
  // bar. All start at 0,0 and get their real places in LayoutEditPanel.
  navPanel.Create(editPanel.Handle(), 0, 0, ScaleDpi(300), ScaleDpi(32), true);
  navPanel.color = ::GetSysColor(COLOR_HOTLIGHT);
  navPanel.font = static_cast<HFONT>(navFont.get());
  navPanel.textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  navPanel.textLeft = ScaleDpi(10);
  navPanel.SetText(u"Title");
  const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  for (TCmdPanel* button : {&submitButton, &closeButton}) {
    button->Create(navPanel.Handle(), 0, 0, ScaleDpi(22), ScaleDpi(22), true);
    button->font = static_cast<HFONT>(navFont.get());
    button->cursor = hand;
  }
  submitButton.SetText(u"Execute");
  closeButton.SetText(u"X");
  // The button stands for Ctrl+Enter in the editor.
  submitButton.hook = [this](UINT msg, WPARAM, LPARAM, LRESULT&) -> bool {
    if (msg == WM_LBUTTONUP) EditorKeyDown(VK_RETURN, kCmdCtrl);
    return false;
  };
  closeButton.hook = [this](UINT msg, WPARAM, LPARAM, LRESULT&) -> bool {
    if (msg == WM_LBUTTONUP) hosts.elements.CloseEditWindow(false);
    return false;
  };

  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
  // Loading the library registers the rich edit window class, so it comes before the window is
  // created. The handle is kept in richLibrary because the class must stay available while the
  // control exists.
  richLibrary.reset(::LoadLibraryW(L"Msftedit.dll"));
  if (richLibrary)
    multi = ::CreateWindowExW(0, MSFTEDIT_CLASS, L"", style, 0, 0, 10, 10, editPanel.Handle(), nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  // This flag records which control was made. Text reading, caret positions, colours, zoom and
  // spell checking all branch on it.
  richEdit = multi != nullptr;
  // Without the rich edit class (some Wine set-ups) a plain multi-line edit serves.
  if (!multi)
    multi = ::CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, editPanel.Handle(), nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  // A rich edit sends no EN_CHANGE until its event mask asks for it, and without it typing would
  // not reach the input line. Plain text mode can only be set while the control is empty, so it is
  // done right after creation.
  if (richEdit) {
    ::SendMessageW(multi, EM_SETEVENTMASK, 0, ENM_CHANGE);
    ::SendMessageW(multi, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
  }
  SetSubclass(multi, &Impl::EditorProc, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
  ApplySpellChecking();
}

void TCmdForm::Impl::ApplySpellChecking() {
  if (!richEdit) return;
  const bool on = Settings.spellcheckedit;
  // The checker works through the text services of the rich edit.
  if (on) ::SendMessageW(multi, EM_SETEDITSTYLE, SES_USECTF, SES_USECTF);
  // The current language options are read first and only the spell checking bit is changed, so the
  // control's other options survive.
  LPARAM options = ::SendMessageW(multi, EM_GETLANGOPTIONS, 0, 0);
  options = on ? (options | IMF_SPELLCHECKING) : (options & ~static_cast<LPARAM>(IMF_SPELLCHECKING));
  ::SendMessageW(multi, EM_SETLANGOPTIONS, 0, options);
}

// Empties the control and sends it a Shift press and release before new text goes in. The release
// value carries the "was down" and "key going up" bits with a repeat count of 1. SetMultiText
// calls this with settingEditor on, so emptying the control does not clear the input line.
void TCmdForm::Impl::PrepareSpellCheckedText() {
  if (!Settings.spellcheckedit || !richEdit) return;
  ::SetWindowTextW(multi, L"");
  ::SendMessageW(multi, WM_KEYDOWN, VK_SHIFT, 1);
  ::SendMessageW(multi, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001));
  ProcessMessages();
}

// Writes the editor's own text back into it, and does so only when checking is on. SetMultiText
// leaves the caret at the end, so the selection is saved and restored. Both messages use the
// control's own counting, so no line break conversion is needed.
void TCmdForm::Impl::RefreshMultiText() {
  if (!Settings.spellcheckedit || !richEdit) return;
  CHARRANGE sel{};
  ::SendMessageW(multi, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  form.SetMultiText(EditorText(), -2);
  ::SendMessageW(multi, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&sel));
}

void TCmdForm::Impl::ToggleSpellChecking() {
  // Painting is held back because RefreshMultiText empties and refills the control, which would
  // flicker. Each path from here must reach the matching call that turns it on again.
  SetRedraw(multi, false);
  // The setting is flipped first because ApplySpellChecking and RefreshMultiText both read it.
  Settings.spellcheckedit = !Settings.spellcheckedit;
  ApplySpellChecking();
  String told = String(u"Spell checking turned ") + (Settings.spellcheckedit ? u"on" : u"off");
  // The setting is kept, but only the rich text editor checks spelling.
  if (!richEdit && Settings.spellcheckedit)
    told += u"; it needs the rich text editor, which is not available on this system.";
  hosts.window.Toast(told);
  RefreshMultiText();
  SetRedraw(multi, true);
}

void TCmdForm::Impl::LayoutEditPanel() {
  RECT rc{};
  ::GetClientRect(editPanel.Handle(), &rc);
  // With unscaled sizes and a panel 300 wide and 249 high, the close button sits at 300 - 5 - 22 =
  // 273, the Execute button at 273 - 5 - 54 = 214, both 5 from the top. The editor starts at 10,42
  // and is 280 by 197. On a very small panel its size stops at 0 and does not go negative.
  const int nav = ScaleDpi(32), gap = ScaleDpi(5), margin = ScaleDpi(10);
  const int close = ScaleDpi(22), submit = ScaleDpi(54), buttonTop = (nav - close) / 2;
  ::SetWindowPos(navPanel.Handle(), nullptr, 0, 0, rc.right, nav, SWP_NOZORDER | SWP_NOACTIVATE);
  const int closeLeft = rc.right - gap - close;
  ::SetWindowPos(closeButton.Handle(), nullptr, closeLeft, buttonTop, close, close, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(submitButton.Handle(), nullptr, closeLeft - gap - submit, buttonTop, submit, close,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(multi, nullptr, margin, nav + margin, std::max(0, static_cast<int>(rc.right) - 2 * margin),
                 std::max(0, static_cast<int>(rc.bottom) - nav - 2 * margin), SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Text output ---------------------------------------------------------------------------------

void TCmdForm::SetMemoText(const String& text) {
  if (d_) ::SetWindowTextW(d_->memo, W(WithCrLf(text)));
}

void TCmdForm::ShowMemo() {
  if (d_)
    ::SetWindowPos(d_->memo, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool TCmdForm::FocusMemo() {
  if (!d_ || !Visible()) return false;
  ::SetFocus(d_->memo);
  return true;
}

void TCmdForm::HideTextMemo() {
  if (d_) ::ShowWindow(d_->memo, SW_HIDE);
}

bool TCmdForm::TextMemoVisible() const { return d_ && IsShown(d_->memo); }

// Text output and editor are judged by their windows, the browser by the flag last given to
// SetBrowserElement. That flag has to be cleared when the page goes, or the window still counts as
// having something to show.
bool TCmdForm::AnyCustomElementVisible() const {
  return TextMemoVisible() || EditorPanelVisible() || BrowserElementShown();
}

void TCmdForm::SetBrowserElement(bool shown) {
  if (d_) d_->browserShown = shown;
}

bool TCmdForm::BrowserElementShown() const { return d_ && d_->browserShown; }

HWND TCmdForm::BrowserParent() const { return d_ ? d_->bg.Handle() : nullptr; }

// --- Editor --------------------------------------------------------------------------------------

String TCmdForm::Impl::EditorText() const {
  if (!multi) return {};
  if (richEdit) {
    // The length is asked for in UTF-16 characters with each line break counted as CR LF, to match
    // the GT_USECRLF read below. A mismatch would cut off the end of texts with several lines.
    GETTEXTLENGTHEX len{GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200};
    const auto n = ::SendMessageW(multi, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    if (n <= 0) return {};
    std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
    // The buffer size is given in bytes and includes the terminating null. For "a", a break and
    // "b", n is 4, the buffer holds 5 characters and the size is 10 bytes.
    GETTEXTEX get{static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), GT_USECRLF, 1200, nullptr, nullptr};
    const auto got = ::SendMessageW(multi, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                    reinterpret_cast<LPARAM>(buffer.data()));
    return FromW(buffer.data(), static_cast<size_t>(std::max<LRESULT>(got, 0)));
  }
  // The plain edit stores line breaks as CR LF already, so its text needs no conversion. The
  // length call may report more than there is, so the count actually copied decides.
  const int n = ::GetWindowTextLengthW(multi);
  std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(multi, buffer.data(), n + 1);
  return FromW(buffer.data(), static_cast<size_t>(got));
}

int TCmdForm::EditorCaret() const { return d_ && d_->multi ? d_->EditorCaret() : 0; }

// Gives the start of the selection, which is the caret when nothing is selected, counted in the
// characters of EditorText.
int TCmdForm::Impl::EditorCaret() const {
  DWORD start = 0;
  ::SendMessageW(multi, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  if (!richEdit) return static_cast<int>(start);
  // The rich edit counts a line break as one character; the text has two.
  const String text = EditorText();
  int pos = 0;
  // Here seen counts as the control does and pos as the text does. In "ab", CR LF, "cd" a control
  // position of 4 (after "c") goes a, b, break, c: the break adds two to pos, and the result is 5.
  for (size_t i = 0, seen = 0; i < text.size() && seen < start; ++i, ++pos) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
      ++pos;
    }
    ++seen;
  }
  return pos;
}

// Replaces the text without reporting it to the input line. The caret position counts in the text
// after its breaks became CR LF: -2 or a value past the end means the end, other negative values
// mean the start.
void TCmdForm::SetMultiText(const String& s, int cpos) {
  if (!d_ || !d_->multi) return;
  Impl& d = *d_;
  const String text = WithCrLf(s);
  // Setting the text raises EN_CHANGE at once, and EditorChanged ignores it while this flag is on.
  // Without it the program's own text would be echoed back into the input line.
  d.settingEditor = true;
  d.PrepareSpellCheckedText();
  ::SetWindowTextW(d.multi, W(text));
  d.settingEditor = false;
  int pos = cpos == -2 || cpos > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : std::max(cpos, 0);
  if (d.richEdit) {
    // Positions in the rich edit count each line break once.
    int breaks = 0;
    // Only pairs that lie wholly before pos are counted. In "ab", CR LF, "cd" position 5 has one
    // break before it and becomes 4. A position of 3, between CR and LF, stays 3, which in the
    // rich edit is just after the break.
    for (int i = 0; i + 1 < pos; ++i)
      if (text[static_cast<size_t>(i)] == u'\r' && text[static_cast<size_t>(i) + 1] == u'\n') ++breaks;
    pos -= breaks;
  }
  ::SendMessageW(d.multi, EM_SETSEL, static_cast<WPARAM>(pos), static_cast<LPARAM>(pos));
}

void TCmdForm::ApplyEditStyle(const TEditWindowStyle& style) {
  if (!d_ || !d_->multi) return;
  Impl& d = *d_;
  // The stored colours and the brush serve the plain edit, which asks for them at each painting;
  // the rich edit is told them by the messages further down.
  d.editBack = style.editorBack;
  d.editText = style.editorText;
  d.editBrush.reset(::CreateSolidBrush(d.editBack));
  d.editPanel.SetColor(style.panelColor);
  for (TCmdPanel* p : {&d.navPanel, &d.submitButton, &d.closeButton}) {
    p->textColor = style.navText;
    p->SetColor(style.navColor);
  }
  d.navPanel.SetText(style.label);
  // The style's size is in points, 72 to the inch: 12 points at 96 pixels per inch make 16 pixels.
  // The negative value asks for character height without the internal leading.
  d.editFont.reset(::CreateFontW(-MulDivNearest(style.fontSize, ScreenPixelsPerInch(), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                 static_cast<DWORD>(Settings.fontcharset), 0, 0,
                                 style.clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY, 0, W(Settings.fontname)));
  ::SendMessageW(d.multi, WM_SETFONT, reinterpret_cast<WPARAM>(d.editFont.get()), FALSE);
  if (d.richEdit) {
    ::SendMessageW(d.multi, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(d.editBack));
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // Only the colour is marked as valid, so the font set just above is left alone.
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = d.editText;
    ::SendMessageW(d.multi, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
  }
}

void TCmdForm::ShowEditPanel() {
  if (d_)
    ::SetWindowPos(d_->editPanel.Handle(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TCmdForm::FocusEditor() {
  if (!d_ || !d_->multi || !Visible()) return;
  ::SetFocus(d_->multi);
  ::SendMessageW(d_->multi, EM_SCROLLCARET, 0, 0);
}

void TCmdForm::HideEditPanel() {
  if (d_) d_->editPanel.Hide();
}

void TCmdForm::LayoutForCustomElement() {
  if (!d_) return;
  // LayoutEditPanel measures the panel's client area, so it runs after DisplayList.
  DisplayList(false, false);
  if (IsShown(d_->editPanel.Handle())) d_->LayoutEditPanel();
}

void TCmdForm::ClearListSelection() {
  if (d_) d_->list.SetItemIndex(-1);
}

bool TCmdForm::EditorPanelVisible() const { return d_ && IsShown(d_->editPanel.Handle()); }

bool TCmdForm::EditorHasFocus() const { return d_ && d_->multi && ::GetFocus() == d_->multi; }

void TCmdForm::Impl::EditorChanged() {
  // Changes count only when the user makes them: not while SetMultiText writes, and not while
  // another control, such as the input line, has the focus. Code that changes the text and calls
  // this must give the editor the focus first.
  if (settingEditor || ::GetFocus() != multi) return;
  const String text = EditorText();
  // Equal texts stop here, so the line is not rewritten and its caret stays put.
  if (text == hosts.input.InputText()) return;
  hosts.input.SetInputFromEditor(text, EditorCaret());
  hosts.input.SetIconForCurrentWord();
}

void TCmdForm::Impl::ExecuteEditor(unsigned mods) {
  // The text is read before the editor closes, since closing hands caret and focus back to the
  // input line.
  const String text = EditorText();
  hosts.elements.CloseEditWindow(false);
  // The modifiers are compared as a whole: Shift alone runs elevated, Alt alone forces the
  // browser, and any other set, such as Ctrl or Ctrl with Shift, runs normally.
  hosts.input.ExecuteLine(text, mods == kCmdShift, mods == kCmdAlt);
}

// --- Editor menu --------------------------------------------------------------------------------

void TCmdForm::Impl::ShowEditMenu(POINT screen) {
  // The same list builds the menu and is handed to RunEditMenu, because an entry's id is only its
  // index in it: kMenuRegexFirst + 2 means regex[2].
  const std::vector<TRegexMenuItem> regex = RegexMenuItems(KeywordList);

  HMENU menu = ::CreatePopupMenu();
  HMENU zoomMenu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kMenuOpenFile, L"Open File...\tCtrl+O");
  ::AppendMenuW(menu, MF_STRING, kMenuSaveAs, L"Save As...\tCtrl+Shift+S");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, kMenuCut, L"Cut\tCtrl+X");
  ::AppendMenuW(menu, MF_STRING, kMenuCopy, L"Copy\tCtrl+C");
  ::AppendMenuW(menu, MF_STRING, kMenuPaste, L"Paste\tCtrl+V");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING | (Settings.spellcheckedit ? MF_CHECKED : MF_UNCHECKED), kMenuSpellCheck,
                L"Auto Spell Checking\tF7");
  ::AppendMenuW(zoomMenu, MF_STRING, kMenuZoomIn, L"Zoom In\tCtrl+=");
  ::AppendMenuW(zoomMenu, MF_STRING, kMenuZoomOut, L"Zoom Out\tCtrl+-");
  ::AppendMenuW(zoomMenu, MF_STRING, kMenuZoomReset, L"Reset Zoom\tCtrl+0");
  ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(zoomMenu), L"Zoom (Ctrl+Mouse Wheel)");
  if (!regex.empty()) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < regex.size(); ++i)
      ::AppendMenuW(menu, MF_STRING, kMenuRegexFirst + i, W(regex[i].caption));
  }
  // TPM_RETURNCMD makes the call return the chosen id and send no WM_COMMAND. It gives 0 when the
  // menu is dismissed.
  const UINT id = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                     screen.x, screen.y, 0, form.Handle(), nullptr));
  ::DestroyMenu(menu);  // the zoom menu goes with it
  if (id != 0) RunEditMenu(id, regex);
}

// Key and modifiers must match exactly, so Ctrl+Shift+S saves while Ctrl+S finds nothing. True
// means the key belongs to a menu entry, even if the command then did nothing.
bool TCmdForm::Impl::EditMenuShortcut(int key, unsigned mods) {
  for (const TMenuShortcut& s : kShortcuts) {
    if (s.key != key || s.mods != mods) continue;
    RunEditMenu(s.id, {});
    return true;
  }
  return false;
}

// The control takes zoom as a ratio, here percent over 100. The value is kept in zoom because
// ZoomStep works from the current one; without a rich edit it stays unchanged.
void TCmdForm::Impl::SetZoom(int percent) {
  if (!richEdit) {
    hosts.window.Toast(u"Zoom needs the rich text editor, which is not available on this system.");
    return;
  }
  zoom = percent;
  ::SendMessageW(multi, EM_SETZOOM, static_cast<WPARAM>(zoom), 100);
}

void TCmdForm::Impl::RunEditMenu(UINT id, const std::vector<TRegexMenuItem>& regex) {
  // The regex ids run upwards from kMenuRegexFirst without a fixed end, so they are tested before
  // the fixed commands. An index outside the list does nothing.
  if (id >= kMenuRegexFirst) {
    const size_t i = id - kMenuRegexFirst;
    if (i >= regex.size()) return;
    form.SetMultiText(RegexTransformText(regex[i].hint, true, EditorText(), nullptr), -2);
    // SetMultiText is silent, so the transformed text is passed to the input line here. Cut and
    // paste need no such call, as the control's own EN_CHANGE reports them.
    EditorChanged();
    return;
  }
  // The menu's commands work on the editor only while it is the active control.
  if (::GetFocus() != multi) return;
  switch (id) {
    case kMenuOpenFile: OpenTextFile(); break;
    case kMenuSaveAs: SaveTextFile(); break;
    case kMenuCut: ::SendMessageW(multi, WM_CUT, 0, 0); break;
    case kMenuCopy: ::SendMessageW(multi, WM_COPY, 0, 0); break;
    case kMenuPaste:
      // Pasted text arrives without its formatting.
      if (richEdit)
        ::SendMessageW(multi, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
      else
        ::SendMessageW(multi, WM_PASTE, 0, 0);
      break;
    case kMenuZoomIn: SetZoom(ZoomStep(zoom, 1)); break;
    case kMenuZoomOut: SetZoom(ZoomStep(zoom, -1)); break;
    case kMenuZoomReset: SetZoom(100); break;
    case kMenuSpellCheck: ToggleSpellChecking(); break;
    default: break;
  }
}

void TCmdForm::Impl::OpenTextFile() {
  String path;
  if (!AskFile(form.Handle(), false, u"Select a text file", kTextFilter, path)) return;
  const auto text = ReadTextFile(path);
  // A file that cannot be read leaves the editor's text as it was.
  if (!text) {
    hosts.window.Toast(u"Could not read " + path);
    return;
  }
  // The order matters: SetMultiText does not report the new text, and EditorChanged drops it
  // unless the editor has the focus, which the file dialog had taken.
  form.SetMultiText(*text, -2);
  ::SetFocus(multi);
  EditorChanged();
}

void TCmdForm::Impl::SaveTextFile() {
  String path;
  if (!AskFile(form.Handle(), true, u"Save text to file", kTextFilter, path)) return;
  if (!WriteTextFile(path, EditorText(), TextEncoding::Utf8Bom)) hosts.window.Toast(u"Could not save " + path);
}

// --- Pin picture -------------------------------------------------------------------------------

void TCmdForm::Impl::SetPinImage(bool boundsCheck, const String& previousFileName) {
  const String file = Settings.pinfile;
  // The panel only borrows the bitmap handle that pinPicture owns, so its handle is cleared before
  // the picture is released.
  auto hide = [this] {
    pinPanel.Hide();
    pinPanel.picture = nullptr;
    pinPicture = TPicture{};
    pinWidth = pinHeight = 0;
  };
  if (!Settings.pin || file.empty() || !FileExists(file)) {
    hide();
    return;
  }
  TPicture picture = TPicture::LoadFromFile(file);
  BITMAP bm{};
  if (!picture.Bitmap() || !::GetObjectW(picture.Bitmap(), sizeof bm, &bm)) {
    TellOnce(pinToldFile, file, u"The pin picture \"" + file + u"\" could not be loaded.");
    hide();
    return;
  }
  // With bgHeight at 400, a picture 500 high is refused if the list has a fixed size; otherwise it
  // only has to fit the height of the primary screen.
  if (boundsCheck &&
      ((bm.bmHeight > bgHeight && Settings.listfixedsize) || bm.bmHeight > ::GetSystemMetrics(SM_CYSCREEN))) {
    ::MessageBoxW(form.Handle(), L"Image height is larger than list.", L"Info", MB_OK | MB_ICONINFORMATION);
    Settings.pinfile = previousFileName;
    // The second call skips the height check, so it cannot refuse again and the recursion ends
    // after one step. An empty or missing previous file simply hides the pin.
    SetPinImage(false, previousFileName);
    return;
  }
  pinPicture = std::move(picture);
  pinWidth = bm.bmWidth;
  pinHeight = bm.bmHeight;
  pinPanel.picture = pinPicture.Bitmap();
  pinPanel.SetColor(static_cast<COLORREF>(Settings.textbackcolor));
  ::SetWindowPos(pinPanel.Handle(), nullptr, 0, 0, pinWidth, pinHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The panel is shown before it is placed, because PositionPinImage returns at once for a hidden
  // panel.
  pinPanel.Show(SW_SHOWNA);
  PositionPinImage();
}

void TCmdForm::Impl::PositionPinImage() {
  if (!IsShown(pinPanel.Handle())) return;
  RECT client{};
  ::GetClientRect(list.Handle(), &client);
  // The list's client width is used while the window is visible or bgWidth is still negative,
  // otherwise bgWidth. The picture goes to the lower right corner: with width 400, bgHeight 300
  // and a picture of 100 by 80 it sits at 300,220. A larger picture gets negative offsets and
  // loses its left or upper part.
  const int width = form.Visible() || bgWidth < 0 ? client.right : bgWidth;
  ::SetWindowPos(pinPanel.Handle(), HWND_TOP, width - pinWidth, bgHeight - pinHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
  // The text output and the editor stay in front of the picture.
  if (IsShown(memo)) ::SetWindowPos(memo, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (IsShown(editPanel.Handle()))
    ::SetWindowPos(editPanel.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

String TCmdForm::MultiText() const { return d_ ? d_->EditorText() : String(); }

void TCmdForm::SetPinImage(bool boundsCheck, const String& previousFileName) {
  if (d_) d_->SetPinImage(boundsCheck, previousFileName);
}

// Only returns the choice and changes no setting, unlike PickPinPicture, which applies it.
std::optional<String> TCmdForm::ChoosePinFile() {
  String path;
  if (!d_ || !AskFile(Handle(), false, u"", kPictureFilter, path)) return std::nullopt;
  return path;
}

void TCmdForm::Impl::PickPinPicture() {
  String path;
  if (!AskFile(form.Handle(), false, u"", kPictureFilter, path)) return;
  // The old name is saved before it is overwritten, so that SetPinImage can go back to it when the
  // new picture is too tall. The pin setting stays on in that case.
  const String previous = Settings.pinfile;
  Settings.pin = true;
  Settings.pinfile = path;
  SetPinImage(true, previous);
}

}  // namespace qx
