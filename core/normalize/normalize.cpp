#include "core/normalize/normalize.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/stripped_marks.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

struct SpecialLetter {
  char32_t letter;
  std::string_view replacement;  // ASCII only, so it never decomposes further
};

// Letters that decomposition leaves alone but that read as plain Latin letters. Applied once,
// to the input, before decomposition: U+1D2D decomposes to U+00C6 and that Æ stays.
constexpr auto kSpecialLetters = std::to_array<SpecialLetter>({
    {0x00C6, "AE"},
    {0x00D0, "D"},
    {0x00D8, "O"},
    {0x00DE, "Th"},
    {0x00DF, "ss"},
    {0x00E6, "ae"},
    {0x00F0, "d"},
    {0x00F8, "o"},
    {0x00FE, "th"},
    {0x0110, "D"},
    {0x0111, "d"},
    {0x0141, "L"},
    {0x0142, "l"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x1E9E, "SS"},
});
static_assert(kSpecialLetters.size() == 16);

const SpecialLetter* find_special_letter(char32_t c) noexcept {
  if (c < 0xC6 || (c > 0x153 && c != 0x1E9E)) return nullptr;
  for (const SpecialLetter& s : kSpecialLetters) {
    if (s.letter == c) return &s;
  }
  return nullptr;
}

// ASCII classes: White_Space and alphanumeric.
constexpr std::uint8_t kAsciiSpace = 1;
constexpr std::uint8_t kAsciiAlnum = 2;
constexpr std::array<std::uint8_t, 128> kAsciiClass = [] {
  std::array<std::uint8_t, 128> t{};
  for (int c = 0x09; c <= 0x0D; ++c) t[c] = kAsciiSpace;
  t[' '] = kAsciiSpace;
  for (int c = '0'; c <= '9'; ++c) t[c] = kAsciiAlnum;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kAsciiAlnum;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kAsciiAlnum;
  return t;
}();

// What the lowercase and punctuation steps make of an ASCII character, for each combination
// of the two flags (index: lowercase + 2 * punctuation_to_space).
constexpr std::array<std::array<char, 128>, 4> kAsciiMap = [] {
  std::array<std::array<char, 128>, 4> maps{};
  for (int flags = 0; flags < 4; ++flags) {
    for (int c = 0; c < 128; ++c) {
      int m = c;
      if ((flags & 1) != 0 && is_ascii_upper(static_cast<char32_t>(c))) m = c + 0x20;
      if ((flags & 2) != 0 && kAsciiClass[m] == 0) m = ' ';
      maps[flags][c] = static_cast<char>(m);
    }
  }
  return maps;
}();

