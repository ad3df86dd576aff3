// Plain versions of the per-candidate steps of a catalog-wide resolve: the conflict tests, the
// evidence and the ranking score, each written the way its definition reads, normalising its
// inputs on every call and computing every term in full. The library prepares the work per call
// and per field and skips tests that cannot fire; tests/cpp/db/resolve compares the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/candidate_conflicts.hpp"
#include "db/resolve/catalog_evidence.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/ranking_score.hpp"
#include "tests/cpp/reference/distances.hpp"
#include "tests/cpp/reference/qualifier_numbers.hpp"

namespace vk::reference {

using db::SemanticType;

inline std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view t : unicode::whitespace_tokens(text)) out.emplace_back(t);
  return out;
}

inline bool has(const std::vector<std::string>& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

template <class List>
bool in_list(const List& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

inline std::vector<std::string> content_tokens(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& t : words(text)) {
    if (t != "a" && t != "an" && t != "the") out.push_back(std::move(t));
  }
  return out;
}

inline bool significant(std::string_view t) {
  if (t == "a" || t == "an" || t == "the") return false;
  if (utf8_length(t) < 3 && !in_list(db::kShortSignificantTokens, t)) return false;
  return !in_list(db::kConflictStopWords, t);
}

inline bool names_similar(std::string_view a, std::string_view b) {
  if (a == b || a.starts_with(b) || b.starts_with(a)) return true;
  const std::u32string x = decode_utf8(a);
  const std::u32string y = decode_utf8(b);
  const double longer = static_cast<double>(std::max(x.size(), y.size()));
  if (x.size() >= 4 && y.size() >= 4) {
    std::size_t p = 0;
    while (p < x.size() && p < y.size() && x[p] == y[p]) ++p;
    if (static_cast<double>(p) / longer >= 0.7) return true;
  }
  const auto digits = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (digits(a) || digits(b)) return false;
  if (x.size() < 4 || y.size() < 4) return false;
  return 1.0 - static_cast<double>(optimal_string_alignment(x, y)) / longer >= 0.8;
}

inline bool covered(std::string_view token, const std::vector<std::string>& value_tokens,
                    const std::vector<std::string>& alias_tokens) {
  if (utf8_length(token) < 3) return has(value_tokens, token);
  for (const std::string& t : value_tokens) {
    if (names_similar(token, t)) return true;
  }
  for (const std::string& t : alias_tokens) {
    if (names_similar(token, t)) return true;
  }
  return false;
}

inline bool ascii_letters(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(),
                                   [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// What a token after a word says of a part: a number, its leading digits without leading
// zeros; one or two ASCII letters, themselves; nothing else ("").
inline std::string part_said(const std::string& token) {
  if (!token.empty() && token[0] >= '0' && token[0] <= '9') {
    std::string digits;
    for (char c : token) {
      if (c < '0' || c > '9') break;
      digits += c;
    }
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    return digits;
  }
  return token.size() <= 2 && ascii_letters(token) ? token : std::string();
}

// A whole text's part word before other numbers: the context writes a word before a number (a
// designator of sentence_designators with a word, which names the word itself, its singular and a
// word in -es less its 's'), and the value writes such a word right before tokens that start with
// digits, none of whose numbers (their leading digits without leading zeros) the context writes
// under it: 'Tower 7A' for 'flt 7a and tower 12'.
inline bool part_number_conflict(std::string_view context_norm, std::string_view value_norm) {
  std::vector<std::pair<std::string, std::string>> under;  // a named word and a number
  for (const SentenceDesignator& d : sentence_designators(context_norm)) {
    if (d.word().empty()) continue;
    for (const std::string_view w : d.named_words())
      if (!w.empty()) under.emplace_back(w, d.number());
  }
  const std::vector<std::string> t = words(value_norm);
  const auto leads_number = [&](std::size_t k) {
    return k + 1 < t.size() && ascii_letters(t[k]) && t[k + 1][0] >= '0' && t[k + 1][0] <= '9';
  };
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (!leads_number(k)) continue;
    bool named = false;
    bool held = false;
    for (const auto& [w, number] : under) named = named || w == t[k];
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (t[j] != t[k] || !leads_number(j)) continue;
      const std::string number = part_said(t[j + 1]);
      for (const auto& [w, n] : under) held = held || (w == t[k] && n == number);
    }
    if (named && !held) return true;
  }
  return false;
}

inline bool candidate_conflicts_with_query(std::string_view matched, std::string_view context,
                                           std::string_view value, bool has_alias,
                                           SemanticType type, std::string_view field_name) {
  const std::string r = normalize_text(matched);
  const std::string f = normalize_text(context);
  const std::string c = normalize_text(value);
  bool short_code = false;
  if (const std::vector<std::string> t = words(r); has_alias && !t.empty() && t.size() <= 2) {
    std::string joined;
    for (const std::string& w : t) joined += w;
    short_code = joined.find_first_of("0123456789") != std::string::npos || utf8_length(joined) < 6;
  }
  if (qualifier_pair_conflict(r, c)) return true;
  if (!short_code) {
    if (meaningful_token_conflict(f, c)) return true;
    if (part_number_conflict(f, c)) return true;
    if (numeric_token_conflict(f, c)) return true;
  }
  if (type == SemanticType::kCode) {
    const std::vector<std::string> fr = digit_runs(f);
    const std::vector<std::string> cr = digit_runs(c);
    if (!fr.empty() && !cr.empty()) {
      for (const std::string& run : fr) {
        if (run.size() < 2 || run[0] != '0' || has(cr, run)) continue;
        for (const std::string& other : cr) {
          if (strip_leading_zeros(run) == strip_leading_zeros(other)) return true;
        }
      }
    }
  }
  if (qualifier_number_mismatch(f, c)) return true;
  if (unpaired_number_conflict(qualifier_facts(f), qualifier_facts(c))) return true;
  if (lead_conflict(qualifier_facts(f), qualifier_facts(c))) return true;
  if (type == SemanticType::kCategory) {
    for (const std::string& w : words(normalize_identifier(field_name))) {
      if (in_list(db::kCategoryClassWords, w)) return bare_qualifier_conflict(f, c);
    }
  }
  return false;
}

// The significant tokens of a text, each with the token right before it ("" for the first).
inline std::vector<std::pair<std::string, std::string>> significant_tokens_after(
    std::string_view text) {
  const std::vector<std::string> all = words(text);
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (significant(all[i])) out.emplace_back(all[i], i > 0 ? all[i - 1] : std::string());
  }
  return out;
}

