/*
 * Mirrors SQLite's three built-in collations: finding one by name, ordering two texts, testing
 * equality, and hashing so that texts equal under a collation hash alike.
 */
#include "db/source/sqlite_collation.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "absl/hash/hash.h"
#include "core/base/ascii.hpp"

namespace vk::db {
namespace {

unsigned char fold(char c) noexcept {
  return static_cast<unsigned char>(ascii_lower(c));
}

int sign(std::size_t a, std::size_t b) noexcept {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int compare_binary(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  // Skipped for empty views, whose data pointer may be null, which memcmp must not be given.
  if (n > 0) {
    if (const int r = std::memcmp(a.data(), b.data(), n); r != 0) return r;
  }
  return sign(a.size(), b.size());
}

int compare_nocase(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] != '\0' && fold(a[i]) == fold(b[i])) ++i;
  if (i < n) {
    if (const int r = static_cast<int>(fold(a[i])) - static_cast<int>(fold(b[i])); r != 0) return r;
  }
  return sign(a.size(), b.size());
}

std::string_view without_trailing_spaces(std::string_view text) noexcept {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

}  // namespace

std::optional<SqliteCollation> builtin_collation(std::string_view name) noexcept {
  static constexpr std::array<std::pair<std::string_view, SqliteCollation>, 3> kNames = {{
      {"binary", SqliteCollation::kBinary},
      {"nocase", SqliteCollation::kNocase},
      {"rtrim", SqliteCollation::kRtrim},
  }};
  for (const auto& [known, collation] : kNames)
    if (name.size() == known.size() && starts_with_ascii_ci(name, known)) return collation;
  return std::nullopt;
}

int compare_collated(SqliteCollation collation, std::string_view a, std::string_view b) noexcept {
  switch (collation) {
    case SqliteCollation::kNocase:
      return compare_nocase(a, b);
    case SqliteCollation::kRtrim:
      return compare_binary(without_trailing_spaces(a), without_trailing_spaces(b));
    case SqliteCollation::kBinary:
      break;
  }
  return compare_binary(a, b);
}

bool equal_collated(SqliteCollation collation, std::string_view a, std::string_view b) noexcept {
  switch (collation) {
    case SqliteCollation::kNocase:
      // The size test is a shortcut: compare_nocase already returns nonzero for different lengths.
      return a.size() == b.size() && compare_nocase(a, b) == 0;
    case SqliteCollation::kRtrim:
      return without_trailing_spaces(a) == without_trailing_spaces(b);
    case SqliteCollation::kBinary:
      break;
  }
  return a == b;
}

std::size_t hash_collated(SqliteCollation collation, std::string_view text, std::string& scratch) {
  switch (collation) {
    case SqliteCollation::kNocase: {
      // Equal texts have one length and agree, letters folded, up to and with their first NUL.
      const std::size_t nul = text.find('\0');
      const std::size_t n = nul == std::string_view::npos ? text.size() : nul + 1;
      // scratch is the caller's buffer, reused so hashing stops allocating once it is large
      // enough.
      scratch.resize(n);
      for (std::size_t i = 0; i < n; ++i) scratch[i] = static_cast<char>(fold(text[i]));
      // Hashing the full length too keeps equal hashes for texts equal_collated accepts, since it
      // also requires equal sizes.
      return absl::HashOf(std::string_view(scratch), text.size());
    }
    case SqliteCollation::kRtrim:
      return absl::HashOf(without_trailing_spaces(text));
    case SqliteCollation::kBinary:
      break;
  }
  return absl::HashOf(text);
}

}  // namespace vk::db
