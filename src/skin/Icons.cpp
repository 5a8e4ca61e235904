// Icon and title rules, badge placement and the custom elements' dismissing.
#include "skin/Icons.h"

#include <algorithm>

#include "support/tools.h"

namespace qx {

namespace {

TIconRequest PathIcon(const String& path, int index, int size) {
  TIconRequest r;
  r.kind = TIconKind::Path;
  r.path = path;
  r.index = index;
  r.size = size;
  return r;
}

// Only a row unwrapped from a fuzzy item gets the prefix: the name "calc" and the title
// "Calculator" give "[calc] - Calculator".
String FuzzyPrefixed(const String& fuzzyName, bool fromFuzzy, const String& title) {
  return fromFuzzy ? u"[" + fuzzyName + u"] - " + title : title;
}

// The process file named by a window item's information lines.
String ProcessFileOf(const TMyWindowItem& w) {
  // The tag may stand anywhere in a line, and the first line that holds it wins. Without one the
  // result is empty, which WindowItem takes as "no process file known".
  static constexpr char16_t kTag[] = u"Filename: ";
  for (const String& line : SplitLines(w.moreinfo)) {
    const size_t p = line.find(kTag);
    if (p != npos) return Trim(StringView(line).substr(p + std::char_traits<char16_t>::length(kTag)));
  }
  return {};
}

// The icon rules for one lookup. It keeps references to the context and its port, so it must not
// outlive them. The methods fill `out` in place, and when no rule matches they leave `found` false
// for the caller to act on.
class Chain {
 public:
  Chain(TIconLookupContext& ctx, bool allowNetwork, int size)
      : ctx_(ctx), port_(ctx.port), allowNetwork_(allowNetwork), size_(size) {}

  // Only network paths can be blocked, either by the caller for this lookup or by the user's
  // setting for all of them. Ask this before any FileExists or DirectoryExists on a path that may
  // be a network one, since those calls would already reach for the server.
  bool Blocked(StringView path) const {
    return IsUncPath(path) && (!allowNetwork_ || ctx_.settings.ignorenetwork);
  }
  String DefaultIcon() const { return ctx_.exeFolder + kDefaultIconFile; }
  // Leaves the title alone, so callers may set it before or after.
  void Set(TItemTitleAndIcon& out, const String& path, int index) const {
    out.icon = PathIcon(path, index, size_);
    out.found = true;
  }
  // An existing file or folder gives its icon; a blocked network path the
  // network icon, without touching it.
  bool TryExistingPath(TItemTitleAndIcon& out, const String& path) const {
    if (Blocked(path)) {
      Set(out, kNetworkMarker, 0);
      return true;
    }
    if (port_.FileExists(path) || port_.DirectoryExists(path)) {
      Set(out, path, 0);
      return true;
    }
    return false;
  }
  // An empty name is how the search path and App Paths lookups report a miss, so their results can
  // be passed in directly. The file itself is not checked again here.
  bool TryProgram(TItemTitleAndIcon& out, const String& program) const {
    if (program.empty()) return false;
    Set(out, program, 0);
    return true;
  }

  // Explorer's windows, and windows without a known process file, ask for the window's own icon.
  // The default icon travels along in `path` as the last fallback.
  void WindowItem(TItemTitleAndIcon& out, const TMyWindowItem& w) const {
    const String file = ProcessFileOf(w);
    if (!file.empty() && !EndsText(u"explorer.exe", file)) {
      out.icon = PathIcon(file, kFirstFileIcon, size_);
    } else {
      out.icon.kind = TIconKind::Window;
      out.icon.window = w.hand;
      out.icon.path = DefaultIcon();
      out.icon.size = size_;
    }
    out.found = true;
    out.title = u"Application";
  }

