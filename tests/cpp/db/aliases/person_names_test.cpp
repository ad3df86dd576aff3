#include "db/aliases/person_names.hpp"

#include <gtest/gtest.h>

#include "core/normalize/normalize.hpp"

namespace vk::db {
namespace {

using Texts = std::vector<std::string>;

Texts forms_of(std::string_view value, const NameParts& parts) {
  VariantList variants;
  person_name_forms(variants, normalize_text(value), parts);
  return variants.take_texts();
}

TEST(PersonNameForms, FromGivenParts) {
  struct Row {
    std::string_view value;
    NameParts parts;
    Texts forms;
  } rows[] = {
      // The joined form equals the value's normal form.
      {"John Smith", {"John", "Smith"}, {"Smith", "J. Smith"}},
      {"Smith, John", {"John", "Smith"}, {"John Smith", "Smith", "J. Smith"}},
      {"Dr. Jane Q. Doe Jr.", {"Jane", "Q", "Doe"}, {"Jane Q Doe", "Jane Doe", "Doe", "J. Doe"}},
      // A two-character surname is not offered alone; a short word neither.
      {"Anna Ng", {"Anna", "Ng"}, {"A. Ng"}},
      {"John Will", {"John", "Will"}, {"J. Will"}},
      {"Jo May", {"Jo", "May"}, {"J. May"}},
      // Full uppercase mapping of the first letter, which need not be the first character.
      {"Émile Zola", {"Émile", "Zola"}, {"Zola", "É. Zola"}},
      {"ßo Li", {"ßo", "Li"}, {"SS. Li"}},
      {"3ric Lee", {"3ric", "Lee"}, {"Lee", "R. Lee"}},
      // No letter in the first part: no initial form. A one-character surname gets none either.
      {"42 Lee", {"42", "Lee"}, {"Lee"}},
      {"Ann B", {"Ann", "B"}, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(forms_of(row.value, row.parts), row.forms) << row.value;
  }
}

TEST(PersonNameForms, SeenSetSpansCallsAndNormalFormsDecide) {
  VariantList variants;
  const std::string n = normalize_text("Smith, John");
  person_name_forms(variants, n, {"John", "Smith"});
  person_name_forms(variants, n, {"John", "Smith"});
  EXPECT_EQ(variants.texts(), (Texts{"John Smith", "Smith", "J. Smith"}));

  VariantList pushed;
  push_name_variant(pushed, "x", "  Jean-Luc  ");
  push_name_variant(pushed, "x", "jean luc");  // same normal form
  push_name_variant(pushed, "x", "X");         // equal to the value
  push_name_variant(pushed, "x", "Q.");        // one character
  push_name_variant(pushed, "x", "--");        // no normal form
  EXPECT_EQ(pushed.texts(), Texts{"Jean-Luc"});
}

TEST(PersonNameParts, Readings) {
  struct Row {
    std::string_view value;
    std::optional<NameParts> parts;
  } rows[] = {
      {"John Smith", NameParts{"John", "Smith"}},
      {"Smith, Dr. John Jr.", NameParts{"John", "Smith"}},
      {"Dr. Jane Q. Doe Jr.", NameParts{"Jane", "Q", "Doe"}},
      // Two commas: the plain reading, which keeps the order of the words.
      {"Smith, John, Jr.", NameParts{"Smith", "John"}},
      // One part left after the suffix goes.
      {"Smith, Jr.", std::nullopt},
      // Suffixes only at the end, titles only at the start.
      {"Jr. John Smith", NameParts{"Jr", "John", "Smith"}},
      // Five name words.
      {"Anna Maria Luisa Sofia Rossi", std::nullopt},
      // Not person-like.
      {"Acme Widgets Inc", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(person_name_parts(row.value), row.parts) << row.value;
  }
  EXPECT_EQ(parse_comma_person_name("Smith, Dr. John Jr."), (NameParts{"John", "Smith"}));
  EXPECT_EQ(parse_comma_person_name("Smith, John, Jr."), std::nullopt);
  EXPECT_EQ(parse_comma_person_name("John Smith"), std::nullopt);
  EXPECT_EQ(strip_person_title_and_suffix("Smith, John, Jr."), (NameParts{"Smith", "John"}));
}

TEST(PersonNameParts, WhitespaceTokensTrimmed) {
  EXPECT_EQ(whitespace_tokens_trimmed("  (Dr.)\u00A0J.  -- O'Neil, "),
            (Texts{"Dr", "J", "O'Neil"}));
  EXPECT_TRUE(whitespace_tokens_trimmed(" . , ").empty());
}

TEST(PersonNameVariants, WholeValues) {
  EXPECT_EQ(person_name_variants("Smith, John"), (Texts{"John Smith", "Smith", "J. Smith"}));
  EXPECT_EQ(person_name_variants("Smith, John, Jr."), (Texts{"Smith John", "John", "S. John"}));
  EXPECT_EQ(person_name_variants("Smith, Jr."), Texts{});
  EXPECT_EQ(person_name_variants("Acme Widgets Inc"), Texts{});
}

}  // namespace
}  // namespace vk::db