// A token of a text is covered as `covered` says, or, standing right after a number, by a
// designator of the value with that number and the token as its letters ("unit 4 b" by "Unit
// 4B").
inline bool covered_at(const std::string& token, const std::string& before, std::string_view value,
                       const std::vector<std::string>& value_tokens,
                       const std::vector<std::string>& alias_tokens) {
  if (covered(token, value_tokens, alias_tokens)) return true;
  if (before.empty() ||
      !std::all_of(before.begin(), before.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return false;
  }
  std::string number = before;
  while (number.size() > 1 && number[0] == '0') number.erase(0, 1);
  for (const NumberDesignator& d : number_designators(value)) {
    if (d.number == number && d.suffix == token) return true;
  }
  return false;
}

// The words of a normal form that lead a number: each token of ASCII letters right before a token
// that starts with a digit.
inline std::vector<std::string> number_words(std::string_view norm) {
  const std::vector<std::string> t = words(norm);
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (ascii_letters(t[i]) && t[i + 1][0] >= '0' && t[i + 1][0] <= '9') out.push_back(t[i]);
  return out;
}

// A token of a whole text that leads a number in the matched text (`lead`, number_words) stands
// for a longer word of the value that it abbreviates (abbreviates, core/scoring/abbreviations.hpp):
// 'apt' of 'apt 4 b' for 'Apartment 4B'.
inline bool abbreviated_at(const std::string& token, const std::vector<std::string>& lead,
                           const std::vector<std::string>& value_tokens) {
  if (token.size() < 2 || !has(lead, token)) return false;
  return std::any_of(value_tokens.begin(), value_tokens.end(),
                     [&](const std::string& v) { return abbreviates(token, v); });
}

inline bool has_uncovered_query_token(std::string_view matched, std::string_view context,
                                      std::string_view value, SemanticType type,
                                      std::string_view field_name,
                                      std::optional<std::string_view> alias) {
  const std::string s = normalize_text(matched);
  const std::string f = normalize_text(context);
  const std::string v = normalize_text(value);
  if (s.empty() || v.empty()) return false;
  const std::vector<std::pair<std::string, std::string>> context_tokens =
      significant_tokens_after(f);
  if (context_tokens.size() < 2) return false;
  const std::vector<std::string> value_tokens = content_tokens(v);
  const std::vector<std::string> alias_tokens =
      alias ? content_tokens(normalize_text(*alias)) : std::vector<std::string>{};
  if (value_tokens.empty() && alias_tokens.empty()) return false;
  const std::vector<std::string> lead = number_words(s);
  const auto covers = [&](const std::string& t, const std::string& before) {
    return covered_at(t, before, v, value_tokens, alias_tokens) ||
           abbreviated_at(t, lead, value_tokens);
  };
  bool explains = false;
  for (const auto& [t, before] : significant_tokens_after(s))
    explains = explains || covers(t, before);
  if (!explains) return false;
  const std::vector<std::string> name_tokens = words(normalize_identifier(field_name));
  const std::span<const std::string_view> kind_words = db::uncovered_kind_words(type);
  for (const auto& [t, before] : context_tokens) {
    if (has(name_tokens, t) || in_list(kind_words, t)) continue;
    if (!covers(t, before)) return true;
  }
  return false;
}

// One candidate of a whole text's call, for the uncovered-word test over them all.
struct CallCandidate {
  std::string value;
  std::optional<std::string> alias;
  SemanticType type = SemanticType::kUnknown;
  std::string field;
};

// The words of a whole text that each candidate covers, and those it must cover, as sets of
// names: "t:" and a significant token of the text, "p:" and a part letter's word and letter. A
// part letter is a one-letter token after a word of two ASCII letters or more that is no function
// word. A candidate holds it where it writes its word right before a token that starts with a
// digit or is one or two ASCII letters, and covers it by writing its word right before a token
// that says what a token after the word in the text says (the letter itself, or another one or two
// letters, or a number: the same leading digits without leading zeros). A candidate must cover
// every significant token, the part letters it holds and those some candidate covers; so a part
// letter that no candidate covers is covered by not holding its word. A candidate without value
// or alias tokens holds and covers nothing. A significant token it need not cover (a word of its
// field's name, a kind word of its type) counts as covered.
struct CallCovers {
  std::vector<std::vector<std::string>> covered;   // per candidate, what it covers
  std::vector<std::vector<std::string>> required;  // per candidate, what it must cover
  std::vector<bool> explains;                      // covers a significant token of the text
  std::vector<bool> writes_a_part;                 // covers a part letter
  // Per candidate, its value's normal form, and that or else its alias's where the text writes
  // it out as words of its own (run_of_words); empty otherwise.
  std::vector<std::string> value;
  std::vector<std::string> written_out;
};

// Whether the normal form `part` is one or more whole words of the normal form `whole` in a row.
inline bool run_of_words(const std::string& part, const std::string& whole) {
  if (part.empty()) return false;
  const std::string padded = " " + whole + " ";
  return padded.find(" " + part + " ") != std::string::npos;
}

inline CallCovers call_covers(std::string_view text, const std::vector<CallCandidate>& candidates) {
  const std::string f = normalize_text(text);
  // The part letters, read from the tokens as written: a token of one ASCII letter and
  // punctuation at most, four bytes at most, after a token of two ASCII letters or more alone.
  const std::vector<std::string> written = words(text);
  std::vector<std::pair<std::string, std::string>> letters;
  for (std::size_t i = 1; i < written.size(); ++i) {
    const std::string& t = written[i];
    const std::size_t alnum =
        static_cast<std::size_t>(std::count_if(t.begin(), t.end(), [](char c) {
          return ascii_letters(std::string(1, c)) || (c >= '0' && c <= '9') ||
                 static_cast<unsigned char>(c) >= 0x80;
        }));
    const std::string word = normalize_text(written[i - 1]);
    if (t.size() <= 4 && ascii_letters(t.substr(0, 1)) && alnum == 1 &&
        written[i - 1].size() >= 2 && ascii_letters(written[i - 1]) && !is_function_word(word))
      letters.emplace_back(word, normalize_text(t));
  }
  // What the text says after a word, at any of its places.
  const std::vector<std::string> tokens = words(f);
  const auto said_after = [&](const std::string& word) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (tokens[i] == word && !part_said(tokens[i + 1]).empty())
        out.push_back(part_said(tokens[i + 1]));
    }
    return out;
  };
  const auto parts_of = [](const std::string& v) {
    const std::vector<std::string> t = words(v);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
      if (ascii_letters(t[k]) && !part_said(t[k + 1]).empty())
        out.emplace_back(t[k], part_said(t[k + 1]));
    }
    return out;
  };
  const auto has_tokens = [](const CallCandidate& c) {
    const std::string v = normalize_text(c.value);
    return !v.empty() && (!content_tokens(v).empty() ||
                          (c.alias && !content_tokens(normalize_text(*c.alias)).empty()));
  };
  // The part letters whose word a candidate holds, and whether it covers each.
  const auto holds = [&](const CallCandidate& c, const std::pair<std::string, std::string>& l) {
    if (!has_tokens(c)) return false;
    for (const auto& [w, said] : parts_of(normalize_text(c.value)))
      if (w == l.first) return true;
    return false;
  };
  const auto writes = [&](const CallCandidate& c, const std::pair<std::string, std::string>& l) {
    if (!has_tokens(c)) return false;
    for (const auto& [w, said] : parts_of(normalize_text(c.value)))
      if (w == l.first && has(said_after(l.first), said)) return true;
    return false;
  };
  const auto written_by_some = [&](const std::pair<std::string, std::string>& l) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const CallCandidate& c) { return writes(c, l); });
  };
  CallCovers out;
  const std::vector<std::pair<std::string, std::string>> significant = significant_tokens_after(f);
  const std::vector<std::string> lead = number_words(f);
  for (const CallCandidate& c : candidates) {
    std::vector<std::string>& covered = out.covered.emplace_back();
    std::vector<std::string>& required = out.required.emplace_back();
    bool explains = false;
    const std::string v = normalize_text(c.value);
    const std::vector<std::string> value_tokens = content_tokens(v);
    const std::vector<std::string> alias_tokens =
        c.alias ? content_tokens(normalize_text(*c.alias)) : std::vector<std::string>{};
    const std::vector<std::string> name_tokens = words(normalize_identifier(c.field));
    const std::span<const std::string_view> kind_words = db::uncovered_kind_words(c.type);
    const bool any_tokens = has_tokens(c);
    out.value.push_back(f.empty() ? std::string() : v);
    std::string& written_out = out.written_out.emplace_back();
    if (!f.empty() && !v.empty()) {
      if (run_of_words(v, f)) {
        written_out = v;
      } else if (c.alias && run_of_words(normalize_text(*c.alias), f)) {
        written_out = normalize_text(*c.alias);
      }
    }
    for (const auto& [t, before] : significant) {
      // A word that only abbreviates one of the value's words explains nothing, though the value
      // covers it.
      const bool here = any_tokens && covered_at(t, before, v, value_tokens, alias_tokens);
      explains = explains || here;
      const std::string name = "t:" + t;
      const bool exempt = has(name_tokens, t) || in_list(kind_words, t);
      if (!exempt && !has(required, name)) required.push_back(name);
      // Covered where it is covered at every place it stands.
      bool everywhere = true;
      for (const auto& [u, u_before] : significant) {
        if (u == t && !(any_tokens && (covered_at(u, u_before, v, value_tokens, alias_tokens) ||
                                       abbreviated_at(u, lead, value_tokens)))) {
          everywhere = false;
        }
      }
      if ((exempt || everywhere) && !has(covered, name)) covered.push_back(name);
    }
    bool writes_a_part = false;
    for (const auto& l : letters) {
      const std::string name = "p:" + l.first + " " + l.second;
      if ((holds(c, l) || written_by_some(l)) && !has(required, name)) required.push_back(name);
      if (writes(c, l) && !has(covered, name)) {
        covered.push_back(name);
        writes_a_part = true;
      }
    }
    out.explains.push_back(explains);
    out.writes_a_part.push_back(writes_a_part);
  }
  return out;
}