  void ShellItem(TItemTitleAndIcon& out, TMyShellItem& item, bool isInputLine, const String& fuzzyName,
                 bool fromFuzzy) const {
    const bool full = isInputLine ? ctx_.settings.fullpathmain : ctx_.settings.fullpathlist;
    out.title = FuzzyPrefixed(fuzzyName, fromFuzzy, full ? item.path : item.title);
    // Network items get the generic icon whatever the network switches say, and before any icon
    // index is loaded. The title is already set by then.
    if (IsUncPath(item.path) || IsUncPath(item.root)) {
      Set(out, kNetworkMarker, 0);
      return;
    }
    // A small index of -1 ends the lookup for the large size too: the row keeps its title but
    // reports no icon.
    if (item.siconid == -1) return;
    const bool large = size_ > kIconSizeSmall;
    // Indexes are loaded on first use and stored in the item, so later lookups of the same item
    // skip the call. The index has to be read again afterwards, because loading changes it.
    if ((large ? item.liconid : item.siconid) == kIconNotLookedUp) port_.LoadShellItemIcons(item);
    const int index = large ? item.liconid : item.siconid;
    if (index < 0) return;
    out.icon.kind = TIconKind::SystemImage;
    out.icon.index = index;
    out.icon.path = item.path;  // a program's own icon comes from its file
    out.icon.size = size_;
    out.found = true;
  }

  // The first rule that yields an icon wins: the keyword's own icon, the command as a local path,
  // a console or control panel file, web and mail addresses, a folder, the search path, App Paths,
  // and last the default icon. The title is the keyword's comment in every case.
  void Keyword(TItemTitleAndIcon& out, const TExeWord& word, const String& text, const String& fuzzyName,
               bool fromFuzzy) const {
    out.title = FuzzyPrefixed(fuzzyName, fromFuzzy, word.comment);
    if (!word.iconpath.empty()) {
      // Expanded before the network test, since a variable may stand for a network path. A blocked
      // or missing icon file is no failure: the command decides instead.
      const String icon = port_.ExpandPathVariables(word.iconpath);
      if (!Blocked(icon) && port_.FileExists(icon)) {
        // The shell gives a shortcut's own icon with its overlay.
        if (EndsText(u".lnk", icon))
          Set(out, icon, 0);
        else
          Set(out, icon, word.iconidx == 0 ? kFirstFileIcon : word.iconidx);
        return;
      }
    }
    const String cmd = port_.BuildCommandLine(word.command, text);
    const String bare = RemoveQuotes(Trim(cmd));
    if (IsLocalPathLike(bare) && TryExistingPath(out, bare)) return;

    if (ContainsText(cmd, u".msc")) {
      String root = port_.ExpandEnvVars(u"%SYSTEMROOT%");
      if (!root.empty() && root.back() != u'\\') root += u'\\';
      // Console files are often given by name alone, so "services.msc" is tried as
      // "C:\Windows\system32\services.msc" when %SYSTEMROOT% is C:\Windows.
      const String msc = root + u"system32\\" + bare;
      if (port_.FileExists(msc)) return Set(out, msc, 0);
    }
    const size_t cpl = PosText(u".cpl", word.parameters);
    // Cuts off what follows the extension: in "main.cpl,1" the match is at 4, so the first 8
    // characters, "main.cpl", are searched.
    if (cpl != npos && TryProgram(out, port_.SearchExePath(word.parameters.substr(0, cpl + 4)))) return;
    if (IsWebAddress(cmd)) return Set(out, kWebTypeMarker, 0);
    if (IsMailto(cmd)) return Set(out, kMailTypeMarker, 0);
    const String trimmed = Trim(cmd);
    if (!trimmed.empty() && !Blocked(trimmed) && port_.DirectoryExists(trimmed)) return Set(out, trimmed, 0);
    if (!trimmed.empty() && TryProgram(out, port_.SearchExePath(cmd))) return;
    if (!trimmed.empty()) {
      const String registered = port_.GetAppPath(EnsureExeExt(cmd));
      // A registered path may contain environment variables, so it is expanded before use; an
      // empty result stays empty and counts as a miss.
      if (TryProgram(out, registered.empty() ? String() : port_.ExpandEnvVars(registered))) return;
    }
    if (port_.FileExists(DefaultIcon())) Set(out, DefaultIcon(), 0);
  }

