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

// ASCII classes for the fast path: White_Space and alphanumeric.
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

// Steps 3 and 4 for one character, appending to `out`. `pending_space` carries a whitespace
// run seen since the last character written.
struct TailWriter {
  const NormalizeOptions& options;
  std::string& out;
  bool pending_space = false;

  void put_ascii(char c, std::uint8_t cls) {
    if (options.punctuation_to_space && cls == 0) {
      c = ' ';
      cls = kAsciiSpace;
    }
    if (options.collapse_whitespace) {
      if (cls == kAsciiSpace) {
        pending_space = true;
        return;
      }
      flush_space();
    }
    out.push_back(c);
  }

  void put(char32_t c) {
    if (c < 0x80) {
      put_ascii(static_cast<char>(c), kAsciiClass[c]);
      return;
    }
    bool space = unicode::is_white_space(c);
    if (options.punctuation_to_space && !space && !unicode::is_alphanumeric(c)) {
      c = U' ';
      space = true;
    }
    if (options.collapse_whitespace) {
      if (space) {
        pending_space = true;
        return;
      }
      flush_space();
    }
    append_utf8(out, c);
  }

  void flush_space() {
    if (pending_space && !out.empty()) out.push_back(' ');
    pending_space = false;
  }
};

// All four steps over ASCII text in one pass: ASCII never decomposes, composes or meets a mark
// or a special letter, and lowercases to ASCII. Returns false, leaving `out` partly written,
// at the first byte that is not ASCII.
bool normalize_ascii(std::string_view text, const NormalizeOptions& options, std::string& out) {
  TailWriter writer{options, out};
  for (const char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) return false;
    if (options.lowercase && static_cast<unsigned>(c - 'A') < 26u) c += 0x20;
    writer.put_ascii(static_cast<char>(c), kAsciiClass[c]);
  }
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

// Special letters and NFKD of `in` into `out`.
void fold_and_decompose(std::u32string_view in, std::u32string& out) {
  out.clear();
  out.reserve(in.size() + in.size() / 2);
  for (const char32_t c : in) {
    if (c < 0x80) {
      out.push_back(c);
    } else if (const SpecialLetter* s = find_special_letter(c)) {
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
  out.reserve(text.size());
  if (normalize_ascii(text, options, out)) return out;
  out.clear();

  thread_local Scratch scratch;
  std::u32string& current = scratch.a;
  std::u32string& next = scratch.b;
  decode_utf8_into(text, current);

  if (options.strip_accents) {
    fold_and_decompose(current, next);
    // Dropping characters from a canonically ordered, fully decomposed text leaves it so,
    // which is what canonical composition needs: NFC without decomposing again.
    drop_stripped_marks(next);
    unicode::canonical_compose(next);
    current.swap(next);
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
