// Input assist: the Ctrl+Space suggestion popup of the input line and the
// command window's editor — its modes, the suggestions of each mode, and what
// choosing a suggestion does to the line.
#pragma once

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/KeywordList.h"
#include "support/Text.h"

namespace qx {

// The control the popup serves.
enum class AssistTarget { InputLine, Editor };

// Everything the assist logic needs from the windows and the rest of the program.
struct InputAssistPort {
  virtual ~InputAssistPort() = default;
  virtual bool FolderExists(const String& path) = 0;
  virtual bool FileExists(const String& path) = 0;
  virtual bool ShiftDown() = 0;
  // Focuses the line, sets its text with the caret at the end, nothing selected.
  virtual void SetLineText(const String& text) = 0;
  // Focuses the editor and sets its text with the caret at the end.
  virtual void SetEditorText(const String& text) = 0;
  // Runs a line as Enter in the input line would.
  virtual void ExecuteLine(const String& line, bool elevated, bool addToHistory) = 0;
  // Presses the editor's submit button.
  virtual void SubmitEditor() = 0;
};

struct TAssistSettings {
  int32_t inputassistsorting = 0;
  int32_t inputassistcycle = 0;
  int32_t inputassistenter = 1;
  int32_t inputassistarrow = 0;
  bool incognito = false;  // incognito covers input assist
};

// What the control holds when Ctrl+Space is pressed (or the popup cycles).
struct TAssistInput {
  AssistTarget target = AssistTarget::InputLine;
  String text;
  int caret = 0;
  int selLength = 0;
  bool infoShown = false;  // the line shows the idle information text
};

// The popup's content.
struct TAssistView {
  StringList items;
  String extra;    // extra line under the items
  String context;  // "> " + the mode's label
};

// Reorders list so that its texts come in the order of their position in
// reference (ignoring case); texts not in reference follow in their old order.
void SortByReferenceOrder(StringList& list, const StringList& reference);

class TInputAssist {
 public:
  TInputAssist(const TKeywordList& keywords, const TShellItemList& history, InputAssistPort& port)
      : keywords_(keywords), history_(history), port_(port) {}

  // Builds the suggestions for a fresh opening (isUpdate false) or for the next
  // mode of the open popup. False when incognito covers input assist.
  bool BuildInputAssistPopup(const TAssistInput& input, bool isUpdate, const TAssistSettings& settings,
                             TAssistView& view);

  // A suggestion was chosen: Enter or a click (isSoft false), Left or Right
  // (isSoft true). line is the input line's text, editorText the editor's.
  void InputAssistSelect(bool isSoft, const String& selected, const TAssistInput& line,
                         const String& editorText, const TAssistSettings& settings);
  // The popup's events; each does nothing when its setting is 4.
  void SpaceSelect(const String& selected, const TAssistInput& line, const String& editorText,
                   const TAssistSettings& settings);
  void SoftSelect(const String& selected, const TAssistInput& line, const String& editorText,
                  const TAssistSettings& settings);

  int AssistMode = 0;
  AssistTarget AssistControl = AssistTarget::InputLine;
  const TExeWord* AssistUrlKeyword = nullptr;
  StringList AssistTypeTags;

 private:
  // One building of the popup: the line's words and keyword, the mode and the
  // suggestions found so far.
  struct TAssistPass {
    String text;   // the line (empty while the idle information shows)
    String param;  // what follows the first word
    String word;   // the word to match, or empty
    const TExeWord* kw = nullptr;  // the line's keyword
    bool hasParam = false;
    bool sameTagPossible = false;
    bool fresh = false;     // the popup starts over (not stepping on)
    bool skipType = false;  // the type-tagged keywords were just shown
    int mode = 0;
    StringList items;
    StringList matchedTags;
    bool sortByHistory = false;
  };
  TAssistPass ReadLine(const TAssistInput& input);
  void TakeTypeTags(const TAssistPass& pass, bool takeTags);
  void ChooseMode(TAssistPass& pass, bool isUpdate, int prevMode, const TAssistSettings& settings);
  void AddTypeTagged(TAssistPass& pass, const TAssistSettings& settings);
  void AddSameTagged(TAssistPass& pass, const TAssistSettings& settings);
  void AddWordMatches(TAssistPass& pass, TAssistView& view);
  void AddHistoryLines(TAssistPass& pass);

  bool TakesParameters(const String& name) const;
  StringList HistoryKeywordWords() const;

  const TKeywordList& keywords_;
  const TShellItemList& history_;
  InputAssistPort& port_;
};

}  // namespace qx
