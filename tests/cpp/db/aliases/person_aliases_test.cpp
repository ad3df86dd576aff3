/*
 * Tests the nickname forms of person names and the two field-level generators that turn
 * person-name values into aliases. A helper parses each value into name parts and fails the test
 * when parsing fails. It then collects the nickname forms built from the value's normal form. The
 * field tests check which values of a field receive aliases, each alias once with count 1, that
 * values which are not person names are passed over, and that an empty field yields nothing from
 * either generator.
 */
#include "db/aliases/person_aliases.hpp"

#include <gtest/gtest.h>

#include "core/normalize/normalize.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using testing::values_of;
using Texts = std::vector<std::string>;

// Returns the nickname forms of one value in the order the variant list keeps them. If the value
// does not read as a person name, it records a failure and returns an empty list.
Texts nicknames(std::string_view value) {
  const std::optional<NameParts> parts = person_name_parts(value);
  EXPECT_TRUE(parts) << value;
  // Without parts there is nothing to give nickname_variants, so the helper returns before
  // dereferencing the empty optional.
  if (!parts) return {};
  VariantList variants;
  nickname_variants(variants, normalize_text(value), *parts);
  return variants.take_texts();
}

TEST(NicknameVariants, Forms) {
  EXPECT_EQ(nicknames("Robert J. Smith"), (Texts{"bob j smith", "bob smith", "rob j smith",
                                                 "rob smith", "bobby j smith", "bobby smith"}));
  EXPECT_EQ(nicknames("John Smith"), (Texts{"jonathan smith", "jon smith", "johnathan smith"}));
  EXPECT_EQ(nicknames("Kate Miller"),
            (Texts{"katherine miller", "kathy miller", "catherine miller", "cathy miller"}));
  EXPECT_EQ(nicknames("Smith, Robert"), nicknames("Robert Smith"));
  EXPECT_EQ(nicknames("Will Smith"), (Texts{"william smith", "bill smith", "billy smith"}));
  // These values parse as person names, yet each expects no nickname form at all.
  for (std::string_view value : {"Jo Smith", "Jean Picard", "Zoe Smith", "Émile Zola"}) {
    EXPECT_EQ(nicknames(value), Texts{}) << value;
  }
  // A form equal to the value is dropped.
  VariantList variants;
  // The value "bob smith" with parts Robert Smith: the form "bob smith" equals the value, so only
  // the rob and bobby forms stay, in their usual order.
  nickname_variants(variants, "bob smith", {"Robert", "Smith"});
  EXPECT_EQ(variants.texts(), (Texts{"rob smith", "bobby smith"}));
}

TEST(GeneratePersonAliases, Fields) {
  EXPECT_EQ(generate_person_aliases(values_of({"Robert Smith"})),
            (Aliases{{"Robert Smith", "R. Smith", 1}, {"Robert Smith", "Smith", 1}}));
  // The generator lists the aliases as bob, bobby, rob, which is not the order the variant list
  // gives them (bob, rob, bobby).
  EXPECT_EQ(generate_person_nickname_aliases(values_of({"Robert Smith"})),
            (Aliases{{"Robert Smith", "bob smith", 1},
                     {"Robert Smith", "bobby smith", 1},
                     {"Robert Smith", "rob smith", 1}}));
  // Values of one field, and values that are not person names.
  EXPECT_EQ(generate_person_aliases(values_of({"Robert Smith", "Bob Smith Jr.", "Acme Inc"})),
            (Aliases{{"Bob Smith Jr.", "B. Smith", 1},
                     {"Bob Smith Jr.", "Bob Smith", 1},
                     {"Robert Smith", "R. Smith", 1}}));
  // Each of these fields expects no nickname alias for any of its values; the failure message
  // names the field's first value.
  for (auto field :
       {values_of({"Robert Smith", "Bob Smith"}), values_of({"Robert Smith", "Bob Smith Jr."}),
        values_of({"Smith", "Smith, Anna, Maria, Luisa"})}) {
    EXPECT_EQ(generate_person_nickname_aliases(field), Aliases{}) << field.front().value;
  }
  // A nickname form that is a person form of one other value only.
  EXPECT_EQ(
      generate_person_nickname_aliases(values_of({"Robert Smith", "Bob Smith Jr.", "Jim Beam"})),
      (Aliases{{"Jim Beam", "james beam", 1}, {"Jim Beam", "jimmy beam", 1}}));
  // An empty field gives an empty result from both generators.
  EXPECT_EQ(generate_person_aliases({}), Aliases{});
  EXPECT_EQ(generate_person_nickname_aliases({}), Aliases{});
}

}  // namespace
}  // namespace vk::db