// The uncovered-word test of a whole text over its call's candidates (candidate_conflicts.hpp):
// each covers none of the words it must cover or could (explains no significant token and writes
// no part letter), all it must, or some. Nothing is dropped where none covers some. In a text that
// writes no designator (number_designators) those that cover some are dropped, and beside one
// that covers all those that cover none, but for one that the text writes out (written_out) by
// words that no value that covers all holds as words of its own ('US' stays beside 'New York' for
// 'New York, US'). In a text that does, those that cover some are dropped when no candidate covers
// none, and with those that cover none when one covers all.
inline std::vector<bool> uncovered_drops(std::string_view text,
                                         const std::vector<CallCandidate>& candidates) {
  const CallCovers covers = call_covers(text, candidates);
  enum Kind { kNone, kSome, kAll };
  std::vector<Kind> kinds;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::vector<std::string>& c = covers.covered[i];
    const bool all = std::all_of(covers.required[i].begin(), covers.required[i].end(),
                                 [&](const std::string& w) { return has(c, w); });
    kinds.push_back(!covers.explains[i] && !covers.writes_a_part[i] ? kNone : all ? kAll : kSome);
  }
  const auto any = [&](Kind k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
  std::vector<bool> out(candidates.size(), false);
  const bool designator = !number_designators(normalize_text(text)).empty();
  if (!any(kSome)) return out;
  const auto written_apart = [&](std::size_t i) {
    if (covers.written_out[i].empty()) return false;
    for (std::size_t j = 0; j < kinds.size(); ++j)
      if (kinds[j] == kAll && run_of_words(covers.written_out[i], covers.value[j])) return false;
    return true;
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (!designator) {
      out[i] = kinds[i] == kSome || (kinds[i] == kNone && any(kAll) && !written_apart(i));
    } else if (kinds[i] == kSome) {
      out[i] = !any(kNone) || any(kAll);
    } else if (kinds[i] == kNone) {
      out[i] = any(kSome) && any(kAll);
    }
  }
  return out;
}

