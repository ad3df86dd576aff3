/*
 * Tests the helpers that tie a bare number in text to a stored code value. looks_like_code decides
 * whether a token counts as a code at all. singular_form and code_words_match compare plural and
 * singular words. code_mention_context collects the lower-cased words around each occurrence of
 * the code. match_code_suffix scores a code against a value, raw and normalised, using table
 * words, a field name, field words and the context words; a result with no value means no match.
 */
#include "core/ner/code_suffix/code_suffix.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vk {
namespace {

using Words = std::vector<std::string>;

// The cases pass only strings of three or more ASCII digits, leading zeros included. A sign, a
// letter, two digits or an empty string fail, and so do full-width digits, which are multi-byte in
// UTF-8.
TEST(CodeSuffix, LooksLikeCode) {
  EXPECT_TRUE(looks_like_code("123"));
  EXPECT_TRUE(looks_like_code("007"));
  EXPECT_FALSE(looks_like_code("12"));
  EXPECT_FALSE(looks_like_code("12a4"));
  EXPECT_FALSE(looks_like_code("-123"));
  EXPECT_FALSE(looks_like_code(""));
  EXPECT_FALSE(looks_like_code("\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93"));  // full-width digits
}

// An empty optional means no singular form; "axes" gives "axe" rather than "ax", and "ids", "bus",
// "class" and "axis" give none.
TEST(CodeSuffix, SingularForms) {
  const struct {
    const char* word;
    std::optional<const char*> singular;
  } cases[] = {
      {"companies", "company"},
      {"ies", "y"},
      {"boxes", "box"},
      {"branches", "branch"},
      {"codes", "code"},
      {"skus", "sku"},
      {"ids", {}},
      {"class", {}},
      {"bus", {}},
      {"axis", {}},
      {"s", {}},
      {"code", {}},
      {"axes", "axe"},
      {"a b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The optional string is compared with the optional C string: two empty ones are equal, and
    // two filled ones are equal when their texts are.
    const std::optional<std::string> s = singular_form(c.word);
    EXPECT_EQ(s, c.singular);
  }
  // Because "ids" has no singular form, code_words_match rejects it against "id", while "orders"
  // and "order" match in either order.
  EXPECT_TRUE(code_words_match("orders", "order"));
  EXPECT_TRUE(code_words_match("order", "orders"));
  EXPECT_FALSE(code_words_match("ids", "id"));
}

TEST(CodeSuffix, MentionContext) {
  // In the second call the first 123 takes w2 to w6 (w1 is sixth before it) and x1 to x3. The
  // second 123 takes x1 to x4, with the first 123 among them, and w2 after it, so only 123 and x4
  // are new. In the first call "find" and "from" are not kept.
  EXPECT_EQ(code_mention_context("Please find order 004512 from ACME now", "004512"),
            (Words{"please", "order", "acme", "now"}));
  // Five words before and three after each occurrence; repeats and the number itself skipped
  // only at the occurrence's own position.
  EXPECT_EQ(code_mention_context("w1 w2 w3 w4 w5 w6 123 x1 x2 x3 x4 123 w2", "123"),
            (Words{"w2", "w3", "w4", "w5", "w6", "x1", "x2", "x3", "123", "x4"}));
  // Neither "12" nor "A-123" passes looks_like_code, so no context is gathered.
  EXPECT_TRUE(code_mention_context("order 12 now", "12").empty());
  EXPECT_TRUE(code_mention_context("order 123", "A-123").empty());
}

// Read together, the rows show that a field or table word alone gives no strength: field, code
// word and table score 4, field word with code word 3, table word with code word 2. A system word
// such as "skus" gives 4, and adding a table word gives 5. The code must also be a whole token of
// the value, with a hyphen and a letter part.
TEST(CodeSuffix, Strength) {
  const Words sales_orders = {"sales", "orders"};
  const Words order_number = {"order", "number"};
  const Words sku = {"sku"};
  const Words customer_id = {"customer", "id"};
  const Words reference = {"reference"};
  const Words products = {"products"};
  const Words accounts = {"accounts"};
  const struct {
    const char* name;
    const char* code;
    const char* value;
    const char* value_norm;
    const Words& table;
    const char* field;
    const Words& field_tokens;
    Words context;
    std::optional<double> strength;
  } cases[] = {
      // clang-format off
      // name, code, value, its normal form, table words, field, field words, context words,
      // strength
      {"field, code word and table", "004512", "ORD-004512", "ord 004512", sales_orders,
       "order number", order_number, {"order", "number"}, 4.0},
      {"through leading zeros", "4512", "ORD-004512", "ord 004512", sales_orders,
       "order number", order_number, {"order", "number"}, 4.0},
      {"short code, no zero matching", "512", "ORD-0512", "ord 0512", sales_orders,
       "order number", order_number, {"order", "number"}, {}},
      {"no hyphen", "004512", "ORD 004512", "ord 004512", sales_orders, "order number",
       order_number, {"order", "number"}, {}},
      {"no letter", "004512", "004512-778", "004512 778", sales_orders, "order number",
       order_number, {"order", "number"}, {}},
      {"system word", "88231", "SKU-88231", "sku 88231", products, "sku", sku, {"skus"}, 4.0},
      {"system word and table", "88231", "SKU-88231", "sku 88231", products, "sku", sku,
       {"skus", "product"}, 5.0},
      {"code field word names nothing", "4471", "C-4471", "c 4471", accounts, "customer id",
       customer_id, {"id"}, {}},
      {"field word and code word", "4471", "C-4471", "c 4471", accounts, "customer id",
       customer_id, {"customer", "no"}, 3.0},
      {"field word alone", "4471", "C-4471", "c 4471", accounts, "customer id", customer_id,
       {"customer"}, {}},
      {"table word and code word", "4471", "R-4471", "r 4471", accounts, "reference",
       reference, {"account", "code"}, 2.0},
      {"table word alone", "4471", "R-4471", "r 4471", accounts, "reference", reference,
       {"account"}, {}},
      {"no context", "4471", "R-4471", "r 4471", accounts, "reference", reference, {}, {}},
      {"code not a token of the value", "4471", "R-44712", "r 44712", accounts, "reference",
       reference, {"account", "code"}, {}},
      // clang-format on
  };
  // Each row is traced by name, so a failing strength points to its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(match_code_suffix(c.code, c.value, c.value_norm, c.table, c.field, c.field_tokens,
                                c.context),
              c.strength);
  }
}

}  // namespace
}  // namespace vk
