#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "support/TrigrammClass.h"

using namespace qx;

namespace {

// The measure as plainly defined: prepare both texts, list every padded
// window, count every equal pair. Kept here as the reference for the linear
// method.
struct Reference {
  uint64_t pairs = 0;
  size_t len1 = 0, len2 = 0;
};

String ReferencePrepare(String s) {
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
    if (c == u'ä') c = u'Ä';
    if (c == u'ö') c = u'Ö';
    if (c == u'ü') c = u'Ü';
  }
  String out;
  for (char16_t c : s)
    if (c != u' ' && c != u'-' && c != u'.') out += c;
  return out;
}

Reference ReferenceMeasure(const String& t1, const String& t2) {
  Reference r;
  const String a = ReferencePrepare(t1), b = ReferencePrepare(t2);
  r.len1 = a.size();
  r.len2 = b.size();
  if (a.empty() || b.empty()) return r;
  const String pa = u"  " + a + u"  ", pb = u"  " + b + u"  ";
  for (size_t i = 0; i + 3 <= pa.size(); ++i)
    for (size_t j = 0; j + 3 <= pb.size(); ++j)
      if (pa.compare(i, 3, pb, j, 3) == 0) ++r.pairs;
  return r;
}

// Checks that percent is 200 * pairs / den rounded to nearest, ties to even.
::testing::AssertionResult IsRoundedPercent(int percent, uint64_t pairs, uint64_t den) {
  const int64_t diff = 2 * (int64_t(200 * pairs) - int64_t(percent) * int64_t(den));
  const int64_t absDiff = diff < 0 ? -diff : diff;
  if (absDiff < int64_t(den) || (absDiff == int64_t(den) && percent % 2 == 0))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << percent << " for " << 200 * pairs << "/" << den;
}

// The score the matcher gives one candidate for a query: a store of that one
// candidate, scored as the whole list is.
int PercentOf(StringView query, StringView candidate) {
  TTrigramCandidates store;
  store.Add(candidate);
  std::vector<int> percents;
  store.PercentAll(TTrigramProfile(query), percents);
  return percents.at(0);
}

}  // namespace

TEST(Trigram, PercentCases) {
  struct Case { const char16_t* a; const char16_t* b; int percent; };
  const Case cases[] = {
      {u"abc", u"ABC", 100},
      {u"AAAA", u"AAAA", 133},            // 8 pairs: 16 / 12
      {u"aaa", u"aaaa", 109},             // 6 pairs: 12 / 11
      {u"", u"x", 0},
      {u"x", u"", 0},
      {u" -.", u". -", 0},                // empty once prepared
      {u"Über-Weg", u"über weg", 100},
      {u"\u00e9", u"\u00c9", 0},          // only a-z and three umlauts change case
      {u"stra\u00dfe", u"STRASSE", 59},   // sharp s stays: 2 x 5 / 17
      {u"a.b-c d", u"ABCD", 100},
      // Ties: 2 x 5 / 16 = 62.5% goes to 62, 2 x 3 / 16 = 37.5% to 38.
      {u"ABCDEF", u"ABCXEF", 62},
      {u"ABCDEF", u"ABXYZF", 38},
      {u"AB", u"XB", 25},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PercentOf(c.a, c.b), c.percent) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
}

TEST(Trigram, RoundHalfEvenIsExact) {
  struct Case { int64_t num, den; int percent; };
  const Case cases[] = {
      {10, 16, 62},  {2, 80, 2},       {6, 80, 8},        {1, 200, 0},  {3, 200, 2},
      {0, 7, 0},     {1, 3, 33},       {2, 3, 67},        {16, 12, 133},
      // Denominators beyond the fast step still round exactly.
      {INT64_MAX / 2, INT64_MAX - 1, 50},
      {INT64_MAX / 200 * 5, INT64_MAX / 200 * 200, 2},    // 2.5 -> 2
      {INT64_MAX / 200 * 7, INT64_MAX / 200 * 200, 4},    // 3.5 -> 4
      {INT64_MAX, 1, INT_MAX},          // saturates
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundHalfEvenPercent({c.num, c.den}), c.percent) << c.num << "/" << c.den;
}