// A whole query without the lone letters that repeat the designator before them
// (repeated_letters.hpp), or nothing: the tokens as written, each read through its normal form,
// kept one by one; a token reading one letter is left out when, among the tokens kept before it,
// past those reading nothing and at most one reading 'and' or 'or', the last word is a designator
// of that letter (a word of letters and digits ending in it, or it after a word of digits among
// the words kept), the next word after it does not start with a digit, and, the letter being a
// function word, that word is not of ASCII letters; the tokens passed over go with it.
inline std::optional<std::string> without_repeated_letters(std::string_view query) {
  const std::vector<std::string_view> written = unicode::whitespace_tokens(query);
  std::vector<std::vector<std::string>> read;
  for (std::string_view t : written) read.push_back(words(normalize_text(t)));
  std::vector<std::size_t> kept;
  bool any = false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::vector<std::string>& w = read[i];
    bool repeat = false;
    std::size_t back = kept.size();
    if (w.size() == 1 && w[0].size() == 1 && ascii_letters(w[0])) {
      while (back > 0 && read[kept[back - 1]].empty()) --back;
      if (back > 0 && read[kept[back - 1]].size() == 1 &&
          (read[kept[back - 1]][0] == "and" || read[kept[back - 1]][0] == "or")) {
        --back;
        while (back > 0 && read[kept[back - 1]].empty()) --back;
      }
      if (back > 0) {
        std::vector<std::string> before;  // the words kept up to the designator's token
        for (std::size_t k = 0; k < back; ++k)
          before.insert(before.end(), read[kept[k]].begin(), read[kept[k]].end());
        const std::string& last = before.back();
        const std::optional<NumberDesignator> d = next_fused_designator(last);
        const bool digits_before = before.size() >= 2 && is_ascii_digits(before[before.size() - 2]);
        const bool designator = d ? d->suffix == w[0] : last == w[0] && digits_before;
        std::string next;
        for (std::size_t k = i + 1; k < written.size() && next.empty(); ++k)
          if (!read[k].empty()) next = read[k].front();
        const bool leads_number = !next.empty() && next[0] >= '0' && next[0] <= '9';
        const bool a_word = is_function_word(w[0]) && ascii_letters(next);
        repeat = designator && !leads_number && !a_word;
      }
    }
    if (!repeat) {
      kept.push_back(i);
      continue;
    }
    kept.resize(back);
    any = true;
  }
  if (!any) return std::nullopt;
  // Each token left out goes with the white space before it.
  std::vector<bool> gone(query.size(), false);
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (std::find(kept.begin(), kept.end(), i) != kept.end()) continue;
    const std::size_t end =
        static_cast<std::size_t>(written[i].data() - query.data()) + written[i].size();
    std::size_t begin = static_cast<std::size_t>(written[i].data() - query.data());
    while (begin > 0 &&
           (i == 0 || begin > static_cast<std::size_t>(written[i - 1].data() - query.data()) +
                                  written[i - 1].size()))
      --begin;
    for (std::size_t b = begin; b < end; ++b) gone[b] = true;
  }
  std::string out;
  for (std::size_t b = 0; b < query.size(); ++b)
    if (!gone[b]) out += query[b];
  return out;
}

