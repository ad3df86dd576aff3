#include "core/normalize/normalize.hpp"

#include <array>
#include <cstdint>
#include <utility>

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
constexpr std::array<SpecialLetter, 16> kSpecialLetters = {{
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
}};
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
      if ((flags & 1) != 0 && c >= 'A' && c <= 'Z') m = c + 0x20;
      if ((flags & 2) != 0 && kAsciiClass[m] == 0) m = ' ';
      maps[flags][c] = static_cast<char>(m);
    }
  }
  return maps;
}();

// Steps 3 and 4, one character at a time (lowercasing has already happened).
class TailWriter {
 public:
  TailWriter(const NormalizeOptions& options, std::string& out)
      : ascii_map_(kAsciiMap[2 * options.punctuation_to_space].data()),
        punctuation_to_space_(options.punctuation_to_space),
        collapse_(options.collapse_whitespace),
        out_(out) {}

  void put(char32_t c) {
    if (c < 0x80) {
      const char m = ascii_map_[c];
      put_classified(m, kAsciiClass[static_cast<unsigned char>(m)] == kAsciiSpace);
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
      flush_space();
    }
    append_utf8(out_, c);
  }

 private:
  void put_classified(char c, bool space) {
    if (collapse_) {
      if (space) {
        pending_space_ = true;
        return;
      }
      flush_space();
    }
    out_.push_back(c);
  }

  void flush_space() {
    if (pending_space_ && !out_.empty()) out_.push_back(' ');
    pending_space_ = false;
  }

  const char* ascii_map_;
  bool punctuation_to_space_;
  bool collapse_;
  bool pending_space_ = false;
  std::string& out_;
};

// All four steps over ASCII text in one pass: ASCII never decomposes, composes or meets a mark
// or a special letter, and lowercases to ASCII, so steps 1 and 2 are a table lookup. The result
// is never longer than the input. Returns false, leaving `out` unspecified, at the first byte
// that is not ASCII.
bool normalize_ascii(std::string_view text, const NormalizeOptions& options, std::string& out) {
  const char* const map = kAsciiMap[options.lowercase + 2 * options.punctuation_to_space].data();
  out.resize(text.size());
  char* const begin = out.data();
  char* p = begin;
  if (options.collapse_whitespace) {
    bool pending_space = false;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x80) return false;
      const char m = map[c];
      if (kAsciiClass[static_cast<unsigned char>(m)] == kAsciiSpace) {
        pending_space = true;
        continue;
      }
      if (pending_space && p != begin) *p++ = ' ';
      pending_space = false;
      *p++ = m;
    }
  } else {
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x80) return false;
      *p++ = map[c];
    }
  }
  out.resize(static_cast<std::size_t>(p - begin));
  return true;
}

// Scratch buffers reused by the calls of one thread; a buffer grown by one huge text is given
// back afterwards.
struct Scratch {
  static constexpr std::size_t kKeepCapacity = 1 << 16;
  std::u32string a, b;
  void trim() {
    if (a.capacity() > kKeepCapacity) std::u32string().swap(a);
    if (b.capacity() > kKeepCapacity) std::u32string().swap(b);
  }
};

// Decodes `text`, folds the special letters and decomposes (NFKD) into `out`, in one pass.
void fold_and_decompose(std::string_view text, std::u32string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    const char32_t c = decode_utf8_at(text, i);
    if (const SpecialLetter* s = find_special_letter(c)) {
      out.append(s->replacement.begin(), s->replacement.end());
    } else {
      unicode::append_decomposition(c, unicode::Decomposition::kCompatibility, out);
    }
  }
  unicode::canonical_order(out);
}

void drop_stripped_marks(std::u32string& text) {
  std::size_t out = 0;
  for (const char32_t c : text) {
    if (c >= 0x300 && detail::is_stripped_mark(c)) continue;
    text[out++] = c;
  }
  text.resize(out);
}

}  // namespace

std::string normalize_text(std::string_view text, const NormalizeOptions& options) {
  std::string out;
  if (normalize_ascii(text, options, out)) return out;
  out.clear();

  thread_local Scratch scratch;
  std::u32string& current = scratch.a;
  std::u32string& next = scratch.b;
  if (options.strip_accents) {
    fold_and_decompose(text, current);
    // The text stays fully decomposed, so NFC needs no second decomposition. It may no longer
    // be canonically ordered: a dropped mark of class 0 can leave two non-starters side by side
    // (U+07EB U+0941 U+07F2 becomes U+07EB U+07F2), so order again before composing.
    drop_stripped_marks(current);
    unicode::canonical_order(current);
    unicode::canonical_compose(current);
  } else {
    decode_utf8_into(text, current);
  }
  if (options.lowercase) {
    next.clear();
    unicode::append_lowercase(current, next);
    current.swap(next);
  }

  TailWriter writer{options, out};
  for (const char32_t c : current) writer.put(c);
  scratch.trim();
  return out;
}

}  // namespace vk
