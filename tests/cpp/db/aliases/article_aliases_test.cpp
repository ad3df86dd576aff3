#include "db/aliases/article_aliases.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using testing::values_of;

TEST(GenerateArticleAliases, SingleValues) {
  struct Row {
    const char* value;
    std::string_view alias;  // empty: none
  } rows[] = {
      {"The Rolling Stones", "Rolling Stones"},
      {"An Post Office", "Post Office"},
      {"The (Big) Company, Inc.", "Big Company Inc"},
      {"THE  Rolling\tStones", "Rolling Stones"},
      {"A. Team Spirit", "Team Spirit"},
      {"(The Cure", "Cure"},
      {"Thé Café", "Café"},
      {"The Rolling-Stones & Co", "Rolling-Stones & Co"},
      {"The", ""},                  // one token
      {"The a b c d e f g h", ""},  // nine tokens
      {"The one two three four five six seven", "one two three four five six seven"},  // eight
      {"The Who", ""},         // 3 alphanumerics
      {"The Last One", ""},    // determiners only
      {"Rolling Stones", ""},  // no article
      {"Theatre Royal", ""},
      {"The ...", ""},  // one token after trimming
  };
  for (const Row& row : rows) {
    const Aliases expected = row.alias.empty()
                                 ? Aliases{}
                                 : Aliases{{std::string(row.value), std::string(row.alias), 1}};
    EXPECT_EQ(generate_article_aliases(values_of({row.value})), expected) << row.value;
  }
}

TEST(GenerateArticleAliases, OtherValuesOfTheField) {
  struct Row {
    std::vector<std::string_view> field;
    Aliases aliases;
  } rows[] = {
      {{"The Beatles", "Beatles"}, {}},
      // The wider value test: a prefix with a space, or a whole word of another value.
      {{"The Doors", "Doors of Perception"}, {}},
      {{"The Doors", "Open Doors"}, {}},
      {{"The Doors", "Doorstep"}, {{"The Doors", "Doors", 1}}},
      // One normal form: the first value keeps the alias.
      {{"THE BEATLES", "The Beatles"}, {{"THE BEATLES", "BEATLES", 1}}},
      // Two values, one key.
      {{"The Foo Band", "A Foo Band"}, {}},
      // Ordered by the aliases' normal forms.
      {{"The Zombies", "The Animals"},
       {{"The Animals", "Animals", 1}, {"The Zombies", "Zombies", 1}}},
  };
  for (const Row& row : rows) {
    std::vector<ValueCount> field;
    for (std::string_view v : row.field) field.push_back({std::string(v), 9});
    EXPECT_EQ(generate_article_aliases(field), row.aliases) << row.field.front();
  }
}

TEST(GenerateArticleAliases, Tokens) {
  PieceCursor cursor(" (The)  'Big'  &  Co.,  [] ");
  std::vector<std::string> tokens;
  while (auto token = next_article_token(cursor)) tokens.emplace_back(*token);
  EXPECT_EQ(tokens, (std::vector<std::string>{"The", "Big", "&", "Co"}));
}

}  // namespace
}  // namespace vk::db
