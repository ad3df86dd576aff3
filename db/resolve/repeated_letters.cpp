#include "db/resolve/repeated_letters.hpp"

#include <cstddef>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::db {
namespace {

struct ReadToken {
  std::string_view written;  // as written, a view into the query
  std::string norm;
  std::vector<std::string_view> words;  // of norm
};

bool is_connector(std::string_view word) noexcept {
  return word == "and" || word == "or";
}

}  // namespace

std::optional<std::string> without_repeated_letters(std::string_view query) {
  std::vector<ReadToken> tokens;
  for (const std::string_view written : unicode::whitespace_tokens(query)) {
    ReadToken& t = tokens.emplace_back();
    t.written = written;
    t.norm = normalize_text(written);
  }
  // Viewed only once no token moves (a short normal form lives inside its string).
  for (ReadToken& t : tokens) t.words = normal_form_tokens(t.norm);
  std::vector<char> left_out(tokens.size(), 0);
  bool any = false;
  // The letters of the designator that the last word read ends, if it ends one; the word before
  // the last (for a split designator); the tokens read since that designator that may be left out
  // with a repeat of it, and whether one of them is a connector.
  std::string letters;
  std::string_view before_last;
  std::vector<std::size_t> between;
  bool connector = false;
  const auto next_word = [&](std::size_t i) -> std::string_view {
    for (std::size_t k = i + 1; k < tokens.size(); ++k)
      if (!tokens[k].words.empty()) return tokens[k].words.front();
    return {};
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const ReadToken& t = tokens[i];
    if (!letters.empty()) {
      if (t.words.empty()) {
        between.push_back(i);
        continue;
      }
      if (t.words.size() == 1 && is_connector(t.words[0]) && !connector) {
        between.push_back(i);
        connector = true;
        continue;
      }
      if (t.words.size() == 1 && t.words[0] == letters) {
        const std::string_view next = next_word(i);
        const bool leads_number = !next.empty() && is_ascii_digit(next[0]);
        const bool a_word = is_function_word(letters) && is_ascii_letters(next);
        if (!leads_number && !a_word) {
          for (const std::size_t k : between) left_out[k] = 1;
          left_out[i] = 1;
          any = true;
          between.clear();
          connector = false;
          continue;
        }
      }
    }
    between.clear();
    connector = false;
    letters.clear();
    for (const std::string_view word : t.words) {
      letters.clear();
      if (const std::optional<NumberDesignator> d = next_fused_designator(word)) {
        if (d->suffix.size() == 1) letters = d->suffix;
      } else if (word.size() == 1 && is_ascii_letter(word[0]) && is_ascii_digits(before_last)) {
        letters = std::string(word);
      }
      before_last = word;
    }
  }
  if (!any) return std::nullopt;
  std::string out;
  out.reserve(query.size());
  std::size_t at = 0;  // bytes of the query written out so far
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!left_out[i]) continue;
    // The token and the white space before it, back to the end of the token before it.
    const std::size_t begin =
        i == 0 ? 0
               : static_cast<std::size_t>(tokens[i - 1].written.data() - query.data()) +
                     tokens[i - 1].written.size();
    const std::size_t end = static_cast<std::size_t>(tokens[i].written.data() - query.data()) +
                            tokens[i].written.size();
    out.append(query.substr(at, begin - at));
    at = end;
  }
  out.append(query.substr(at));
  return out;
}

}  // namespace vk::db
