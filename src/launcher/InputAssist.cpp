// Input assist: mode cycling, suggestion gathering and the choosing of a suggestion.
#include "launcher/InputAssist.h"

#include <algorithm>

#include "engine/Substitute.h"
#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

namespace {

// Tested before each history entry is added. A self match put in front afterwards can bring the
// list to 101.
constexpr int kMaxHistorySuggestions = 100;

StringList NamesOf(const TExeWord& w) { return Split(w.keywords, u","); }

bool ListHas(const StringList& list, StringView text) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, text); });
}

void AddDistinct(StringList& list, const String& text) {
  if (!ListHas(list, text)) list.push_back(text);
}

// Path variables are expanded before the parameter goes in, so ExpandPathVariables does not see
// the user's text.
String ExpandedCommand(const TExeWord& kw, StringView param) {
  return SubstituteParameters(ExpandPathVariables(kw.command, false), param, false);
}

bool IsUrlLike(StringView text) { return IsWebAddress(text) || LooksLikeDomain(text); }

// Mode 7 with the tag "url" and a URL keyword gives "type:url(keyword)". Mode 0 takes the default
// label.
String LabelOf(int mode, const String& word, const TExeWord* kw, const StringList& matchedTags,
               bool urlKeyword) {
  switch (mode) {
    case 1: return u"match:" + word;
    case 2: return u"same tag as:" + (kw ? kw->DefaultKeyword() : String());
    case 3: return u"history:url";
    case 4: return u"history:path";
    case 5: return u"history:indexed";
    case 6: return u"history:keywords(param)";
    case 7: return u"type:" + Join(matchedTags, u",") + (urlKeyword ? u"(keyword)" : u"");
    default: return u"history:keywords";
  }
}

}  // namespace

