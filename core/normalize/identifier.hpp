// core/normalize/identifier.hpp
//
// normalize_identifier: the form under which the catalog compares table and column names. The
// name is normalised by normalize_text (all four steps), cut into whitespace tokens, each token
// that is exactly one of the 36 common column-name abbreviations below is written out ("cust"
// -> "customer", "ln1" -> "line 1"), and the tokens are joined by single spaces. So
// "Cust_Addr_Ln1", "cust addr ln1" and "Customer Address Line 1" all become
// "customer address line 1". Camel case is not split ("CustName" -> "custname"), expansions
// are not expanded again, and only whole tokens match ("cdx" stays "cdx"). Never fails; the
// result has no leading, trailing or doubled spaces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk {

std::string normalize_identifier(std::string_view text);

// normalize_identifier with every space written as "_" ("Cust Nm" -> "customer_name"): the
// form of names that must stay one word (a normalised table or column name). May be empty.
std::string snake_case_name(std::string_view text);

// The output tokens for one normalised token: its expansion when it is a key of the table
// (two tokens for "ln1", "ln2", "ln3"), else the token itself.
std::vector<std::string> expand_identifier_abbreviations(std::string_view token);

}  // namespace vk
