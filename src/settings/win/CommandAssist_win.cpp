#include "settings/win/CommandAssist_win.h"

#include <algorithm>

#include "settings/SetupPalette.h"
#include "settings/win/SetupPaletteDraw_win.h"
#include "ui/Dpi.h"
#include "ui/Handle.h"
#include "ui/PopupMenu.h"

namespace qx {

namespace {

// The text as the control counts positions: a line break is one character.
String ControlText(const TRichEdit& edit) { return ReplaceAll(edit.Text(), u"\r\n", u"\r"); }

// The caret's line (up to the line break, not the wrapped line on the
// screen), where it starts in the text and the caret's column in it.
struct TCaretLine {
  String line;
  int start = 0;
  int column = 0;
};

TCaretLine CaretLine(const TRichEdit& edit) {
  const String text = ControlText(edit);
  const size_t caret = std::min(static_cast<size_t>(std::max(edit.SelStart(), 0)), text.size());
  const size_t before = caret == 0 ? String::npos : text.rfind(u'\r', caret - 1);
  const size_t start = before == String::npos ? 0 : before + 1;
  size_t end = text.find(u'\r', start);
  if (end == String::npos) end = text.size();
  return {text.substr(start, end - start), static_cast<int>(start), static_cast<int>(caret - start)};
}

TKeyState KeyStateNow() {
  TKeyState s;
  s.shift = ::GetKeyState(VK_SHIFT) < 0;
  s.ctrl = ::GetKeyState(VK_CONTROL) < 0;
  s.alt = ::GetKeyState(VK_MENU) < 0;
  return s;
}

// The first pop-up item's command; item i has kFirstItemId + i.
constexpr UINT kFirstItemId = 1;

}  // namespace

TCommandAssist::TCommandAssist(HWND owner, const TSettings& settings, const TKeywordList& keywords)
    : owner_(owner), settings_(settings), keywords_(keywords), catalogue_(AutoWordsCatalogue(settings.separator)) {}

TCommandAssist::~TCommandAssist() {
  for (const TAttached& a : fields_) {
    TRichEdit& edit = *a.edit;
    edit.OnKeyDown = nullptr;
    edit.OnKeyPress = nullptr;
    edit.OnChange = nullptr;
    edit.OnPaste = nullptr;
    edit.OnContextMenu = nullptr;
    edit.SetPlainPaste(a.plainPaste);
  }
}

const TCommandAssist::TAttached* TCommandAssist::Find(const TRichEdit& edit) const {
  for (const TAttached& a : fields_)
    if (a.edit == &edit) return &a;
  return nullptr;
}

void TCommandAssist::Attach(TRichEdit& edit, TCommandField field) {
  for (TAttached& a : fields_) {
    if (a.edit == &edit) {
      a.field = field;
      return;
    }
  }
  fields_.push_back({&edit, field, edit.PlainPaste()});
  TRichEdit* e = &edit;
  edit.OnKeyDown = [this, e](WPARAM key) { return KeyDown(*e, key); };
  edit.OnKeyPress = [this, e](wchar_t ch) { return KeyPress(*e, ch); };
  edit.OnChange = [this, e] { Highlight(*e); };
  // The paste command and the paste keys alike: plain text, one line, undoable.
  edit.SetPlainPaste(true);
  edit.OnPaste = [e](const String& text) { e->ReplaceSel(PlainPasteText(text), true); };
  edit.OnContextMenu = [this, e](POINT pt) {
    if (pt.x == -1 && pt.y == -1) pt = e->CaretScreenPos();  // the menu key
    ShowPopup(*e, pt);
    return true;
  };
}

bool TCommandAssist::KeyDown(TRichEdit& edit, WPARAM key) {
  switch (CommandEditKeyDown(gate_, static_cast<int>(key), KeyStateNow())) {
    case TCommandKeyAction::Swallow: return true;
    case TCommandKeyAction::Paste: edit.PastePlain(); return true;
    case TCommandKeyAction::None: break;
  }
  return false;
}

bool TCommandAssist::KeyPress(TRichEdit& edit, wchar_t ch) {
  if (gate_.KeyPress(static_cast<char16_t>(ch))) {
    ShowPopup(edit, edit.CaretScreenPos());
    return true;
  }
  // Enter's key went nowhere, but its character (Ctrl+Enter's too) still
  // comes and must not break the line.
  return ch == L'\r' || ch == L'\n';
}

StringList TCommandAssist::Suggestions(TRichEdit& edit) const {
  const TAttached* a = Find(edit);
  if (!a || !edit.HandleAllocated()) return {};
  const TCaretLine at = CaretLine(edit);
  const TAssistContext ctx = MakeAssistContext(a->field, settings_.separator, catalogue_, keywords_);
  return BuildSuggestions(at.line, at.column, ctx);
}

void TCommandAssist::Choose(TRichEdit& edit, const String& caption) {
  const TAttached* a = Find(edit);
  if (!a || !edit.HandleAllocated()) return;
  const TCaretLine at = CaretLine(edit);
  const TAssistContext ctx = MakeAssistContext(a->field, settings_.separator, catalogue_, keywords_);
  const TSuggestionEdit change = ApplySuggestion(at.line, at.column, ctx, caption);
  edit.SetSel(at.start + change.selStart, change.selLength);
  edit.ReplaceSel(change.text, true);
  if (OnInserted) OnInserted();
}

void TCommandAssist::ShowPopup(TRichEdit& edit, POINT pt) {
  // Made afresh for the caret of the moment each time it opens.
  const StringList lines = Suggestions(edit);
  std::vector<TMenuItem> items;
  items.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    TMenuItem item;
    item.id = kFirstItemId + static_cast<UINT>(i);
    // No accelerator letters: an ampersand stays an ampersand.
    item.caption = ReplaceAll(lines[i], u"&", u"&&");
    items.push_back(std::move(item));
  }
  // Painted like the dialog's other pop-up menus.
  const TPaletteMenuPainter painter(settings_.darkmode);
  const TPopupMenu menu(items, painter.Painter());
  const UINT chosen = menu.Track(owner_, pt);
  if (chosen >= kFirstItemId && chosen - kFirstItemId < lines.size()) Choose(edit, lines[chosen - kFirstItemId]);
}

void TCommandAssist::HighlightAll() {
  for (const TAttached& a : fields_) Highlight(*a.edit);
}

void TCommandAssist::Highlight(TRichEdit& edit) {
  if (!settings_.syntaxhighlight || highlighting_ || !edit.HandleAllocated()) return;
  // Colouring must stay out of the undo history: without a way to keep it out
  // the field stays uncoloured.
  if (!edit.SuspendUndo()) return;
  highlighting_ = true;
  const int selStart = edit.SelStart(), selLength = edit.SelLength();
  const POINT scroll = edit.ScrollPos();
  edit.SetRedraw(false);

  const String text = ControlText(edit);
  const int length = static_cast<int>(text.size());
  edit.SetRangeColor(0, length, ::GetSysColor(COLOR_WINDOWTEXT));
  for (const THighlightSpan& span : HighlightSpans(text, settings_.separator)) {
    if (span.start < 0 || span.length < 1 || span.start + span.length > length) continue;
    edit.SetRangeColor(span.start, span.length, span.kind == TSpanKind::Token ? kTokenColor : kSeparatorColor);
  }

  edit.SetSel(std::min(selStart, edit.TextLength()), selLength);
  edit.SetScrollPos(scroll);
  edit.SetRedraw(true);
  edit.ResumeUndo();
  highlighting_ = false;
}

}  // namespace qx