// Appends the UTF-8 form of the scalar value `c` at `p`; returns the end.
inline char* encode_utf8_at(char* p, char32_t c) noexcept {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

// Steps 3 and 4, one character at a time, writing to `out`. The string is kept at its full
// size while writing, each write first making room for what it may add (a character and the
// space before it); finish() cuts it to what was written.
class TailWriter {
 public:
  TailWriter(const NormalizeOptions& options, std::string& out)
      : ascii_map_(kAsciiMap[2 * options.punctuation_to_space].data()),
        ascii_input_map_(kAsciiMap[options.lowercase + 2 * options.punctuation_to_space].data()),
        punctuation_to_space_(options.punctuation_to_space),
        collapse_(options.collapse_whitespace),
        out_(out) {
    out_.resize(out_.capacity());
    p_ = out_.data();
  }

  void finish() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

  // A character the first two steps produced; `c` is a scalar value or U+FFFD.
  void put(char32_t c) {
    if (c < 0x80) {
      put_mapped(ascii_map_[c]);
      return;
    }
    const std::uint8_t flags = unicode::detail::char_flags(c);
    bool space = (flags & unicode::detail::kWhiteSpace) != 0;
    if (punctuation_to_space_ && !space &&
        (flags & (unicode::detail::kAlphabetic | unicode::detail::kNumeric)) == 0) {
      put_classified(' ', true);
      return;
    }
    if (collapse_) {
      if (space) {
        pending_space_ = true;
        return;
      }
    }
    put_word(c);
  }

  // An ASCII character of the input: the first two steps only lowercase it.
  void put_input_ascii(unsigned char c) { put_mapped(ascii_input_map_[c]); }

  // A character that is not White_Space and that steps 3 and 4 keep, given as its UTF-8 form
  // or as a scalar value.
  void put_word_bytes(const char* bytes, std::size_t length) {
    make_room(length + 1);
    flush_space();
    std::memcpy(p_, bytes, length);
    p_ += length;
  }
  void put_word(char32_t c) {
    make_room(5);
    flush_space();
    p_ = encode_utf8_at(p_, c);
  }

 private:
  void put_mapped(char m) {
    put_classified(m, kAsciiClass[static_cast<unsigned char>(m)] == kAsciiSpace);
  }

  void put_classified(char c, bool space) {
    if (collapse_ && space) {
      pending_space_ = true;
      return;
    }
    make_room(2);
    flush_space();
    *p_++ = c;
  }

  // Call with room for the space.
  void flush_space() {
    if (pending_space_ && p_ != out_.data()) *p_++ = ' ';
    pending_space_ = false;
  }

  void make_room(std::size_t n) {
    if (static_cast<std::size_t>(out_.data() + out_.size() - p_) < n) grow(n);
  }

  void grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
    out_.resize(std::max(2 * out_.size(), used + n));
    p_ = out_.data() + used;
  }

  const char* ascii_map_;
  const char* ascii_input_map_;
  bool punctuation_to_space_;
  bool collapse_;
  bool pending_space_ = false;
  std::string& out_;
  char* p_;
};

// All four steps over ASCII text in one pass: ASCII never decomposes, composes or meets a mark
// or a special letter, and lowercases to ASCII, so steps 1 and 2 are a table lookup. The result
// is never longer than the input.
// Passes emit(byte) the bytes of ASCII `text` mapped through `map`, white space collapsed to
// one space between words and none at either end; stops, returning false, once emit does.
template <class Emit>
bool emit_collapsed_ascii(std::string_view text, const char* map, Emit&& emit) {
  bool pending_space = false;
  bool started = false;
  for (const char ch : text) {
    const char m = map[static_cast<unsigned char>(ch)];
    if (kAsciiClass[static_cast<unsigned char>(m)] == kAsciiSpace) {
      pending_space = true;
      continue;
    }
    if (pending_space && started && !emit(' ')) return false;
    pending_space = false;
    started = true;
    if (!emit(m)) return false;
  }
  return true;
}

void normalize_ascii(std::string_view text, const NormalizeOptions& options, std::string& out) {
  const char* const map = kAsciiMap[options.lowercase + 2 * options.punctuation_to_space].data();
  out.resize(text.size());
  char* const begin = out.data();
  char* p = begin;
  if (options.collapse_whitespace) {
    emit_collapsed_ascii(text, map, [&p](char c) {
      *p++ = c;
      return true;
    });
  } else {
    for (const char ch : text) *p++ = map[static_cast<unsigned char>(ch)];
  }
  out.resize(static_cast<std::size_t>(p - begin));
}

// Whether `text` is all ASCII: eight bytes at a time, without a branch per word.
bool all_ascii(std::string_view text) noexcept {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
  }
  std::uint64_t any = 0;
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&word, p + i, 8);
    any |= word;
  }
  std::memcpy(&word, p + n - 8, 8);  // the last eight bytes, overlapping the loop's
  any |= word;
  return (any & 0x8080808080808080u) == 0;
}

// Scratch buffers reused by the pieces of one call. (Not kept per thread: a thread's first use
// of thread-local data would need memory it cannot refuse; core/base/worker_group.hpp.)
struct Scratch {
  std::u32string a, b;
};