// Each entry is keyed by its first position in the reference. Entries not found there get 100000
// plus their own index and so follow the found ones in their old order, as long as the reference
// is shorter than that. Example: a, b, c against the reference c, a gets the keys 1, 100001, 0 and
// comes out as c, a, b.
void SortByReferenceOrder(StringList& list, const StringList& reference) {
  struct Keyed {
    size_t key;
    String text;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    size_t key = 100000 + i;
    for (size_t r = 0; r < reference.size(); ++r)
      if (SameText(reference[r], list[i])) {
        key = r;
        break;
      }
    // The text is moved out here, which leaves the list's strings unusable until the list is
    // rebuilt after the sort.
    keyed.push_back({key, std::move(list[i])});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  list.clear();
  for (auto& k : keyed) list.push_back(std::move(k.text));
}

// An unknown name counts as taking no parameters.
bool TInputAssist::TakesParameters(const String& name) const {
  const TExeWord* w = FindKeywordByName(keywords_, name, true);
  return w && KeywordUsesParameters(*w);
}

// The distinct first words of plain history lines that name a keyword, newest first.
StringList TInputAssist::HistoryKeywordWords() const {
  // The order of these words serves twice: as the ranking for SortByReferenceOrder and as
  // suggestions when a typed word matches nothing.
  StringList words;
  for (const auto& row : history_) {
    if (row.obj) continue;
    const String first = FirstWord(Trim(row.text));
    if (FindKeywordByName(keywords_, first, true)) AddDistinct(words, first);
  }
  return words;
}

// Returns false in incognito mode, leaving the view and the stored state untouched; otherwise
// true, even with an empty list. An update steps on from the AssistMode that the previous call
// stored. InputAssistSelect later reads AssistMode, AssistControl and AssistUrlKeyword, so these
// must still describe the popup on screen when the user chooses.
bool TInputAssist::BuildInputAssistPopup(const TAssistInput& input, bool isUpdate,
                                         const TAssistSettings& settings, TAssistView& view) {
  if (settings.incognito) return false;
  AssistControl = input.target;
  AssistUrlKeyword = nullptr;
  if (!isUpdate) AssistTypeTags.clear();
  view = TAssistView{};

  // The order matters: ReadLine sets AssistUrlKeyword again after the reset above, TakeTypeTags
  // uses the keyword found, and ChooseMode may then replace both the tags and the URL keyword.
  TAssistPass pass = ReadLine(input);
  const int prevMode = AssistMode;
  // Tags are taken on opening and again after mode 6, so the type list can return once the cycle
  // has gone round.
  TakeTypeTags(pass, !isUpdate || prevMode == 6);
  ChooseMode(pass, isUpdate, prevMode, settings);

  // The first source with suggestions fills the list.
  if (!AssistTypeTags.empty() && !pass.skipType) AddTypeTagged(pass, settings);
  // A later source runs only while the list is empty. The history lines need an empty word as
  // well; a word without matches gets its own fallback inside AddWordMatches.
  if (pass.items.empty() && pass.sameTagPossible && pass.kw) AddSameTagged(pass, settings);
  if (pass.items.empty() && !pass.word.empty()) AddWordMatches(pass, view);
  else if (pass.items.empty()) AddHistoryLines(pass);

  if (pass.sortByHistory) SortByReferenceOrder(pass.items, HistoryKeywordWords());

  // Stored last, because the sources may change the mode that ChooseMode proposed, and the next
  // update must start from what was really shown.
  AssistMode = pass.mode;
  view.items = std::move(pass.items);
  view.context = u"> " + LabelOf(pass.mode, pass.word, pass.kw, pass.matchedTags, AssistUrlKeyword != nullptr);
  if (view.items.empty()) view.extra = u"No results found.";
  return true;
}

// The words of the line and its keyword.
TInputAssist::TAssistPass TInputAssist::ReadLine(const TAssistInput& input) {
  TAssistPass pass;
  pass.text = input.infoShown ? String() : input.text;
  const String& text = pass.text;
  // The clamp keeps a caret outside the text from overrunning the substring below.
  const int caret = std::clamp(input.caret, 0, static_cast<int>(text.size()));
  const String first = Trim(FirstWord(text));
  pass.param = Trim(AfterFirstWord(text));
  // For "go cats" the first word ends at 2: a caret at 2 gives the word "go", a caret at 3 is
  // inside the parameter and gives none.
  const int firstEnd = static_cast<int>(FirstWord(text).size());
  // The word is what lies before the caret (with a selection, too); a caret
  // inside the parameter or at the very start leaves no word to match.
  if ((!pass.param.empty() && caret > firstEnd) || caret == 0)
    pass.word.clear();
  else
    pass.word = Trim(StringView(text).substr(0, static_cast<size_t>(caret)));
  pass.hasParam = !pass.param.empty();

  pass.kw = FindKeywordByName(keywords_, first, true);
  pass.sameTagPossible = pass.kw && !SplitTags(pass.kw->group).empty();
  // Tested on the expanded command with the parameter filled in, since the address may take shape
  // only then.
  if (pass.kw && IsWebAddress(ExpandedCommand(*pass.kw, pass.param))) AssistUrlKeyword = pass.kw;
  return pass;
}

// Type tags of the text itself: a path (file or folder, with its kind) or a
// web address. takeTags false clears them instead.
void TInputAssist::TakeTypeTags(const TAssistPass& pass, bool takeTags) {
  const String& text = pass.text;
  // A first word that names a keyword wins over the look of the text: such a line gets no tags
  // here.
  if (!pass.kw && IsLocalPathLike(text)) {
    if (takeTags)
      AssistTypeTags = {u"filesystem"};
    else
      AssistTypeTags.clear();
    if (ListHas(AssistTypeTags, u"filesystem")) {
      const String path = Trim(text);
      // Trailing separators go first, or the last component would be empty. "C:\Docs\" becomes
      // "Docs" and gives the tag "folder:docs".
      String name = path;
      while (!name.empty() && (name.back() == u'\\' || name.back() == u'/')) name.pop_back();
      const size_t cut = name.find_last_of(u"\\/");
      if (cut != String::npos) name = name.substr(cut + 1);
      if (port_.FolderExists(path)) {
        AssistTypeTags.push_back(u"folder");
        AssistTypeTags.push_back(u"folder:" + LowerCase(name));
      } else if (port_.FileExists(path)) {
        // "Report.PDF" gives "file:pdf"; a name without a dot gives "file:" with nothing after it.
        const size_t dot = name.rfind(u'.');
        AssistTypeTags.push_back(u"file");
        AssistTypeTags.push_back(u"file:" + LowerCase(dot == String::npos ? String() : name.substr(dot + 1)));
      }
    }
  } else if (!text.empty() && IsUrlLike(Trim(text)) && pass.param.empty() && !pass.kw) {
    if (takeTags)
      AssistTypeTags = {u"url"};
    else
      AssistTypeTags.clear();
  }
}

// The popup's mode: a fresh opening starts from the word; an update steps on
// from the mode shown before.
void TInputAssist::ChooseMode(TAssistPass& pass, bool isUpdate, int prevMode, const TAssistSettings& settings) {
  // Cycling back to the start when the URL keyword's type list has been seen.
  pass.fresh = !isUpdate;
  // With cycle setting 1 the round restarts as if freshly opened. After mode 7 the URL keyword is
  // dropped, so its type list does not come straight back; after mode 6 it is kept, and the list
  // is shown next.
  if (settings.inputassistcycle == 1 && isUpdate && (prevMode == 6 || prevMode == 7) && AssistUrlKeyword) {
    pass.fresh = true;
    AssistTypeTags.clear();
    if (prevMode == 7) AssistUrlKeyword = nullptr;
  }

  String& word = pass.word;
  int& mode = pass.mode;
  mode = prevMode;
  if (pass.fresh) {
    mode = word.empty() ? 0 : 1;
  } else {
    // Keeps the same-tag list out of updates; the step from mode 6 allows it again.
    pass.sameTagPossible = false;
    // Clearing the word sends the pass to the history instead of the word matches. For a single
    // word with no tags, type or web address behind it, the modes run 1, 0, 3, 4, 5, 6 and back to
    // 1. With a parameter, mode 0 leads back to 1 while there is a word, and otherwise stays.
    switch (prevMode) {
      case 1: mode = 0; word.clear(); break;
      case 2: mode = 1; break;
      case 0:
        if (pass.param.empty()) {
          mode = 3;
          word.clear();
        } else if (!word.empty()) {
          mode = 1;
        }
        break;
      case 3: mode = 4; word.clear(); break;
      case 4: mode = 5; word.clear(); break;
      case 5:
        if (!pass.param.empty()) {
          mode = 0;
        } else {
          mode = 6;
          // Set although the line has no parameter, so that the sources keep just the keywords
          // that take one.
          pass.hasParam = true;
        }
        break;
      case 6:
        if (word.empty()) {
          mode = 0;
        } else if (pass.kw && !SplitTags(pass.kw->group).empty()) {
          mode = 6;
          pass.sameTagPossible = true;
        } else {
          mode = 1;
        }
        break;
      // Without skipType, tags still held could fill the type list again and the cycle would stay
      // in mode 7.
      case 7: mode = 0; pass.skipType = true; break;
      default: mode = 0; break;
    }
  }

  if (!AssistUrlKeyword) return;
  // Setting 0 shows the URL type list when an update arrives at mode 0 from a mode other than 7;
  // on any other update the URL keyword and its tags are dropped. Setting 1 shows it on a fresh
  // start and drops them on the steps after that.
  if (settings.inputassistcycle == 0 && !pass.fresh) {
    if (mode == 0 && !pass.skipType) {
      AssistTypeTags = {u"url"};
    } else {
      AssistUrlKeyword = nullptr;
      AssistTypeTags.clear();
      // The type list was just shown, so the word is cleared to let the history follow.
      if (mode == 0) word.clear();
    }
  } else if (settings.inputassistcycle == 1) {
    if (pass.fresh) {
      AssistTypeTags = {u"url"};
    } else {
      AssistUrlKeyword = nullptr;
      AssistTypeTags.clear();
    }
  }
}

// Keywords tagged for the type of the text.
void TInputAssist::AddTypeTagged(TAssistPass& pass, const TAssistSettings& settings) {
  for (const auto& w : keywords_) {
    // The text is to become the keyword's parameter, so keywords without parameters are of no use
    // here.
    if (w->disabled || w->group.empty() || !KeywordUsesParameters(*w)) continue;
    bool hit = false;
    // The loop does not stop at the first hit, because the label names every tag that matched.
    for (const String& tag : SplitTags(w->group))
      if (ListHas(AssistTypeTags, tag)) {
        hit = true;
        AddDistinct(pass.matchedTags, LowerCase(tag));
      }
    if (hit) pass.items.push_back(w->DefaultKeyword());
  }
  // The mode changes only when something was found; otherwise the next source works with the
  // proposed mode.
  if (!pass.items.empty()) {
    pass.mode = 7;
    pass.sortByHistory = settings.inputassistsorting == 0;
  }
}

// Keywords sharing a tag with the line's keyword.
void TInputAssist::AddSameTagged(TAssistPass& pass, const TAssistSettings& settings) {
  // Needs pass.kw to be set; the caller checks it.
  const StringList own = SplitTags(pass.kw->group);
  for (const auto& w : keywords_) {
    if (w.get() == pass.kw || w->disabled) continue;
    const StringList tags = SplitTags(w->group);
    if (std::any_of(tags.begin(), tags.end(), [&](const String& t) { return ListHas(own, t); }))
      pass.items.push_back(w->DefaultKeyword());
  }
  if (!pass.items.empty()) {
    pass.mode = 2;
    pass.sortByHistory = settings.inputassistsorting == 0;
  }
}

// Keywords matching the typed word; when none does, the keywords of the history.
void TInputAssist::AddWordMatches(TAssistPass& pass, TAssistView& view) {
  const String& word = pass.word;
  StringList& items = pass.items;
  String selfMatch;
  for (const auto& w : keywords_) {
    if (w->disabled) continue;
    const StringList names = NamesOf(*w);
    const StringList tags = SplitTags(w->group);
    bool match = false;
    // A name equal to the typed word is no suggestion in itself. It is remembered and goes to the
    // top if something else is found.
    if (ListHas(names, word)) {
      selfMatch = word;
    } else {
      // Comments and parts of tags count from three characters on, as shorter words would match
      // too much. One or two characters still match part of a name or a whole tag.
      if (word.size() > 2)
        match = ContainsText(w->comment, word) ||
                std::any_of(tags.begin(), tags.end(), [&](const String& t) { return ContainsText(t, word); });
      match = match || ListHas(tags, word) ||
              std::any_of(names.begin(), names.end(), [&](const String& n) { return ContainsText(n, word); });
    }
    if (match && pass.hasParam && !KeywordUsesParameters(*w)) match = false;
    if (match) items.push_back(w->DefaultKeyword());
  }
  if (!items.empty()) {
    // Sorted by history whatever the sorting setting says. The self match is inserted afterwards
    // so that the sort cannot move it from the top.
    SortByReferenceOrder(items, HistoryKeywordWords());
    if (!selfMatch.empty()) items.insert(items.begin(), selfMatch);
    return;
  }
  // Nothing matches: fall back to the keywords of the history.
  const String kwName = pass.kw ? pass.kw->DefaultKeyword() : String();
  if (pass.hasParam) pass.mode = 6;
  for (const String& w : HistoryKeywordWords()) {
    if (static_cast<int>(items.size()) >= kMaxHistorySuggestions) break;
    // The line's own keyword is held back, so it cannot make up the list alone: if nothing else is
    // left, the list stays empty and the mode unchanged.
    if (pass.kw && SameText(w, kwName)) {
      selfMatch = w;
      continue;
    }
    if (pass.hasParam && !TakesParameters(w)) continue;
    items.push_back(w);
  }
  if (items.empty()) return;
  if (!selfMatch.empty()) {
    view.extra = u"Only self match, switched mode";
    items.insert(items.begin(), selfMatch);
  } else {
    view.extra = u"No matches, switched mode";
  }
  // The list now holds history keywords, so the mode must say so for the label and for the next
  // step of the cycle. Mode 6 already does.
  if (pass.mode != 6) pass.mode = 0;
}

// The history, by the kind of its lines: web addresses (mode 3), paths (4),
// items (5), or the keywords of plain lines.
void TInputAssist::AddHistoryLines(TAssistPass& pass) {
  int& mode = pass.mode;
  const bool paramOnly = mode == 6 || pass.hasParam;
  // A parameter turns the plain keyword list into mode 6, while the address, path and item lists
  // ignore it.
  if (mode != 3 && mode != 4 && mode != 5 && paramOnly) mode = 6;
  for (const auto& row : history_) {
    if (static_cast<int>(pass.items.size()) >= kMaxHistorySuggestions) break;
    const String line = Trim(row.text);
    if (mode == 3) {
      if (!row.obj && IsUrlLike(line)) AddDistinct(pass.items, line);
    } else if (mode == 4) {
      if (!row.obj && IsLocalPathLike(line)) AddDistinct(pass.items, line);
    } else if (mode == 5) {
      if (row.obj) AddDistinct(pass.items, line);
    } else if (!row.obj) {
      const String w = FirstWord(line);
      if (!FindKeywordByName(keywords_, w, true)) continue;
      if (paramOnly && !TakesParameters(w)) continue;
      AddDistinct(pass.items, w);
    }
  }
}

// Puts the chosen keyword in place of the line's first word, or in front of the line, writes the
// result to the input line or the editor, and then runs it if the settings allow. isSoft picks the
// arrow setting over the Enter setting.
void TInputAssist::InputAssistSelect(bool isSoft, const String& selected, const TAssistInput& input,
                                     const String& editorText, const TAssistSettings& settings) {
  if (selected.empty()) return;
  String line = input.infoShown ? String() : input.text;
  if (input.infoShown && AssistControl == AssistTarget::InputLine) port_.SetLineText(String());
  String param = Trim(AfterFirstWord(line));
  const String chosen = selected;

  if (AssistMode == 7 && AssistUrlKeyword) {
    // The chosen keyword receives the address the line's own keyword would open.
    if (!FindKeywordByName(keywords_, chosen, true)) return;
    // With "g cats" on the line and "open" chosen, the line executed is "open" followed by the
    // address that g builds from "cats". The input line is not rewritten on this path.
    const String address = ExpandedCommand(*AssistUrlKeyword, param);
    port_.ExecuteLine(chosen + u" " + address, port_.ShiftDown(), false);
    return;
  }
  // In a type list the text itself is the path or address, so the whole line is the parameter:
  // "C:\Docs" with "zip" chosen, a keyword taking parameters, becomes "zip C:\Docs".
  if (AssistMode == 7) param = Trim(line);
  if (AssistControl == AssistTarget::Editor) line = editorText;

  // In modes 1 and 2 the first word may be a mere fragment of a name and is replaced all the same:
  // "ma bob" with "mail" chosen becomes "mail bob" if mail takes parameters.
  const bool firstIsKeyword = ((AssistMode == 1 || AssistMode == 2) && !line.empty()) ||
                              FindKeywordByName(keywords_, FirstWord(Trim(line)), true) != nullptr;
  const TExeWord* chosenWord = FindKeywordByName(keywords_, chosen, true);
  const String extra = chosenWord && KeywordUsesParameters(*chosenWord) ? u" " : u"";
  bool fast = false;
  if (chosenWord)
    for (const String& tag : SplitTags(chosenWord->group))
      if (SameText(tag, u"fast")) fast = true;
  const int eventSetting = isSoft ? settings.inputassistarrow : settings.inputassistenter;
  // Setting 2 runs a keyword at once only if it needs no parameter; otherwise the user gets the
  // chance to type one.
  bool execute = fast || (extra.empty() && eventSetting == 2);

  String newText;
  if (!param.empty()) {
    String rest = firstIsKeyword ? AfterFirstWord(TrimLeft(line)) : line;
    newText = chosen + extra + TrimLeft(rest);
  } else {
    newText = chosen + extra;
  }
  if (AssistControl == AssistTarget::Editor)
    port_.SetEditorText(newText);
  else
    port_.SetLineText(newText);

  if (eventSetting == 3) execute = true;
  // Taken together, setting 0 just fills in the text, even for a "fast" keyword. Setting 1 runs
  // "fast" keywords and choices from a type list, setting 2 adds keywords without parameters, and
  // setting 3 runs every choice.
  if (!execute && AssistMode != 7) return;
  if (eventSetting == 0 || (eventSetting == 1 && AssistMode != 7 && !fast)) return;
  if (AssistControl == AssistTarget::Editor)
    port_.SubmitEditor();
  else
    port_.ExecuteLine(newText, port_.ShiftDown(), true);
}

void TInputAssist::SpaceSelect(const String& selected, const TAssistInput& line, const String& editorText,
                               const TAssistSettings& settings) {
  // The value 4 in the Enter setting turns this way of choosing off; other values act as Enter
  // would.
  if (settings.inputassistenter != 4) InputAssistSelect(false, selected, line, editorText, settings);
}

void TInputAssist::SoftSelect(const String& selected, const TAssistInput& line, const String& editorText,
                              const TAssistSettings& settings) {
  // Same rule with the arrow setting, where 4 means that moving through the list leaves the line
  // alone.
  if (settings.inputassistarrow != 4) InputAssistSelect(true, selected, line, editorText, settings);
}

}  // namespace qx