inline double fuzzy_token_similarity(std::string_view x, std::string_view y) {
  std::vector<std::string> a = content_tokens(normalize_text(x));
  std::vector<std::string> b = content_tokens(normalize_text(y));
  if (a.size() < 2 || b.size() < 2) return 0.0;
  int exact = 0;
  int close = 0;
  double sum = 0.0;
  for (const std::string& p : a) {
    double best = 0.0;
    for (const std::string& q : b) {
      const double sim =
          p == q ? 1.0
                 : 1.0 - static_cast<double>(vk::damerau_levenshtein(p, q)) /
                             static_cast<double>(std::max(utf8_length(p), utf8_length(q)));
      best = std::max(best, sim);
    }
    if (best >= 0.999) {
      ++exact;
    } else if (best >= 0.78) {
      ++close;
    }
    sum += best;
  }
  const double n = static_cast<double>(a.size());
  return exact > 0 && close > 0 && sum / n >= 0.75 ? 0.4 * sum / n : 0.0;
}

inline std::vector<std::string> small_tokens(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& t : words(text)) {
    if (!in_list(db::kSmallStopTokens, t)) out.push_back(std::move(t));
  }
  return out;
}

inline double score_catalog_candidate(const ResolverCandidate& candidate, SemanticType t,
                                      std::string_view table, std::string_view field,
                                      const db::RankingBoosts& b, std::string_view s,
                                      std::string_view c) {
  const std::string& v = candidate.name;
  const std::string ns = normalize_text(s);
  const std::string nc = normalize_text(c);
  const std::string nv = normalize_text(v);
  const bool numeric_s = db::is_numeric_like(s);
  double score = candidate.raw_score;
  if (!candidate.matched_alias) {
    if (nv == s) score = score + 0.25;
    if (t == SemanticType::kEntityName && !ns.empty() && db::has_acronym_token(c, ns) &&
        db::has_acronym_token(v, ns)) {
      score = score + 1.5;
    }
  } else {
    double k = 0.0;
    if (t == SemanticType::kEntityName || t == SemanticType::kLocation) {
      k = numeric_s ? 1.15 : 0.7;
      const bool lower =
          std::any_of(c.begin(), c.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
      const bool upper =
          std::any_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
      if (nc == s && numeric_s && lower && !upper) k = k - 1.15;
      if (db::has_code_word(c)) k = k - 0.7;
    }
    double w = 0.0;
    const std::string na = normalize_text(*candidate.matched_alias);
    if (!ns.empty() && !na.empty() && ns != na) {
      const std::vector<std::string> t1 = small_tokens(ns);
      const std::vector<std::string> t2 = small_tokens(na);
      if (!t1.empty() && !t2.empty()) {
        std::size_t m = 0;
        for (const std::string& x : t2) m += has(t1, x);
        std::string initials;
        std::string joined;
        for (const std::string& x : t2) {
          std::size_t i = 0;
          append_utf8(initials, decode_utf8_at(x, i));
        }
        for (const std::string& x : t1) joined += x;
        if (m == t2.size()) {
          w = 0.0;
        } else if (m == 0 && t2.size() != 1) {
          w = t1.size() <= t2.size() && initials == joined ? -14.0 : 0.0;
        } else {
          w = m > 0 && t1.size() < t2.size() ? -0.45 : 0.0;
        }
      }
    }
    score = score - 0.1 + k + w;
  }
  const std::size_t n = words(s).size();
  double o = 0.0;
  const std::vector<std::string> st = content_tokens(ns);
  const std::vector<std::string> vt = content_tokens(nv);
  if (!st.empty() && !vt.empty()) {
    std::size_t found = 0;
    for (const std::string& x : vt) found += has(st, x);
    const std::u32string a = decode_utf8(st[0]);
    const std::u32string z = decode_utf8(vt[0]);
    std::size_t p = 0;
    while (p < a.size() && p < z.size() && a[p] == z[p]) ++p;
    const double longer = static_cast<double>(std::max(a.size(), z.size()));
    o = 0.25 * static_cast<double>(found) / static_cast<double>(vt.size()) +
        0.12 * static_cast<double>(p) / longer;
  }
  const double f = std::max(fuzzy_token_similarity(s, v), fuzzy_token_similarity(c, v));
  const std::string it = normalize_identifier(table);
  const std::string iff = normalize_identifier(field);
  const std::vector<std::string> field_words = words(iff);
  double g = 0.0;
  if (t == SemanticType::kEntityName) {
    bool shared = false;
    for (std::string_view x : db::collect_content_tokens(it))
      shared = shared || has(field_words, x);
    g = shared ? 0.18 : (iff == "title" || iff == "label" || iff == "name") ? 0.08 : 0.0;
  }
  double h = 0.0;
  if (t == SemanticType::kEntityName || t == SemanticType::kLocation ||
      t == SemanticType::kCategory) {
    std::string squeezed;
    for (char ch : iff) {
      if (ch != ' ') squeezed += ch;
    }
    const bool alias_field = in_list(db::kAliasFieldWords, squeezed) || db::has_alias_marker(iff);
    if (alias_field && !db::contains_phrase(nc, iff) && !db::has_alias_marker(nc)) h = -0.55;
  }
  double u = 0.0;
  if (t == SemanticType::kCategory) {
    const std::size_t fc = words(nc).size();
    const std::size_t ps = words(ns).size();
    bool class_word = false;
    for (const std::string& x : field_words)
      class_word = class_word || in_list(db::kCategoryClassWords, x);
    if (fc >= 2 && ps >= 1 && ps < 3 && ps < fc && class_word && !db::contains_phrase(nc, iff) &&
        !db::contains_phrase(nc, it)) {
      u = -(8.0 * static_cast<double>(fc - ps) / static_cast<double>(fc) + 8.0);
    }
  }
  return ((((((((f + ((score + 0.03 * static_cast<double>(std::min<std::size_t>(n, 6))) + o)) + g) +
               h) +
              u) +
             b.context_preference_boost) +
            b.context_value_boost) +
           b.query_context_boost) +
          b.alias_evidence_boost);
}

// context_value_boost as defined: one pass over the entries, the value included.
inline db::ContextValueEvidence context_value_boost(const std::vector<db::ContextValue>& values,
                                                    db::JoinPathTexts join_path_texts,
                                                    std::string_view table, std::string_view field,
                                                    SemanticType type, std::string_view value) {
  db::ContextValueEvidence ev;
  if (values.empty()) return ev;
  const std::string t = normalize_identifier(table);
  const std::string f = normalize_identifier(field);
  const std::string v = normalize_text(value);
  ev.context_value_count = values.size();
  double boost = 0.0;
  for (const db::ContextValue& e : values) {
    if (e.table) {
      if (*e.table == t) {
        ++ev.context_value_table_matches;
      } else if (const std::vector<std::string> path = join_path_texts(*e.table, table);
                 !path.empty()) {
        ++ev.context_value_table_join_matches;
        boost += path.size() == 1 ? 0.65 : path.size() == 2 ? 0.4 : 0.25;
        for (const std::string& x : path) {
          if (!has(ev.context_value_table_join_paths, x))
            ev.context_value_table_join_paths.push_back(x);
        }
      }
    }
    if (e.field && *e.field == f) ++ev.context_value_field_matches;
    if (e.semantic_type && *e.semantic_type == type) ++ev.context_value_semantic_type_matches;
    if (e.value && *e.value == v) ++ev.context_value_exact_value_matches;
  }
  const auto term = [](std::uint64_t n, double first, double each) {
    return first + each * static_cast<double>(std::min<std::uint64_t>(n - 1, 3));
  };
  if (ev.context_value_table_matches > 0) boost += term(ev.context_value_table_matches, 1.25, 0.25);
  if (ev.context_value_field_matches > 0) boost += term(ev.context_value_field_matches, 0.75, 0.15);
  if (ev.context_value_semantic_type_matches > 0) {
    boost += term(ev.context_value_semantic_type_matches, 0.25, 0.05);
  }
  if (ev.context_value_exact_value_matches > 0) boost += 0.15;
  ev.context_value_boost = boost;
  return ev;
}

}  // namespace vk::reference
