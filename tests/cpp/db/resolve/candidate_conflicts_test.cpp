#include "db/resolve/candidate_conflicts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "core/scoring/evidence_words.hpp"
#include "tests/cpp/reference/catalog_candidate.hpp"
#include "tests/cpp/reference/evidence.hpp"

namespace vk::db {
namespace {

using T = SemanticType;

TEST(NamesSimilar, Table) {
  const struct {
    const char* a;
    const char* b;
    bool similar;
  } cases[] = {
      {"street", "st", true},               // prefix, no minimum length
      {"abc", "abd", false},                // short, not a prefix
      {"johnson", "jonson", true},          // 1 - 1/7 >= 0.8
      {"kent", "kant", false},              // 1 - 1/4 = 0.75
      {"hodlings", "holdings", true},       // an adjacent swap is one edit: 1 - 1/8
      {"hodlnigs", "holdings", false},      // two swaps: 1 - 2/8
      {"hdolings", "holdings", false},      // a letter moved two places: 1 - 2/8
      {"2019", "2018", true},               // common prefix 3 of 4 before the digit rule
      {"1234", "1299", false},              // prefix 0.5, both all digits
      {"caf\xC3\xA9s", "cafes", true},      // 4 of 5 characters in common at the front
      {"abcdefghij", "abcdefgxyz", true},   // prefix 7 of 10
      {"abcdefghij", "abcdefxyzw", false},  // prefix 0.6, distance 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(names_similar(c.a, c.b), c.similar);
    EXPECT_EQ(names_similar(c.b, c.a), c.similar);
  }
}

TEST(SignificantTokens, ShortWordsStopWordsAndArticles) {
  EXPECT_EQ(significant_tokens("the fc of b acme and show customers vi xy"),
            (std::vector<std::string_view>{"fc", "b", "acme", "vi"}));
  EXPECT_EQ(content_tokens("a an the an acme"), std::vector<std::string_view>{"acme"});
  // A short word is covered only by an equal value token, never by an alias token.
  EXPECT_FALSE(query_token_covered("fc", {"porto"}, {"fc", "porto"}));
  EXPECT_TRUE(query_token_covered("fc", {"fc", "porto"}, {}));
  EXPECT_TRUE(query_token_covered("porto", {"acme"}, {"fc", "port"}));
}

struct ConflictCase {
  const char* name;
  const char* matched;
  const char* context;
  const char* value;
  std::optional<const char*> alias;
  T type;
  const char* field;
  bool conflicts;  // candidate_conflicts_with_query
  bool uncovered;  // has_uncovered_query_token
};

TEST(CandidateConflicts, Table) {
  // clang-format off
  const ConflictCase cases[] = {
      // name, matched text, context text, value, alias, type, field,
      // candidate_conflicts_with_query, has_uncovered_query_token
      // A kind word of the field's type needs no cover; another word does.
      {"kind word", "springfield city", "springfield city", "Springfield", {}, T::kLocation,
       "name", false, false},
      {"uncovered", "springfield oregon", "springfield oregon", "Springfield", {}, T::kLocation,
       "name", false, true},
      {"one significant word", "the springfield", "the springfield", "Springfield", {},
       T::kLocation, "name", false, false},
      {"stop word", "find springfield", "find springfield", "Springfield", {}, T::kLocation,
       "name", false, false},
      {"field name word", "springfield region", "springfield region", "Springfield", {},
       T::kEntityName, "Region", false, false},
      {"matched text unexplained", "acme", "acme oregon", "Portland", {}, T::kLocation, "name",
       false, false},
      {"short word needs equal value token", "porto", "fc porto", "Porto", "FC Porto",
       T::kEntityName, "club", false, true},
      {"short word in the value", "porto", "fc porto", "FC Porto", {}, T::kEntityName, "club",
       false, false},
      {"alias explains the word", "big apple", "big apple", "New York", "Big Apple",
       T::kLocation, "city", false, false},
      // Leading zeros of a Code field.
      {"zeros", "item 007", "item 007", "A7", {}, T::kCode, "code", true, false},
      {"zeros kept", "item 007", "item 007", "A007", {}, T::kCode, "code", false, false},
      {"one digit", "item 7", "item 7", "A07", {}, T::kCode, "code", false, false},
      {"zeros, not a code field", "item 007", "item 007", "A7", {}, T::kEntityName, "code",
       false, false},
      // Numbers and qualifiers.
      {"numbers", "acme 12", "acme 12", "Acme 13", {}, T::kEntityName, "name", true, false},
      {"short code alias skips numbers", "ny", "ny 12", "New York 13", "NY", T::kLocation,
       "state", false, false},
      {"without the alias", "ny", "ny 12", "New York 13", {}, T::kLocation, "state", true,
       false},
      {"long alias text", "new york", "new york 12", "New York 13", "New York", T::kLocation,
       "state", true, false},
      {"qualifier pair", "tier 2", "tier 2", "Tier 3", {}, T::kCategory, "level", true, false},
      {"qualifier mismatch", "gold", "gold tier 2", "Gold Tier 3 Lot 2", {}, T::kCategory,
       "level", true, false},
      {"bare qualifier", "premium", "premium tier 2", "Tier", {}, T::kCategory, "product type",
       true, false},
      {"no category word", "premium", "premium tier 2", "Tier", {}, T::kCategory, "status",
       false, false},
      {"not a category field", "premium", "premium tier 2", "Tier", {}, T::kEntityName, "type",
       false, false},
      {"designator", "unit 12b", "unit 12b", "Unit 12", {}, T::kEntityName, "name", true, false},
      // A designator's letters are covered by the value's designator of the same number and
      // letters, in either spelling.
      {"designator letters", "unit 4 b", "unit 4 b", "Unit 4B", {}, T::kEntityName, "name",
       false, false},
      {"designator letters, hyphen", "unit 4-b", "unit 4-b", "Unit 4B", {}, T::kEntityName,
       "name", false, false},
      {"other letters", "unit 4 b", "unit 4 b", "Unit 4C", {}, T::kEntityName, "name", true,
       true},
      {"letters of another number", "unit 4 b", "unit 4 b", "Unit 5B", {}, T::kEntityName, "name",
       true, true},
      {"empty texts", "", "", "", {}, T::kEntityName, "name", false, false},
  };
  // clang-format on
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(candidate_conflicts_with_query(c.matched, c.context, c.value, c.alias.has_value(),
                                             c.type, c.field),
              c.conflicts);
    const std::optional<std::string_view> alias =
        c.alias ? std::optional<std::string_view>(*c.alias) : std::nullopt;
    EXPECT_EQ(has_uncovered_query_token(c.matched, c.context, c.value, c.type, c.field, alias),
              c.uncovered);
  }
}

// A value of the shape 'word number qualifier number' meets its own text, whole and as the span
// of a sentence, for every qualifier word; the number before the qualifier word judges as a
// number of its own.
TEST(CandidateConflicts, QualifierValueMeetsItsOwnText) {
  // The span is the context itself (a whole text) or one of its runs of words (a span search).
  const auto conflicts = [](const std::string& context_text, const std::string& span_text,
                            const std::string& value) {
    const ConflictContext context(context_text);
    const ConflictField field(context, T::kCategory, "place");
    const std::string norm = normalize_text(value);
    if (span_text == context_text) {
      const bool whole =
          candidate_conflicts_with_query(ConflictText(span_text, context), field, norm, false);
      EXPECT_EQ(reference::candidate_conflicts_with_query(span_text, context_text, value, false,
                                                          T::kCategory, "place"),
                whole);
      return whole;
    }
    const ConflictText span(span_text, context, reference::span_starts(context_text, span_text));
    return candidate_conflicts_with_query(span, field, norm, false);
  };
  for (const char* word :
       {"level", "stage", "phase", "tier", "type", "class", "grade", "series", "version"}) {
    const std::string value = std::string("Tower 1 ") + word + " 2";
    const std::string text = normalize_text(value);
    SCOPED_TRACE(value);
    EXPECT_FALSE(conflicts(text, text, value));
    EXPECT_FALSE(conflicts("meet at " + text + " today", text, value));
    EXPECT_FALSE(conflicts("where is " + text, text, value));
    EXPECT_FALSE(conflicts(text + " is shut", text, value));
  }
  const struct {
    const char* context;
    const char* span;
    const char* value;
    bool conflicts;
  } cases[] = {
      {"we flew a boeing 747 series 400 once", "boeing 747 series 400", "Boeing 747 Series 400",
       false},
      {"we flew a boeing 747 series 400 once", "boeing 747 series 400", "Boeing 747 Series 300",
       true},
      {"level 2 tower 1", "level 2 tower 1", "Level 2 Tower 1", false},
      {"parking level 2", "parking level 2", "Parking Level 2", false},
      {"level 2 tower 1", "level 2 tower 1", "Tower 1 Level 2", false},
      {"level 2 tower 1", "level 2 tower 1", "Tower 2 Level 2", true},
      {"tower 1 level 4", "tower 1 level 4", "Tower 1 Level 2", true},
      {"tower 1 level 4", "tower 1 level 4", "Tower 1 Level 3", true},
      {"tower 2 level 3", "tower 2 level 3", "Tower 1 Level 3", true},
      {"tower one level 2", "tower one level 2", "Tower 2 Level 2", true},
      {"tower one level 2", "tower one level 2", "Tower 1 Level 2", false},
      // A span that holds the pair alone: the sentence's number before 'level' judges.
      {"meet at tower 1 level 2 today", "level 2", "Tower 2 Level 2", true},
      {"meet at tower 1 level 2 today", "level 2", "Tower 1 Level 2", false},
      {"meet at level 2 today", "level 2", "Tower 2 Level 2", false},
      {"meet at tower 1 level 2 today", "tower 1 level 2", "Tower 1 Tier 2", true},
      {"meet at tower 2 level 3 today", "level 3", "Tower 1 Level 3", true},
      // A pair after a number of its own holds its values to that number: 'gate 13 level 2'
      // names no level 2 of another gate or stage, 'gate 13 on level 2' any.
      {"meet at gate 13 level 2 today", "level 2", "Stage 3 Level 2", true},
      {"meet at gate 13 level 2 today", "level 2", "Parking Level 2", true},
      {"meet at gate 13 on level 2 today", "level 2", "Parking Level 2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.context) + " / " + c.value);
    EXPECT_EQ(conflicts(c.context, c.span, c.value), c.conflicts);
  }
}

TEST(CandidateConflicts, LongContextHoldsEachDesignatorOnce) {
  // A candidate is compared with each designator of the context; a long text that repeats its
  // designators must not cost each candidate a comparison per repeat.
  std::string context;
  for (int i = 0; i < 2000; ++i) context += "unit 12b tower 7c ";
  const ConflictContext prepared(context);
  EXPECT_EQ(prepared.query.designators, number_designators("unit 12b tower 7c"));
  const ConflictText text("unit 12b", prepared);
  const ConflictField field(prepared, T::kEntityName, "name");
  EXPECT_FALSE(candidate_conflicts_with_query(text, field, "unit 12b tower 7c", false));
  EXPECT_TRUE(candidate_conflicts_with_query(text, field, "unit 12b", false));  // 7c unmatched
}

// A letter of the text is covered by a designator of the value only at a place right after
// that designator's number; elsewhere it is a word of its own. The places are the matched text's
// for the words it explains and, in a span search, for those it must cover; the context's for
// those a whole-text resolve must cover.
TEST(CandidateConflicts, DesignatorLettersAreCoveredOnlyAfterTheirNumber) {
  struct LetterCase {
    const char* name;
    const char* matched;  // a span of the context
    const char* context;
    const char* value;
    bool whole_text;  // has_uncovered_query_token of the whole text
    bool span;        // of the span
  };
  // clang-format off
  const LetterCase cases[] = {
      {"letters of their own", "seat 12c row c", "seat 12c row c", "Row C Seat 12C", false,
       false},
      {"other letters after a word", "seat 12c row c", "seat 12c row c", "Row D Seat 12C", true,
       true},
      {"a joined designator covers no lone letter", "seat 12c row c", "seat 12c row c",
       "Seat 12C", true, true},
      {"split letter after its number", "unit 4 b", "unit 4 b", "Unit 4B", false, false},
      {"number with leading zeros", "unit 04 b", "unit 04 b", "Unit 4B", false, false},
      {"letter after a word", "unit 4b row b", "unit 4b row b", "Unit 4B", true, true},
      // Every place of the letter must be covered.
      {"after two numbers, one held", "unit 4 b or 7 b", "unit 4 b or 7 b", "Unit 4B", true,
       true},
      {"after two numbers, both held", "unit 4 b or 7 b", "unit 4 b or 7 b", "Unit 4B, Unit 7B",
       false, false},
      // The context holds the letter elsewhere too; a span is held to its own words.
      {"elsewhere in the context", "unit 4 b", "row b unit 4 b", "Unit 4B", true, false},
      // The matched letter stands after no number, so the value explains no word of it.
      {"matched text without the number", "b", "unit 4 b acme", "Unit 4B", false, false},
  };
  // clang-format on
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_uncovered_query_token(c.matched, c.context, c.value, T::kEntityName, "name",
                                        std::nullopt),
              c.whole_text);
    EXPECT_EQ(reference::has_uncovered_query_token(c.matched, c.context, c.value, T::kEntityName,
                                                   "name", std::nullopt),
              c.whole_text);
    const ConflictContext context(c.context);
    const ConflictField field(context, T::kEntityName, "name");
    const ConflictText span(c.matched, context, reference::span_starts(c.context, c.matched));
    EXPECT_EQ(has_uncovered_query_token(span, field, normalize_text(c.value), std::nullopt),
              c.span);
  }
}