// Step 1 for one character, before canonical ordering and composition: the special letter
// folded, or the compatibility decomposition (NFKD) without the marks of stripped_marks.hpp.
// Dropping the marks before ordering gives what dropping them after would: a stable sort keeps
// the order of the characters it is left with either way.
void append_folded_decomposition(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(c);
    return;
  }
  if (const SpecialLetter* s = find_special_letter(c)) {
    out.append(s->replacement.begin(), s->replacement.end());
    return;
  }
  const std::size_t from = out.size();
  unicode::append_decomposition(c, unicode::Decomposition::kCompatibility, out);
  std::size_t kept = from;
  for (std::size_t k = from; k < out.size(); ++k) {
    if (out[k] < 0x300 || !detail::is_stripped_mark(out[k])) out[kept++] = out[k];
  }
  out.resize(kept);
}

// The well-formed UTF-8 sequence of two to four bytes at p (with `available` bytes left):
// its length, with the scalar value in `c`; 0 for anything else, which the general path reads.
inline unsigned decode_multibyte(const unsigned char* p, std::size_t available,
                                 char32_t& c) noexcept {
  const unsigned b0 = p[0];
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) {
    if (available < 2 || (p[1] & 0xC0) != 0x80) return 0;
    c = ((b0 & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (b0 < 0xF0) {
    if (available < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
    c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
  }
  if (b0 < 0xF5) {
    if (available < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
      return 0;
    }
    c = ((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

// Characters of the Basic Multilingual Plane that step 1 turns into one character that is
// ASCII or stable (tables.hpp): precomposed letters (é -> e, ή -> η, й -> и, が -> か),
// compatibility forms (Ａ -> A, ① -> 1, U+00A0 and U+3000 -> U+0020). Such a character acts
// exactly as its folded form would: that form is a starter that nothing before it combines
// with. Found once, on first use, from the generated tables: about 2,600 characters in 60
// blocks of 128 entries (30 KiB).
class FoldedForms {
 public:
  // The folded form of `c` in the low 16 bits and its simple lowercase mapping in the high 16
  // (for an ASCII form, the form again); 0 when `c` is not such a character.
  std::uint32_t get(char32_t c) const noexcept {
    if (c >= 0x10000) return 0;
    return blocks_[index_[c >> kShift]][c & (kBlock - 1)];
  }

  static const FoldedForms& instance() {
    static const FoldedForms forms;
    return forms;
  }

 private:
  static constexpr int kShift = 7;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;
  using Block = std::array<std::uint32_t, kBlock>;

  FoldedForms() {
    blocks_.emplace_back();  // block 0 serves every block without folded characters
    std::u32string folded;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
      if ((unicode::detail::char_flags(c) & unicode::detail::kDecomposes) == 0) continue;
      folded.clear();
      append_folded_decomposition(c, folded);
      if (folded.size() != 1 || folded[0] == c || folded[0] >= 0x10000) continue;
      const char32_t form = folded[0];
      char32_t lower = form;
      if (form >= 0x80) {
        const auto& record = unicode::detail::char_record(form);
        if ((record.normalize_flags & unicode::detail::kStable) == 0) continue;
        lower = static_cast<char32_t>(static_cast<std::int32_t>(form) + record.lower_delta);
        if (lower >= 0x10000) continue;
      }
      std::uint16_t& index = index_[c >> kShift];
      if (index == 0) {
        index = static_cast<std::uint16_t>(blocks_.size());
        blocks_.emplace_back();
      }
      blocks_[index][c & (kBlock - 1)] = form | lower << 16;
    }
  }

  std::array<std::uint16_t, (0x10000 >> kShift)> index_{};
  std::vector<Block> blocks_;
};

// The general path. The input is read as a sequence of "fast" characters and pieces around
// the others. Fast are ASCII, the stable characters of tables.hpp (except the special letters,
// which step 1 replaces) and, when accents are stripped, the characters of FoldedForms.
//
// A fast character followed by a fast character is written at once: step 1 leaves it, or
// turns it into, a starter that nothing combines with and that is never removed or
// reordered, so steps 1 and 2 make the same of it whatever surrounds it. Any other character
// opens a piece that starts at the fast character before it (which may combine with it, as e
// with U+0301) and ends after the first fast character that is not case-ignorable and that a
// fast character follows. A piece goes through the steps one after the other over scratch
// buffers; since both of its ends are such starters, steps 1 and 2 give the same result on
// the piece alone as within the text, except for the Final_Sigma context before the piece,
// which is taken from the text (forward, the last character of the piece decides, or the end
// of the text).
class Normalizer {
 public:
  Normalizer(std::string_view text, const NormalizeOptions& options, std::string& out,
             Scratch& scratch)
      : text_(text),
        data_(reinterpret_cast<const unsigned char*>(text.data())),
        size_(text.size()),
        options_(options),
        folded_(options.strip_accents ? &FoldedForms::instance() : nullptr),
        writer_(options, out),
        scratch_(scratch) {}

  void run() {
    std::size_t i = 0;
    while (i < size_) {
      if (data_[i] < 0x80) {
        write_pending();
        // Each ASCII character followed by an ASCII one is written now; the last one waits.
        while (i + 1 < size_ && data_[i + 1] < 0x80) writer_.put_input_ascii(data_[i++]);
        pending_ = {i, 1, data_[i], data_[i], data_[i]};
        ++i;
        continue;
      }
      Fast fast;
      if (read_fast(i, fast)) {
        write_pending();
        pending_ = fast;
        i += fast.length;
        continue;
      }
      i = normalize_piece(i);
    }
    write_pending();
    writer_.finish();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // A fast character of the input.
  struct Fast {
    std::size_t at = kNone;
    unsigned length = 0;
    char32_t c = 0;     // as read
    char32_t form = 0;  // after step 1
    char32_t out = 0;   // after steps 1 and 2; an ASCII value still goes through step 2
  };

  // The fast character at data_[i] (which is not ASCII), or false.
  bool read_fast(std::size_t i, Fast& fast) const noexcept {
    char32_t c = 0;
    const unsigned length = decode_multibyte(data_ + i, size_ - i, c);
    if (length == 0) return false;
    const auto& record = unicode::detail::char_record(c);
    if ((record.normalize_flags & unicode::detail::kStable) != 0) {
      // The special letters are stable characters that step 1 replaces.
      if (options_.strip_accents && find_special_letter(c) != nullptr) return false;
      const char32_t lower =
          static_cast<char32_t>(static_cast<std::int32_t>(c) + record.lower_delta);
      fast = {i, length, c, c, options_.lowercase ? lower : c};
      return true;
    }
    if (folded_ == nullptr || (record.flags & unicode::detail::kDecomposes) == 0) return false;
    const std::uint32_t folded = folded_->get(c);
    if (folded == 0) return false;
    const char32_t form = folded & 0xFFFF;
    fast = {i, length, c, form, options_.lowercase && form >= 0x80 ? folded >> 16 : form};
    return true;
  }

  void write_pending() {
    if (pending_.at == kNone) return;
    if (pending_.out < 0x80) {
      writer_.put_input_ascii(static_cast<unsigned char>(pending_.out));
    } else if (pending_.out == pending_.c) {
      writer_.put_word_bytes(text_.data() + pending_.at, pending_.length);
    } else {
      writer_.put_word(pending_.out);
    }
    pending_.at = kNone;
  }

  // Reads the character at data_[i]: `c` as read (U+FFFD for a maximal subpart of malformed
  // input) and its length; for a fast character, true and its form after step 1 in `form`.
  bool read(std::size_t i, char32_t& c, std::size_t& length, char32_t& form) const noexcept {
    c = data_[i];
    if (c < 0x80) {
      length = 1;
      form = c;
      return true;
    }
    Fast fast;
    if (read_fast(i, fast)) {
      c = fast.c;
      length = fast.length;
      form = fast.form;
      return true;
    }
    std::size_t next = i;
    c = decode_utf8_at(text_, next);
    length = next - i;
    return false;
  }

  // Whether, skipping case-ignorable characters, a cased character comes before the first
  // two steps' output of text_[at..] (`at` at a fast character or the end of the last piece).
  bool cased_before(std::size_t at) const noexcept {
    // Everything between the last piece and `at` is fast and was written at once.
    while (at > piece_end_) {
      --at;
      while ((data_[at] & 0xC0) == 0x80) --at;
      char32_t c = 0;
      char32_t form = 0;
      std::size_t length = 0;
      read(at, c, length, form);
      const std::uint8_t flags = unicode::detail::char_flags(form);
      if ((flags & unicode::detail::kCaseIgnorable) == 0) {
        return (flags & unicode::detail::kCased) != 0;
      }
    }
    return cased_at_piece_end_;
  }

  // Runs the steps over the piece that the character at `i` (not fast) opens; returns where the
  // piece ends.
  std::size_t normalize_piece(std::size_t i) {
    std::u32string& current = scratch_.a;
    current.clear();
    const auto step1 = [&](char32_t c) {
      if (options_.strip_accents) {
        append_folded_decomposition(c, current);
      } else {
        current.push_back(c);
      }
    };
    std::size_t start = i;
    if (pending_.at != kNone) {
      start = pending_.at;
      step1(pending_.c);
      pending_.at = kNone;
    }
    std::size_t end = i;
    bool closes = false;  // the character before `end` is fast and not case-ignorable
    while (end < size_) {
      char32_t c = 0;
      char32_t form = 0;
      std::size_t length = 0;
      const bool fast = read(end, c, length, form);
      if (fast && closes) break;
      closes = fast && !(options_.lowercase && unicode::is_case_ignorable(form));
      step1(c);
      end += length;
    }
    if (options_.strip_accents) {
      unicode::canonical_order(current);
      unicode::canonical_compose(current);
    }
    if (options_.lowercase) {
      unicode::CaseContext context;
      if (current.find(U'\u03A3') != std::u32string::npos) {
        context.cased_before = cased_before(start);
      }
      std::u32string& lower = scratch_.b;
      lower.clear();
      unicode::append_lowercase(current, lower, context);
      // A piece that stops before the end of the text ends with the fast character that is not
      // case-ignorable: it is the context of what follows.
      piece_end_ = end;
      cased_at_piece_end_ = !current.empty() && unicode::is_cased(current.back());
      for (const char32_t c : lower) writer_.put(c);
    } else {
      for (const char32_t c : current) writer_.put(c);
    }
    return end;
  }

  std::string_view text_;
  const unsigned char* data_;
  std::size_t size_;
  const NormalizeOptions& options_;
  const FoldedForms* folded_;  // null when accents are kept
  TailWriter writer_;
  Scratch& scratch_;
  Fast pending_;                     // read, not yet written: that depends on what follows
  std::size_t piece_end_ = 0;        // where the last piece ended
  bool cased_at_piece_end_ = false;  // cased_before(piece_end_)
};

// Out of line, so that the ASCII path does not pay for its setup.
[[gnu::noinline]] void normalize_general(std::string_view text, const NormalizeOptions& options,
                                         std::string& out) {
  out.reserve(text.size() + 16);
  Scratch scratch;
  Normalizer(text, options, out, scratch).run();
}

}  // namespace

std::string normalize_text(std::string_view text, const NormalizeOptions& options) {
  std::string out;
  if (all_ascii(text)) {
    normalize_ascii(text, options, out);
  } else {
    normalize_general(text, options, out);
  }
  return out;
}

bool is_normal_form_of(std::string_view text, std::string_view normal_form) {
  if (!all_ascii(text)) {
    std::string normalized;
    normalize_general(text, NormalizeOptions{}, normalized);
    return normalized == normal_form;
  }
  // normalize_ascii with all four steps, each byte it would write compared instead.
  constexpr NormalizeOptions kAllSteps;
  const char* const map =
      kAsciiMap[kAllSteps.lowercase + 2 * kAllSteps.punctuation_to_space].data();
  std::size_t at = 0;
  const bool same = emit_collapsed_ascii(text, map, [&](char c) {
    if (at == normal_form.size() || normal_form[at] != c) return false;
    ++at;
    return true;
  });
  return same && at == normal_form.size();
}

std::vector<std::string_view> normal_form_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (start < normal_form.size()) {
    std::size_t end = normal_form.find(' ', start);
    if (end == std::string_view::npos) end = normal_form.size();
    if (end > start) tokens.push_back(normal_form.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

}  // namespace vk
