#include "db/profile/contact_domain.hpp"

#include <algorithm>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMinLastLabel = 2;
constexpr std::size_t kMaxLastLabel = 24;

// Trims White_Space, then the contact trim set, from both ends.
std::string_view trim_contact(std::string_view text) noexcept {
  std::string_view t = profile_text::trim(text);
  const std::size_t begin = t.find_first_not_of(kContactTrimSet);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = t.find_last_not_of(kContactTrimSet);
  return t.substr(begin, end + 1 - begin);
}

bool is_domain_char(char c) noexcept {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.';
}

// The length of a URL scheme followed by "://" at the start of `text` (RFC 3986: a letter,
// then letters, digits, "+", "-" or "."), or 0 when the text does not start with one.
std::size_t scheme_prefix_length(std::string_view text) noexcept {
  if (text.empty() || !is_ascii_letter(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (is_ascii_letter(text[i]) || is_ascii_digit(text[i]) ||
                             text[i] == '+' || text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  return text.substr(i).starts_with("://") ? i + 3 : 0;
}

std::string_view up_to_first_of(std::string_view text, std::string_view stops) noexcept {
  return text.substr(0, text.find_first_of(stops));
}

std::optional<std::string> bare_domain(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return std::nullopt;
  for (char c : text) {
    if (!is_domain_char(c)) return std::nullopt;  // also refuses "/" and "\"
  }
  return normalize_domain_name(text);
}

}  // namespace

bool has_non_letter_char(std::string_view text) noexcept {
  for (char c : text) {
    if (!is_ascii_letter(c)) return true;
  }
  return false;
}

std::optional<std::string> normalize_domain_name(std::string_view text) {
  std::string_view t = trim_contact(text);
  while (!t.empty() && t.back() == '.') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  std::string domain = ascii_lower(t);
  std::string_view d = domain;
  while (d.starts_with("www.")) d.remove_prefix(4);
  if (d.empty() || d.find("..") != std::string_view::npos) return std::nullopt;
  for (char c : d) {
    if (!is_domain_char(c)) return std::nullopt;
  }
  std::size_t labels = 0;
  std::string_view last;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(d.find('.', start), d.size());
    last = d.substr(start, end - start);
    if (last.empty() || last.size() > kMaxLabel || last.front() == '-' || last.back() == '-') {
      return std::nullopt;
    }
    ++labels;
    if (end == d.size()) break;
    start = end + 1;
  }
  if (labels < 2 || last.size() < kMinLastLabel || last.size() > kMaxLastLabel ||
      has_non_letter_char(last)) {
    return std::nullopt;
  }
  return std::string(d);
}

std::optional<std::string> contact_domain(std::string_view text) {
  const std::string_view t = trim_contact(text);
  if (t.empty() || unicode::whitespace_tokens(t).size() > 1) return std::nullopt;

  // A URL with a scheme: the host comes from the authority (docs/design.md, item 9).
  if (const std::size_t scheme = scheme_prefix_length(t); scheme != 0) {
    std::string_view authority = up_to_first_of(t.substr(scheme), "/?#");
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    const std::string_view host = up_to_first_of(authority, ":");
    if (!host.empty()) return normalize_domain_name(host);
    return bare_domain(t);
  }

  // Without a scheme, a text that starts with "www." or holds a "/" before its last "@" is a
  // web address too, whose "@" stands in a path or query (docs/design.md, item 21).
  const std::string lower = ascii_lower(t);
  const std::size_t at = t.rfind('@');
  const bool web_text =
      lower.starts_with("www.") || t.substr(0, at).find('/') != std::string_view::npos;
  if (at != std::string_view::npos && !web_text) return normalize_domain_name(t.substr(at + 1));

  std::string_view rest;
  bool web = false;
  if (const std::size_t sep = lower.find("://"); sep != std::string::npos) {
    rest = t.substr(sep + 3);
    web = true;
  } else if (lower.starts_with("www.")) {
    rest = t;
    web = true;
  }
  if (web) {
    const std::string_view host = up_to_first_of(rest, "/?#:");
    if (!host.empty()) return normalize_domain_name(host);
  }
  return bare_domain(t);
}

}  // namespace vk::db