// In a sentence the letters a value writes apart right after a number are that number's: they
// cover themselves, never a longer word of the sentence that they begin ('t' of 'Hall 30 T' is
// no 'today'), so the words of a frame around a mention ('the hall 30 today', 'meet at building
// 10') keep no sibling with such letters; nor does any other word of one or two letters ('de' of
// 'Veganve de Mazhourisa' covers no 'demain'). In a whole text, one letter covers no longer word
// either, wherever it stands (covers_word), a code of one or two letters covers none ('NO' covers
// no 'nova'), and two letters after a number still do ('me' of 'Building 10 ME' is 'meet' there).
TEST(CandidateConflicts, LettersAfterANumberCoverNoWordOfASentence) {
  const struct {
    const char* normal_form;
    std::vector<std::string_view> words;
  } word_cases[] = {
      {"hall 30 t", {"hall", "30"}},
      {"building 10 me", {"building", "10"}},
      {"4 b", {"4"}},
      // The same letters standing elsewhere too are a word of the value.
      {"unit 4 b plan b", {"unit", "4", "b", "plan", "b"}},
      // Joined to the number, or longer than two letters, or no letters: as content_tokens.
      {"hall 30t", {"hall", "30t"}},
      {"unit 4 abc", {"unit", "4", "abc"}},
      {"the hague", {"hague"}},
  };
  for (const auto& c : word_cases) {
    EXPECT_EQ(sentence_word_tokens(c.normal_form), c.words) << c.normal_form;
  }
  const struct {
    const char* context;
    const char* span;
    const char* value;
    bool whole_text;   // has_uncovered_query_token of the span as a whole text
    bool in_sentence;  // of the span in the sentence
  } cases[] = {
      {"the hall 30 today", "hall 30 today", "Hall 30 T", true, true},
      {"meet at building 10", "meet at building 10", "Building 10 ME", false, true},
      {"main niche 38 is shut", "main niche 38 is shut", "Main Niche 38 S", true, true},
      {"where is north stand 18", "where is north stand 18", "North Stand 18 W", true, true},
      // The letter itself, after its number, is still covered.
      {"main niche 38 s today", "niche 38 s", "Main Niche 38 S", false, false},
      {"unit 4 b plan b", "unit 4 b plan", "Unit 4 B Plan", false, false},
      // A letter that the value writes as a word covers as a word does.
      {"plan b today", "plan b today", "Plan B Today", false, false},
      // No word of one or two letters covers a longer word of a sentence that it begins; in a
      // whole text only a code of one or two letters covers none.
      {"mazholrisa demain", "mazholrisa demain", "Veganve de Mazhourisa", false, true},
      {"dedebara yatusan nova no", "dedebara yatusan nova no", "NO", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.context) + " / " + c.span + " / " + c.value);
    EXPECT_EQ(
        has_uncovered_query_token(c.span, c.span, c.value, T::kEntityName, "name", std::nullopt),
        c.whole_text);
    const ConflictContext context(c.context);
    const ConflictField field(context, T::kEntityName, "name");
    const ConflictText span(c.span, context, reference::span_starts(c.context, c.span));
    EXPECT_EQ(has_uncovered_query_token(span, field, normalize_text(c.value), std::nullopt),
              c.in_sentence);
  }
}