  void FileSystemPath(TItemTitleAndIcon& out, const String& text) const {
    String path = RemoveQuotes(CollapseBackslashes(text));
    // A path with a single leading backslash is relative to a drive, so it gets the home drive in
    // front: "\Tools" becomes "C:\Tools" when %homedrive% is C:. Network paths keep their two
    // backslashes and are left alone.
    if (StartsWith(path, u"\\") && !StartsWith(path, u"\\\\"))
      path = port_.ExpandEnvVars(u"%homedrive%") + path;
    TryExistingPath(out, path);
  }

  // Rules for text that is no item, tag, keyword or path; the first match wins. The branches with
  // an empty body are complete, because TryProgram has already filled `out` in their condition.
  void Other(TItemTitleAndIcon& out, const String& text) const {
    const Settings_t& set = ctx_.settings;
    auto web = [&](const char16_t* title) {
      Set(out, kWebTypeMarker, 0);
      out.title = title;
    };
    if (IsWebAddress(text)) {
      web(u"Web address");
    } else if (text.size() == 2 && text[1] == u':' && port_.DirectoryExists(text + u"\\")) {
      // "c:" alone names the current folder of that drive, so the backslash is added to ask for
      // its root.
      Set(out, text + u"\\", 0);
    } else if (text.size() == 3 && text.compare(1, 2, u":\\") == 0 && port_.DirectoryExists(text)) {
      Set(out, text, 0);
    } else if (TryProgram(out, port_.SearchExePath(FirstWord(text)))) {
    } else if (IsWindowsSettingsUri(text)) {
      Set(out, DefaultIcon(), 0);
      out.title = WindowsUriCaption(text);
    } else if (TryProgram(out, port_.GetAppPath(EnsureExeExt(text)))) {
    } else if (IsMailto(text)) {
      Set(out, kMailTypeMarker, 0);
      out.title = u"Email";
    } else if (LooksLikeDomain(text) && !port_.IsCalcInput(text)) {
      // The calculation test keeps an expression that also looks like a domain from being shown as
      // a web address.
      web(u"Web address");
    } else if (!set.calcchar.empty() && StartsWith(text, set.calcchar)) {
      // The title stays blank here; ComputeInputIcon puts the result in its place when the
      // calculation succeeds.
      Set(out, DefaultIcon(), 0);
      out.title.clear();
    }
    // Runs after the chain whichever rule matched, so for text starting with a dash the hint
    // replaces any title, even when the hint is empty.
    if (StartsWith(text, u"-")) out.title = port_.MinusCommandHint(text);
  }

