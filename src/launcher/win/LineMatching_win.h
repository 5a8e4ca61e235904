// Matching for the input line: inline completion, fuzzy matching, the
// current item, the Enter fall-backs, calculator input, and the icon and
// title the line's match shows, and the texts it computes for the rows' titles.
#pragma once

#include <functional>
#include <utility>

#include "cmdwindow/win/CmdForm.h"
#include "launcher/InputKeys.h"
#include "launcher/win/FolderLister.h"
#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"

namespace qx {

class TLauncherView;

class TLineMatching final : public LineMatchingPort, public CmdRowTitleHost {
 public:
  struct Parts {
    std::function<TLauncherView&()> view;  // the launcher's icon, title and idle information
  };
  // line is the input line the matcher and completion read and change.
  TLineMatching(LauncherInputPort& line, Parts parts)
      : parts_(std::move(parts)),
        fuzzy_(FuzzyData{}, line),
        completion_(CompletionData{}, fuzzy_, line, folders_) {}
  TLineMatching(const TLineMatching&) = delete;
  TLineMatching& operator=(const TLineMatching&) = delete;

  TFuzzyMatcher& Fuzzy() { return fuzzy_; }
  TInlineCompletion& Completion() { return completion_; }
  // The icon and title for text with item (null: none), as the matcher asks.
  void SetIconForCurrentWord(const String& text, const TListObject* item, bool tempAllowHint);

  bool SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart, bool isforward,
                         bool& isshell) override;
  bool FuzzyCoversKeywords() override;
  bool FuzzyMatch(const String& text, bool setCurrent) override;
  void ClearCurrentItem(bool alsoFuzzy) override;
  bool CompleteFromList(bool force) override;
  bool FallbackToOpenText() override;
  bool IsCalcInput(const String& text) override;
  void RefreshIconAndTitle() override;
  void SetIconForCurrentWord(const String& text, bool withCurrentItem) override;
  bool IsIdleInfoShown() override;

  // --- CmdRowTitleHost
  String MinusCommandHint(const String& text) override;
  bool Calculate(const String& text, String& result) override;

 private:
  Parts parts_;
  TWinFolderLister folders_;
  TFuzzyMatcher fuzzy_;
  TInlineCompletion completion_;
};

}  // namespace qx