// A span's candidate answers only to the sentence's designators about it; a whole-text resolve
// holds every designator against every candidate.
TEST(CandidateConflicts, SpanHoldsTheDesignatorsAboutItsCandidate) {
  struct SpanCase {
    const char* context;
    const char* span;
    const char* value;  // normal form
    bool whole_text;
    bool span_scope;
  };
  const SpanCase cases[] = {
      {"we sold 20 cars in germany", "germany", "germany", true, false},
      {"shipped 500 kg to paris", "paris", "paris", true, false},
      {"deliver to suite 12 b please", "suite 12", "suite 12 a", true, true},
      {"deliver to suite 12 b please", "suite 12 b", "suite 12 b", false, false},
      {"route 66 a to chicago", "route", "route", true, true},  // 'route' leads 66
      // The words that lead the number, not the function words before them (a whole text reads
      // them as the heads of its designator's prefix).
      {"where is unit 4 b", "unit 4 b", "unit 4 b", false, false},
      {"where is unit 4 b", "unit 4", "unit b", true, true},
      {"at suite 12 b", "12 b", "unit b", true, true},  // the span holds 12
      // Where the span stands decides, not what it says: 'c wing' of 'room 4 c c wing' stands
      // after the designator's letter, 'c' of 'room 4 c wing' on it. A span that stands at
      // several places, at one of them on no designator, stands on none: 'c' of 'room 4 c c
      // wing', which 'c wing' writes.
      {"room 4 c c wing", "c wing", "c wing", true, false},
      {"room 4 c wing", "c", "c wing", true, true},
      {"room 4 c c wing", "c", "c wing", true, false},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(std::string(c.context) + " / " + c.value);
    const ConflictContext context(c.context);
    const ConflictField field(context, T::kEntityName, "name");
    const ConflictText whole(c.span, context);
    const ConflictText span(c.span, context, reference::span_starts(c.context, c.span));
    EXPECT_EQ(candidate_conflicts_with_query(whole, field, c.value, false), c.whole_text);
    EXPECT_EQ(candidate_conflicts_with_query(span, field, c.value, false), c.span_scope);
  }
}

}  // namespace
}  // namespace vk::db