 private:
  using Settings_t = TSettings;
  TIconLookupContext& ctx_;
  IconLookupPort& port_;
  bool allowNetwork_;
  int size_;
};

}  // namespace

TItemTitleAndIcon GetItemTitleAndIcon(const String& textIn, int caretPos, bool enabledOnly, bool isInputLine,
                                      TListObject* object, bool allowNetwork, int size,
                                      TIconLookupContext& ctx) {
  TItemTitleAndIcon out;
  if (ctx.closing || StartsWith(textIn, u"->")) return out;
  // Callers may pass a display type as the size code. Codes above kIconSizeSmall count as large
  // for shell items, so 3 and 4 ask for large icons there unless the skin turns 3 into small.
  if (size == kAlphaDisplayType && ctx.skinSmallIcon) size = kIconSizeSmall;

  String text = textIn;
  const String& sep = ctx.settings.separator;
  // The caret may lie outside the text, so it is clamped before it serves as a search start.
  const size_t caret = static_cast<size_t>(std::clamp(caretPos, 0, static_cast<int>(text.size())));
  // Only the part after the last separator is looked up, provided the caret is in it. With ";" as
  // separator, "a;b" and caret 3 give "b"; with caret 0 a separator still follows, and the whole
  // text is used.
  if (!sep.empty() && text.find(sep) != npos && text.find(sep, caret) == npos)
    text = TrimLeft(StringView(text).substr(text.rfind(sep) + sep.size()));
  if (text.empty()) return out;

  TListObject* item = object;
  String fuzzyName;
  bool fromFuzzy = false;
  // Unwraps the fuzzy row so that the rules below see the real item. The pointer is borrowed from
  // the fuzzy item, which must stay alive during the call.
  if (auto* fuzzy = dynamic_cast<TMyFuzzyItem*>(object); fuzzy && ctx.fuzzyCoversKeywords) {
    item = fuzzy->obj.get();
    fuzzyName = fuzzy->name;
    fromFuzzy = true;
  }
  const TExeWord* keyword = dynamic_cast<const TExeWord*>(item);
  // Keywords are searched by the first word only when no object was given. An object of another
  // type is never replaced by a keyword of the same name.
  if (!object) keyword = ctx.port.FindKeyword(FirstWord(text), enabledOnly);

  Chain chain(ctx, allowNetwork, size);
  // Window and shell items are decided by their type before the text is examined. The tag test
  // comes before the keyword, so a tag text wins over a keyword object.
  if (auto* window = dynamic_cast<TMyWindowItem*>(item)) {
    chain.WindowItem(out, *window);
  } else if (auto* shell = dynamic_cast<TMyShellItem*>(item)) {
    chain.ShellItem(out, *shell, isInputLine, fuzzyName, fromFuzzy);
  } else if (ctx.port.IsTag(text)) {
    out.icon = PathIcon(ctx.exeFolder + kDefaultIconFile, 0, size);
    out.title = u"Tag";
    out.found = true;
  } else if (keyword) {
    chain.Keyword(out, *keyword, text, fuzzyName, fromFuzzy);
  } else if (IsFileSystemPath(text)) {
    chain.FileSystemPath(out, text);
  } else {
    chain.Other(out, text);
  }
  return out;
}

String CollapseBackslashes(StringView text) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c != u'\\' || out.empty() || out.back() != u'\\') out += c;
  // The loop has already reduced the leading pair to one, so one is put back: "\\srv\\a" becomes
  // "\srv\a" and then "\\srv\a".
  if (StartsWith(text, u"\\\\")) out.insert(out.begin(), u'\\');
  return out;
}

bool HasLineBreak(StringView text) { return text.find(u"\r\n") != StringView::npos; }

String MarkMultiLine(StringView text, StringView title) {
  return HasLineBreak(text) ? u"[=] " + String(title) : String(title);
}

TInputIconState ComputeInputIcon(const String& s, int caretPos, TListObject* ob, bool tempAllowHint,
                                 int displayType, TIconLookupContext& ctx) {
  TInputIconState st;
  const TSettings& set = ctx.settings;
  if (ctx.closing || !(set.showwordicon || set.autoshowhint || tempAllowHint)) return st;
  st.update = true;
  // The display type doubles as the size code: 0 is tiny, 1 small, 2 large; GetItemTitleAndIcon
  // handles the rest.
  st.look = GetItemTitleAndIcon(s, caretPos, true, true, ob, true, displayType, ctx);
  st.look.title = MarkMultiLine(s, st.look.title);
  // Copied before any calculation, so the hint keeps the looked-up title while the title itself
  // may become a result.
  st.hint = st.look.title;

  String result;
  // With "=" as the calculation character, "=2+3" is evaluated as "2+3". A failed calculation
  // leaves the title as it was.
  if (!set.calcchar.empty() && !s.empty() && s[0] == set.calcchar[0] &&
      ctx.port.Calculate(s.substr(1), result))
    st.look.title = result;

  if (!st.look.found) {
    bool calculated = false;
    if (ctx.port.IsCalcInput(s)) {
      // A formula typed without the calculation character is looked up again with it in front,
      // which lets the calculation rule choose the icon. The caret moves by the same length to
      // stay at the same place in the text.
      const TItemTitleAndIcon again =
          GetItemTitleAndIcon(set.calcchar + s, caretPos + static_cast<int>(set.calcchar.size()), true, true,
                              ob, true, displayType, ctx);
      if (ctx.port.Calculate(s, result)) {
        calculated = true;
        st.look.title = result;
        st.look.icon = again.icon;
        st.look.found = again.found;
      }
    }
    // A calculated result keeps its own icon state; only when there is none may the skin's icon
    // step in.
    st.useSkinIcon = !calculated;
  }
  st.showTitle = tempAllowHint || set.autoshowhint;
  return st;
}