TEST(Trigram, LinearCountMatchesPairwiseDefinition) {
  // Few distinct characters make repeats likely; the mix includes umlauts in
  // both cases, accented letters, separators and a surrogate pair.
  const String alphabet = u"aAbB\u00e4\u00c4\u00fc\u00d6\u00e9\u00c9\u00df -.x\U0001F600";
  std::mt19937 rng(20240611);
  TTrigramCandidates candidates;
  std::vector<String> texts;
  auto randomText = [&] {
    String s;
    const int len = std::uniform_int_distribution<int>(0, 24)(rng);
    const int span = std::uniform_int_distribution<int>(1, int(alphabet.size()))(rng);
    for (int i = 0; i < len; ++i) s += alphabet[std::uniform_int_distribution<int>(0, span - 1)(rng)];
    return s;
  };
  for (int i = 0; i < 300; ++i) {
    texts.push_back(randomText());
    EXPECT_EQ(candidates.Add(texts.back()), size_t(i));
  }
  for (int round = 0; round < 40; ++round) {
    const String query = randomText();
    std::vector<int> all;
    candidates.PercentAll(TTrigramProfile(query), all);
    ASSERT_EQ(all.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      const Reference ref = ReferenceMeasure(query, texts[i]);
      if (ref.len1 == 0 || ref.len2 == 0) {
        ASSERT_EQ(all[i], 0);
        continue;
      }
      const uint64_t den = ref.len1 + ref.len2 + 4;
      ASSERT_TRUE(IsRoundedPercent(all[i], ref.pairs, den)) << ToUtf8(query) << " / " << ToUtf8(texts[i]);
      ASSERT_EQ(PercentOf(texts[i], query), all[i]);  // symmetric
    }
  }
}

TEST(Trigram, LongRepeatsNeedWideSums) {
  // Pair sums beyond the int range.
  const size_t n = 70000, m = 69000;
  const TTrigramProfile a(String(n, u'a'));
  // "  A", " AA", "AA ", "A  " once each; "AAA" n - 2 and m - 2 times.
  const uint64_t pairs = 4 + uint64_t(n - 2) * (m - 2);
  TTrigramCandidates store;
  store.Add(u"A");
  store.Add(String(m, u'A'));
  std::vector<int> all;
  store.PercentAll(a, all);
  EXPECT_TRUE(IsRoundedPercent(all[1], pairs, n + m + 4));
  EXPECT_GT(all[1], 100000);
  const Reference shortOne = ReferenceMeasure(String(n, u'a'), u"A");
  EXPECT_TRUE(IsRoundedPercent(all[0], shortOne.pairs, n + 1 + 4));
}

TEST(Trigram, CandidateStoreClearAndOptions) {
  TTrigramCandidates store(spoRemoveBlanks);  // no upper-casing
  store.Add(u"abc");
  std::vector<int> percents;
  store.PercentAll(TTrigramProfile(u"ABC", spoRemoveBlanks), percents);
  EXPECT_EQ(percents, std::vector<int>{0});
  store.PercentAll(TTrigramProfile(u"a b c", spoRemoveBlanks), percents);
  EXPECT_EQ(percents, std::vector<int>{100});
  store.Clear();
  EXPECT_EQ(store.Count(), 0u);
  store.PercentAll(TTrigramProfile(u"abc", spoRemoveBlanks), percents);
  EXPECT_TRUE(percents.empty());
  EXPECT_EQ(store.Add(u"xyz"), 0u);
  store.PercentAll(TTrigramProfile(u"xyz", spoRemoveBlanks), percents);
  EXPECT_EQ(percents, std::vector<int>{100});
}

TEST(Trigram, PreparationSteps) {
  EXPECT_EQ(PrepareSimilarityText(u"az\u00e4\u00f6\u00fc\u00df\u00e9\u0444", spoUpperCase),
            u"AZ\u00c4\u00d6\u00dc\u00df\u00e9\u0444");
  EXPECT_EQ(PrepareSimilarityText(u"a b  c ", spoRemoveBlanks), u"abc");
  EXPECT_EQ(PrepareSimilarityText(u"a-b.c d", spoRemoveDashes), u"ab.c d");
  EXPECT_EQ(PrepareSimilarityText(u"a-b.c d", spoRemoveDots), u"a-bc d");
  EXPECT_EQ(PrepareSimilarityText(u"a-b.c d", 0), u"a-b.c d");
  EXPECT_EQ(PrepareSimilarityText(u"a-b.c d", spoDefault), u"ABCD");
}
