/*
 * Reads a caller's name for a semantic type by comparing its snake_case_name form with each alias
 * in table order.
 */
#include "db/catalog/name_lookup.hpp"

#include "core/normalize/identifier.hpp"

namespace vk::db {

ArgumentResult<SemanticType> parse_semantic_type(std::string_view text,
                                                 std::string_view argument_name) {
  const std::string key = snake_case_name(text);
  for (const SemanticTypeAlias& alias : kSemanticTypeAliases) {
    if (alias.name == key) return alias.type;
  }
  // When no alias matches, the message quotes the text as passed, not its snake-case key.
  std::string message = "unknown ";
  message.append(argument_name).append(" '").append(text).append("'");
  return ArgumentError{std::move(message)};
}

}  // namespace vk::db