bool SkinIconApplies(const String& defaultIconPath, const TSettings& settings, int displayType) {
  return !defaultIconPath.empty() && settings.showwordicon && displayType > 2;
}

int BadgeSize(int displayType) { return displayType > 1 ? 10 : 6; }

// The shift follows the reminder settings, not whether its picture exists. With size 10 and an
// icon whose right edge is 42, the reminder sits at 32 and the browser badge at 27, or at 32
// without a reminder.
TBadgeLayout LayoutBadges(const TBox& icon, int displayType, const TSettings& settings,
                          bool browserActiveInBackground, bool reminderPictureExists,
                          bool browserPictureExists) {
  TBadgeLayout b;
  const int size = BadgeSize(displayType);
  int shift = 0;
  if (!settings.reminder.empty() && settings.showwordicon) {
    b.showReminder = reminderPictureExists;
    b.reminder = {icon.Right() - size, icon.top, size, size};
    shift = 5;
  }
  if (settings.browserdot && browserActiveInBackground) {
    b.showBrowser = browserPictureExists;
    b.browser = {icon.Right() - size - shift, icon.top, size, size};
  }
  return b;
}

TEditWindowStyle EditWindowStyle(const TSettings& set, int cmdWindowWidth, int narrowWidth) {
  TEditWindowStyle st;
  const auto back = static_cast<uint32_t>(set.textbackcolor);
  const auto text = static_cast<uint32_t>(set.textcolor);
  st.panelColor = back;
  st.navColor = AdjustBrightness(back, true, 25);
  st.editorBack = back;
  st.editorText = text;
  // The colour is tried as an HTML colour first, then as a plain number. If neither can be read,
  // the editor keeps the normal text colour.
  if (!set.expandfontcolor.empty()) {
    if (auto c = TryHtmlToColor(set.expandfontcolor))
      st.editorText = *c;
    else if (auto n = TryStrToInt(set.expandfontcolor))
      st.editorText = static_cast<uint32_t>(*n);
  }
  st.navText = text;
  st.label = cmdWindowWidth <= narrowWidth
                 ? String(u"Edit text")
                 : u"Edit text - Ctrl+Enter = Execute, Esc = Close, " + String(set.expandf4 ? u"F4" : u"F10") +
                       u" = Toggle";
  // Without an own size the editor takes the average of both fonts, but never less than the
  // list's: 20 and 11 give 15, while 10 and 12 give 12.
  st.fontSize = set.expandfontsize != 0 ? set.expandfontsize
                                        : std::max((set.fontsize + set.listfontsize) / 2, set.listfontsize);
  st.clearType = set.cleartype;
  return st;
}

// Blends from the configured colours, not the current ones, so repeated calls do not dim further.
// "dimonexpand" affects the text only, "diminput" both; a colour with no switch on is returned
// unchanged.
TInputColors DimColors(const TSettings& set, uint32_t currentText, uint32_t currentTitle) {
  TInputColors c{currentText, currentTitle};
  const double amount = set.dimamount / 100.0;
  const auto back = static_cast<uint32_t>(set.textbackcolor);
  if (set.dimonexpand || set.diminput) c.text = BlendColors(static_cast<uint32_t>(set.textcolor), back, amount);
  if (set.diminput) c.title = BlendColors(static_cast<uint32_t>(set.titlecolor), back, amount);
  return c;
}

TInputColors NormalInputColors(const TSettings& set, uint32_t currentText) {
  const auto fail = static_cast<uint32_t>(set.failcolor);
  return {currentText == fail ? fail : static_cast<uint32_t>(set.textcolor), static_cast<uint32_t>(set.titlecolor)};
}

