// Writing help for the keyword editor's command fields: the token catalogue,
// suggestions for the word at the caret, the spans to colour, plain pasting and
// the Ctrl+Space key gate shared with the keyword filter's edit.
#pragma once

#include <cstdint>
#include <vector>

#include "store/KeywordList.h"
#include "support/Text.h"

namespace qx {

// --- Catalogue ------------------------------------------------------------------
// The catalogue lines ("token - description") in their fixed order. Line 0
// names the command separator: the given one when it is not empty or "||".
StringList AutoWordsCatalogue(StringView separator = u"||");
// The tokens the parameters and start-in fields offer (with every "%...%" line).
const StringList& ParameterAcceptList();

// --- Suggestions ------------------------------------------------------------------
// The field that asks: 0 command, 1 parameters, 2 start-in folder.
enum class TCommandField : int { Command = 0, Parameters = 1, StartIn = 2 };

// What suggestions are drawn from.
struct TAssistContext {
  const StringList* catalogue = nullptr;  // AutoWordsCatalogue lines
  const TKeywordList* keywords = nullptr; // offered after the separator or "@"
  StringList acceptList;                  // empty: every catalogue line
  char16_t sepChar = u'|';                // first character of the separator
  TCommandField type = TCommandField::Command;
};
// The context the pop-up of one field uses: the separator's first character
// ("|" when the setting is empty) and, outside the command field, the accept list.
TAssistContext MakeAssistContext(TCommandField field, StringView separator, const StringList& catalogue,
                                 const TKeywordList& keywords);

bool IsTokenDelimiter(char16_t c, char16_t sepChar);

// Whether the word s has at least one suggestion; with menu, every suggestion
// is appended to it instead (keywords first, then catalogue lines).
bool IsValidCommand(StringView s, const TAssistContext& ctx, StringList* menu);

// The word at the caret of one line: text from the last delimiter at or
// before the caret up to the caret. found is false when there is no usable word.
struct TCaretToken {
  bool found = false;
  String word;
  // The part of the line a chosen suggestion replaces (0-based, in the line):
  // after a separator character only the text typed after it, else the whole
  // word with its delimiter.
  int selStart = 0;
  int selLength = 0;
};
TCaretToken GetTokenAtCaret(StringView line, int column, const TAssistContext& ctx);

// Every suggestion for the caret position, in menu order.
StringList BuildSuggestions(StringView line, int column, const TAssistContext& ctx);

// Choosing a suggestion: the text it inserts (the caption up to its first
// blank) and the part of the line it replaces (empty at the caret when the
// caret has no word).
struct TSuggestionEdit {
  int selStart = 0;
  int selLength = 0;
  String text;
};
TSuggestionEdit ApplySuggestion(StringView line, int column, const TAssistContext& ctx, StringView caption);

// The fields hold one line: pasted text loses every line break (CR and LF alone too).
String PlainPasteText(StringView text);

// --- Highlighting -----------------------------------------------------------------
// Colours with red in the low byte.
constexpr uint32_t kTokenColor = 148u | (0u << 8) | (211u << 16);
constexpr uint32_t kSeparatorColor = 50u | (205u << 8) | (50u << 16);

enum class TSpanKind { Token, Separator };
struct THighlightSpan {
  int start = 0;  // 0-based
  int length = 0;
  TSpanKind kind = TSpanKind::Token;
  bool operator==(const THighlightSpan&) const = default;
};
// "$...$" spans (an unclosed "$" runs to the end) and the separator's
// occurrences, left to right; everything else keeps the plain text colour.
std::vector<THighlightSpan> HighlightSpans(StringView text, StringView separator);

// --- Keys --------------------------------------------------------------------------
// Virtual-key codes the fields react to.
constexpr int kVkReturn = 0x0D;
constexpr int kVkSpace = 0x20;
constexpr int kVkInsert = 0x2D;
constexpr int kVkV = 0x56;

struct TKeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Ctrl+Space opens a pop-up: the key-down is swallowed and arms the gate, the
// space character that follows is swallowed and opens the pop-up at the caret.
class TCtrlSpaceGate {
 public:
  // True when the key is swallowed. Any other key disarms the gate.
  bool KeyDown(int vk, TKeyState state);
  // True when the character is swallowed and the pop-up should open.
  bool KeyPress(char16_t ch);
  bool Armed() const { return blockSpace_; }

 private:
  bool blockSpace_ = false;
};

enum class TCommandKeyAction { None, Swallow, Paste };
// Key-down in a command field: Enter is dropped, Ctrl+Space goes to the gate,
// Ctrl+V and Shift+Insert paste plain text.
TCommandKeyAction CommandEditKeyDown(TCtrlSpaceGate& gate, int vk, TKeyState state);

}  // namespace qx
