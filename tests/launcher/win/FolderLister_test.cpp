/*
 * Lists a real temporary folder through the Windows lister and checks what inline completion makes
 * of it. The calls share one row list, one completion state and a fake input line: the listing
 * fills the rows and the folder prefix, then typing completes from that folder into the line.
 */
#include "launcher/win/FolderLister.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "matching/FuzzyFakes.h"
#include "common/TempDir.h"
#include "store/IndexStore.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

namespace qx {
namespace {

TEST(FolderListerWin, ListsARealFolderForCompletion) {
  qxtest::TempDir dir;
  const String root = dir.str();
  // The case is mixed on purpose: by plain character codes "Beta" would come before "alpha", so
  // the expected order holds only if case is ignored.
  ASSERT_TRUE(ForceDirectories(root + u"Beta"));
  ASSERT_TRUE(ForceDirectories(root + u"alpha"));
  for (const char16_t* name : {u"gamma.txt", u"Delta.txt", u"secret.txt"})
    ASSERT_TRUE(WriteFileBytes(root + name, "x"));
  ASSERT_TRUE(::SetFileAttributesW(W(root + u"secret.txt"), FILE_ATTRIBUTE_HIDDEN));

  TSettings settings;
  TKeywordList keywords;
  std::unique_ptr<TIndexStore> index;
  StringList tags;
  TItemList listContent, fileSystemList;
  std::unique_ptr<TItemList> fuzzyResults;
  std::unique_ptr<TListObject> currentItem;
  TShellItemList history;
  TCompletionState state;
  TSourceOrders orders;
  ParseSourceOrders(settings, orders);
  qxtest::FakeInputLine line;
  // The matcher and the completion work through addresses of these locals, so the locals are
  // declared first and destroyed last.
  FuzzyData fd{&settings, &keywords, &index, &tags, &listContent, &fuzzyResults, &currentItem, nullptr};
  TFuzzyMatcher matcher(fd, line);
  TWinFolderLister lister;
  TInlineCompletion completion(CompletionData{&history, &fileSystemList, &state, &orders}, matcher, line, lister);

  completion.ListFolderForCompletion(root);
  std::vector<String> texts;
  for (const auto& row : fileSystemList) texts.push_back(row.text);
  // Folders first, each group sorted ignoring case; hidden files included.
  EXPECT_EQ(texts, (std::vector<String>{root + u"alpha", root + u"Beta", root + u"Delta.txt", root + u"gamma.txt",
                                        root + u"secret.txt"}));
  EXPECT_EQ(state.FolderPrefix, root);

  // Typing a folder's first letters completes it with its backslash.
  state.FolderListStale = true;
  // The lower-case "b" finds "Beta", and the line takes the folder's own spelling. The typed text
  // ends after the "B", so the selection is the added "eta\".
  const String typed = root + u"b";
  line.text = typed;
  bool isshell = false;
  ASSERT_TRUE(completion.SetAutoCompletion(kCompleteTyping, false, typed, static_cast<int>(typed.size()), true,
                                           isshell));
  EXPECT_EQ(line.text, root + u"Beta\\");
  EXPECT_EQ(line.Selected(), u"eta\\");

  // A folder that does not exist lists nothing and shows no error box.
  completion.ListFolderForCompletion(u"q:\\nothing\\here\\x");
  EXPECT_TRUE(fileSystemList.IsEmpty());
}

}  // namespace
}  // namespace qx