// Returns false and changes nothing without a command window. The focus comes after showing and
// layout, and a memo that refuses it still counts as shown.
bool ShowTextInMemo(CustomElementsHost& host, const String& text, bool focus) {
  if (!host.CmdWindowExists()) return false;
  host.SetMemoText(text);
  host.ShowMemo();
  host.LayoutForCustomElement();
  if (focus) host.FocusMemo();
  host.UpdateBadges();
  return true;
}

bool ShowEditWindow(CustomElementsHost& host, const TSettings& settings, const String& text, bool focus,
                    int caretPos, bool keepText, int narrowWidth) {
  if (!host.CmdWindowExists()) return false;
  host.ApplyEditStyle(EditWindowStyle(settings, host.CmdWindowWidth(), narrowWidth));
  const TInputColors now = host.InputColors();
  host.SetInputColors(DimColors(settings, now.text, now.title));
  // With keepText the editor's text and caret stay, and `text` and `caretPos` are ignored.
  if (!keepText) host.SetMultiText(text, caretPos);
  host.ShowEdit();
  host.LayoutForCustomElement();
  if (focus) host.FocusEdit();
  host.UpdateBadges();
  return true;
}

void OpenEditWindowWithInput(CustomElementsHost& host, const TSettings& settings, int narrowWidth) {
  if (!host.CmdWindowExists()) return;
  if (host.InputShowsInfoText()) {
    // The idle information is no text to edit: the editor keeps what it had.
    host.ClearInput();
    ShowEditWindow(host, settings, String(), true, 0, true, narrowWidth);
    return;
  }
  ShowEditWindow(host, settings, host.InputText(), true, host.InputCaret(), false, narrowWidth);
}

// The editor is hidden first, because DismissACustomElement would otherwise still count it as
// visible and leave the command window open. The caret position goes back to the input line; its
// text is not written here.
void CloseEditWindow(CustomElementsHost& host, const TSettings& settings, bool keepList) {
  host.HideEdit();
  host.SetInputCaret(host.EditCaret());
  host.FocusInput();
  host.SetInputColors(NormalInputColors(settings, host.InputColors().text));
  DismissACustomElement(host, settings);
  if (settings.autodropdown) {
    if (!keepList) host.RefreshList();
    // Pending refreshes are dropped even with keepList, so that none of them replaces the list
    // that was to be kept.
    host.ClearPendingRefresh();
  }
}

bool AnyCustomElementVisible(CustomElementsPort& port) {
  return port.MemoVisible() || port.EditVisible() || port.BrowserVisible();
}

// Callers hide their own element first. The window closes only when nothing else is visible in it
// and the list does not drop down by itself.
void DismissACustomElement(CustomElementsPort& port, const TSettings& settings) {
  if (!settings.autodropdown && !AnyCustomElementVisible(port)) {
    port.HideCmdWindow();
    port.ClearListSelection();
  }
  port.UpdateBadges();
}

// Without dismissAll each call removes at most one element, in the order memo, editor, browser:
// with memo and editor open and dismissEdit set, the first call hides the memo and the second the
// editor. Those early returns leave the command window itself alone. The result tells whether
// something was dismissed.
bool DismissListCustomElements(CustomElementsPort& port, const TSettings& settings, bool dismissAll,
                               bool dismissEdit) {
  if (!port.CmdWindowExists()) return false;
  bool hidden = false;
  if (port.MemoVisible()) {
    port.HideMemo();
    hidden = true;
    if (!dismissAll) return true;
  }
  if (dismissEdit && port.EditVisible()) {
    port.HideEdit();
    hidden = true;
    if (!dismissAll) return true;
  }
  // Tests existence, not visibility, so a hidden browser is dismissed too and counts as a
  // dismissal.
  if (port.BrowserExists()) {
    port.DismissBrowser();
    if (dismissAll) DismissACustomElement(port, settings);
    return true;
  }
  DismissACustomElement(port, settings);
  return hidden;
}

}  // namespace qx
