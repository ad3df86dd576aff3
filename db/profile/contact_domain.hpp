// db/profile/contact_domain.hpp
//
// The domain named by one contact text: an e-mail address, a web address or a bare domain.
// Profiling asks it whether a column holds contact values; the domain miner of the alias code
// turns the domains into aliases of organisation names.
//
// A domain here is a text of lower-case ASCII letters, digits, hyphens and full stops, of at
// least two labels separated by single full stops, without a leading "www.": labels are 1 to 63
// characters and neither begin nor end with a hyphen; the last label is 2 to 24 letters (so a
// dotted IPv4 address is no domain).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::db {

// The characters trimmed from both ends of a contact or host text: " ' ( ) < > [ ].
inline constexpr std::string_view kContactTrimSet = "\"'()<>[]";

// A host text brought into domain form: trimmed of White_Space, then of the contact trim set,
// then of every trailing full stop; ASCII letters lower-cased; every leading "www." removed.
// Nothing when the rest is not a domain as described above.
std::optional<std::string> normalize_domain_name(std::string_view text);

// The domain of one contact text, or nothing. The text is trimmed of White_Space and of the
// contact trim set and must be a single whitespace-separated word. Then:
//   - a text that starts with a URL scheme (letters, digits, "+", "-", "." after a first
//     letter, then "://") is a web address: its authority runs to the first "/", "?" or "#",
//     any user part up to the last "@" in it is dropped, and the host is the rest up to a ":"
//     (docs/design.md, item 9: a web address never yields the domain of an "@" in its path or
//     query);
//   - any other text holding an "@" is an e-mail address, the domain of what follows its last
//     "@", unless it starts with "www." (ASCII case ignored) or holds a "/" before that "@":
//     such a text is a web address whose "@" stands in its path or query (docs/design.md, item
//     21), read as the next two steps say;
//   - a text holding "://" or starting with "www." (ASCII case ignored) is a web address: the
//     host is what follows the first "://" (or the whole text) up to the first "/", "?", "#"
//     or ":";
//   - otherwise, and when such a host is empty, a text of ASCII letters, digits, hyphens and
//     full stops holding a full stop is a bare domain.
// Never fails.
std::optional<std::string> contact_domain(std::string_view text);

// True when the text holds a character that is not an ASCII letter; false for the empty text.
bool has_non_letter_char(std::string_view text) noexcept;

}  // namespace vk::db
