// core/phonetic/double_metaphone.cpp
//
// The coder walks the prepared word (upper-case ASCII letters only) with a cursor. At each
// position the case of the letter there picks the first rule that holds, adds that rule's
// contributions to the two codes and moves the cursor by the rule's step. Rule order and
// rule strings are those of the first published version; the differences listed in the
// header are marked where they apply.
#include "core/phonetic/double_metaphone.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "core/base/ascii.hpp"

namespace vk {
namespace {

constexpr std::size_t kCodeLength = 4;
constexpr std::size_t kInlineLetters = 64;

// Positions may lie before the word (negative) or past it.
using Pos = std::ptrdiff_t;

// One code under construction. Appends past 4 characters are dropped: the result is cut to
// 4 anyway, and the loop only asks whether a code holds 4 yet.
class Code {
 public:
  void append(std::string_view s) noexcept {
    for (char c : s) {
      if (size_ == kCodeLength) return;
      chars_[size_++] = c;
    }
  }
  bool full() const noexcept { return size_ == kCodeLength; }
  bool empty() const noexcept { return size_ == 0; }
  std::string str() const { return std::string(chars_.data(), size_); }

 private:
  std::array<char, kCodeLength> chars_{};
  std::size_t size_ = 0;
};

// The prepared word. Positions outside it read as no letter: a substring test that starts
// before the first letter or runs past the last one fails, and there is no blank after the
// word.
class Word {
 public:
  Word(const char* letters, Pos size) noexcept : letters_(letters), size_(size) {}

  Pos size() const noexcept { return size_; }
  Pos last() const noexcept { return size_ - 1; }

  char operator[](Pos i) const noexcept { return i >= 0 && i < size_ ? letters_[i] : '\0'; }

  // The letters from position i read s.
  bool reads(Pos i, std::string_view s) const noexcept {
    if (i < 0 || i > size_ || static_cast<std::size_t>(size_ - i) < s.size()) return false;
    return std::string_view(letters_ + i, s.size()) == s;
  }
  // The letters from position i read one of the options.
  bool reads_any(Pos i, std::initializer_list<std::string_view> options) const noexcept {
    for (std::string_view s : options)
      if (reads(i, s)) return true;
    return false;
  }
  bool contains(std::string_view s) const noexcept {
    return std::string_view(letters_, size_).find(s) != std::string_view::npos;
  }
  // Vowels are A, E, I, O and U; Y is never one.
  bool is_vowel(Pos i) const noexcept {
    switch ((*this)[i]) {
      case 'A':
      case 'E':
      case 'I':
      case 'O':
      case 'U':
        return true;
      default:
        return false;
    }
  }

 private:
  const char* letters_;
  Pos size_;
};

class Coder {
 public:
  explicit Coder(const Word& w) noexcept
      : w_(w),
        last_(w.last()),
        slavo_germanic_(w.contains("W") || w.contains("K") || w.contains("CZ") ||
                        w.contains("WITZ")) {}

  DoubleMetaphoneCodes run() {
    // Silent initial pairs (AE in place of the published PS).
    if (w_.reads_any(0, {"GN", "KN", "PN", "AE", "WR"})) pos_ = 1;
    // Initial X sounds like Z: Xavier.
    if (w_[0] == 'X') {
      add("S");
      pos_ = 1;
    }
    while (!(primary_.full() && alternate_.full()) && pos_ < w_.size()) step();

    DoubleMetaphoneCodes codes{primary_.str(), alternate_.str()};
    if (alternate_.empty()) codes.alternate = codes.primary;
    return codes;
  }

 private:
  void add(std::string_view both) noexcept {
    primary_.append(both);
    alternate_.append(both);
  }
  // An empty contribution leaves that code unchanged.
  void add(std::string_view primary, std::string_view alternate) noexcept {
    primary_.append(primary);
    alternate_.append(alternate);
  }
  // Skips a doubled letter: one step, or two when the next letter is `c`.
  Pos single_or_double(char c) const noexcept { return w_[pos_ + 1] == c ? 2 : 1; }
  bool begins_germanic() const noexcept {
    // The published test also accepts "VAN " and "VON "; a prepared word holds no blank.
    return w_.reads(0, "SCH");
  }

  void step() noexcept {
    switch (w_[pos_]) {
      case 'A':
      case 'E':
      case 'I':
      case 'O':
      case 'U':
        if (pos_ == 0) add("A");
        pos_ += 1;
        return;
      case 'B':
        // A B after M at the end ("dumb") was consumed by the M rule.
        add("P");
        pos_ += single_or_double('B');
        return;
      case 'C':
        return code_c();
      case 'D':
        return code_d();
      case 'F':
        pos_ += single_or_double('F');
        add("F");
        return;
      case 'G':
        return code_g();
      case 'H':
        // Kept only at the start or after a vowel, and before a vowel; also skips HH.
        if ((pos_ == 0 || w_.is_vowel(pos_ - 1)) && w_.is_vowel(pos_ + 1)) {
          add("H");
          pos_ += 2;
        } else {
          pos_ += 1;
        }
        return;
      case 'J':
        return code_j();
      case 'K':
        pos_ += single_or_double('K');
        add("K");
        return;
      case 'L':
        return code_l();
      case 'M':
        // "dumb", "thumb", "dumber": the B is silent.
        if ((w_.reads(pos_ - 1, "UMB") && (pos_ + 1 == last_ || w_.reads(pos_ + 2, "ER"))) ||
            w_[pos_ + 1] == 'M') {
          pos_ += 2;
        } else {
          pos_ += 1;
        }
        add("M");
        return;
      case 'N':
        pos_ += single_or_double('N');
        add("N");
        return;
      case 'P':
        if (w_[pos_ + 1] == 'H') {
          add("F");
          pos_ += 2;
          return;
        }
        // "campbell", "raspberry"
        pos_ += w_.reads_any(pos_ + 1, {"P", "B"}) ? 2 : 1;
        add("P");
        return;
      case 'Q':
        pos_ += single_or_double('Q');
        add("K");
        return;
      case 'R':
        // French ending ("rogier"), but not "hochmeier".
        if (pos_ == last_ && !slavo_germanic_ && w_.reads(pos_ - 2, "IE") &&
            !w_.reads_any(pos_ - 4, {"ME", "MA"})) {
          add("", "R");
        } else {
          add("R");
        }
        pos_ += single_or_double('R');
        return;
      case 'S':
        return code_s();
      case 'T':
        return code_t();
      case 'V':
        pos_ += single_or_double('V');
        add("F");
        return;
      case 'W':
        return code_w();
      case 'X':
        // French ending: "breaux".
        if (!(pos_ == last_ &&
              (w_.reads_any(pos_ - 3, {"IAU", "EAU"}) || w_.reads_any(pos_ - 2, {"AU", "OU"})))) {
          add("KS");
        }
        pos_ += w_.reads_any(pos_ + 1, {"C", "X"}) ? 2 : 1;
        return;
      case 'Z':
        return code_z();
      default:
        // Y and every other letter without a rule.
        pos_ += 1;
        return;
    }
  }

  void code_c() noexcept {
    const Pos p = pos_;
    // Germanic: "bacher", "macher", but not "bachi" or "bache".
    if (p > 1 && !w_.is_vowel(p - 2) && w_.reads(p - 1, "ACH") && w_[p + 2] != 'I' &&
        (w_[p + 2] != 'E' || w_.reads_any(p - 2, {"BACHER", "MACHER"}))) {
      add("K");
      pos_ += 2;
      return;
    }
    if (p == 0 && w_.reads(p, "CAESAR")) {
      add("S");
      pos_ += 2;
      return;
    }
    // Italian "chianti".
    if (w_.reads(p, "CHIA")) {
      add("K");
      pos_ += 2;
      return;
    }
    if (w_.reads(p, "CH")) {
      // "michael"
      if (p > 0 && w_.reads(p, "CHAE")) {
        add("K", "X");
        pos_ += 2;
        return;
      }
      // Greek roots: "chemistry", "chorus", but not "chore".
      if (p == 0 &&
          (w_.reads_any(p + 1, {"HARAC", "HARIS"}) ||
           w_.reads_any(p + 1, {"HOR", "HYM", "HIA", "HEM"})) &&
          !w_.reads(0, "CHORE")) {
        add("K");
        pos_ += 2;
        return;
      }
      // Germanic, Greek or otherwise CH for the KH sound: "architect" but not "arch",
      // "orchestra", "orchid"; "wachtler", "wechsler" but not "tichner". A CH at the end
      // of the word is not made K by the letter test (there is no blank after the word).
      if (begins_germanic() || w_.reads_any(p - 2, {"ORCHES", "ARCHIT", "ORCHID"}) ||
          w_.reads_any(p + 2, {"T", "S"}) ||
          ((w_.reads_any(p - 1, {"A", "O", "U", "E"}) || p == 0) &&
           w_.reads_any(p + 2, {"L", "R", "N", "M", "B", "H", "F", "V", "W"}))) {
        add("K");
      } else if (p > 0) {
        if (w_.reads(0, "MC")) {
          add("K");  // "McHugh"
        } else {
          add("X", "K");
        }
      } else {
        add("X");
      }
      pos_ += 2;
      return;
    }
    // "czerny", but not "-wicz".
    if (w_.reads(p, "CZ") && !w_.reads(p - 2, "WICZ")) {
      add("S", "X");
      pos_ += 2;
      return;
    }
    // "focaccia"
    if (w_.reads(p + 1, "CIA")) {
      add("X");
      pos_ += 3;
      return;
    }
    // Double C, but not "McClellan".
    if (w_.reads(p, "CC") && !(p == 1 && w_[0] == 'M')) {
      // "bellocchio" but not "bacchus"
      if (w_.reads_any(p + 2, {"I", "E", "H"}) && !w_.reads(p + 2, "HU")) {
        // "accident", "accede", "succeed"
        if ((p == 1 && w_[p - 1] == 'A') || w_.reads_any(p - 1, {"UCCEE", "UCCES"})) {
          add("KS");
        } else {
          add("X");  // "bacci", "bertucci"
        }
        pos_ += 3;
        return;
      }
      // Pierce's rule
      add("K");
      pos_ += 2;
      return;
    }
    if (w_.reads_any(p, {"CK", "CG", "CQ"})) {
      add("K");
      pos_ += 2;
      return;
    }
    if (w_.reads_any(p, {"CI", "CE", "CY"})) {
      // Italian against English.
      if (w_.reads_any(p, {"CIO", "CIE", "CIA"})) {
        add("S", "X");
      } else {
        add("S");
      }
      pos_ += 2;
      return;
    }
    add("K");
    // The published step over a blank and C, Q or G ("mac gregor") needs a blank, which a
    // prepared word never holds.
    if (w_.reads_any(p + 1, {"C", "K", "Q"}) && !w_.reads_any(p + 1, {"CE", "CI"})) {
      pos_ += 2;
    } else {
      pos_ += 1;
    }
  }

  void code_d() noexcept {
    const Pos p = pos_;
    if (w_.reads(p, "DG")) {
      if (w_.reads_any(p + 2, {"I", "E", "Y"})) {
        add("J");  // "edge"
        pos_ += 3;
      } else {
        add("TK");  // "edgar"
        pos_ += 2;
      }
      return;
    }
    if (w_.reads_any(p, {"DT", "DD"})) {
      add("T");
      pos_ += 2;
      return;
    }
    add("T");
    pos_ += 1;
  }

  void code_g() noexcept {
    const Pos p = pos_;
    if (w_[p + 1] == 'H') return code_gh();

    if (w_[p + 1] == 'N') {
      if (p == 1 && w_.is_vowel(0) && !slavo_germanic_) {
        add("KN", "N");
      } else if (!w_.reads(p + 2, "EY") && !slavo_germanic_) {
        add("N", "KN");  // not "cagney"
      } else {
        add("KN");
      }
      pos_ += 2;
      return;
    }
    // "tagliaro"
    if (w_.reads(p + 1, "LI") && !slavo_germanic_) {
      add("KL", "L");
      pos_ += 2;
      return;
    }
    // -ges-, -gep-, -gel-, -gie- at the start.
    if (p == 0 && (w_[p + 1] == 'Y' || w_.reads_any(p + 1, {"ES", "EP", "EB", "EL", "EY", "IB",
                                                            "IL", "IN", "IE", "EI", "ER"}))) {
      add("K", "J");
      pos_ += 2;
      return;
    }
    // -ger-, -gy-
    if ((w_.reads(p + 1, "ER") || w_[p + 1] == 'Y') &&
        !w_.reads_any(0, {"DANGER", "RANGER", "MANGER"}) && !w_.reads_any(p - 1, {"E", "I"}) &&
        !w_.reads_any(p - 1, {"RGY", "OGY"})) {
      add("K", "J");
      pos_ += 2;
      return;
    }
    // Italian: "biaggi".
    if (w_.reads_any(p + 1, {"E", "I", "Y"}) || w_.reads_any(p - 1, {"AGGI", "OGGI"})) {
      // Obviously Germanic. The published soft French ending "-IER" followed by a blank
      // never holds in a prepared word.
      if (begins_germanic() || w_.reads(p + 1, "ET")) {
        add("K");
      } else {
        add("J", "K");
      }
      pos_ += 2;
      return;
    }
    pos_ += single_or_double('G');
    add("K");
  }

  void code_gh() noexcept {
    const Pos p = pos_;
    if (p > 0 && !w_.is_vowel(p - 1)) {
      add("K");
      pos_ += 2;
      return;
    }
    // "ghislane", "ghiradelli"
    if (p == 0) {
      add(w_[p + 2] == 'I' ? "J" : "K");
      pos_ += 2;
      return;
    }
    // Parker's rule, with refinements: "hugh", "bough", "broughton".
    if ((p > 1 && w_.reads_any(p - 2, {"B", "H", "D"})) ||
        (p > 2 && w_.reads_any(p - 3, {"B", "H", "D"})) ||
        (p > 3 && w_.reads_any(p - 4, {"B", "H"}))) {
      pos_ += 2;
      return;
    }
    // "laugh", "McLaughlin", "cough", "gough", "rough", "tough"
    if (p > 2 && w_[p - 1] == 'U' && w_.reads_any(p - 3, {"C", "G", "L", "R", "T"})) {
      add("F");
    } else if (p > 0 && w_[p - 1] != 'I') {
      add("K");
    }
    pos_ += 2;
  }

  void code_j() noexcept {
    const Pos p = pos_;
    // Spanish "jose". The published H-only forms need "JOSE" alone or "SAN " at the start,
    // neither of which a prepared word can hold.
    if (w_.reads(p, "JOSE")) {
      add("J", "H");
      pos_ += 1;
      return;
    }
    if (p == 0) {
      add("J", "A");  // Yankelovich / Jankelowicz
    } else if (w_.is_vowel(p - 1) && !slavo_germanic_ && (w_[p + 1] == 'A' || w_[p + 1] == 'O')) {
      add("J", "H");  // Spanish "bajador"
    } else if (p == last_) {
      add("J", "");
    } else if (!w_.reads_any(p + 1, {"L", "T", "K", "S", "N", "M", "B", "Z"}) &&
               !w_.reads_any(p - 1, {"S", "K", "L"})) {
      add("J");
    }
    pos_ += single_or_double('J');
  }

  void code_l() noexcept {
    const Pos p = pos_;
    if (w_[p + 1] == 'L') {
      // Spanish "cabrillo", "gallegos": silent in the alternate.
      if ((p == w_.size() - 3 && w_.reads_any(p - 1, {"ILLO", "ILLA", "ALLE"})) ||
          ((w_.reads_any(last_ - 1, {"AS", "OS"}) || w_.reads_any(last_, {"A", "O"})) &&
           w_.reads(p - 1, "ALLE"))) {
        add("L", "");
        pos_ += 2;
        return;
      }
      pos_ += 2;
    } else {
      pos_ += 1;
    }
    add("L");
  }

  void code_s() noexcept {
    const Pos p = pos_;
    // "island", "isle", "carlisle", "carlysle"
    if (w_.reads_any(p - 1, {"ISL", "YSL"})) {
      pos_ += 1;
      return;
    }
    // "sugar-"
    if (p == 0 && w_.reads(p, "SUGAR")) {
      add("X", "S");
      pos_ += 1;
      return;
    }
    if (w_.reads(p, "SH")) {
      // Germanic
      if (w_.reads_any(p + 1, {"HEIM", "HOEK", "HOLM", "HOLZ"})) {
        add("S");
      } else {
        add("X");
      }
      pos_ += 2;
      return;
    }
    // Italian and Armenian.
    if (w_.reads_any(p, {"SIO", "SIA"}) || w_.reads(p, "SIAN")) {
      if (!slavo_germanic_) {
        add("S", "X");
      } else {
        add("S");
      }
      pos_ += 3;
      return;
    }
    // German and anglicised forms ("smith" with "schmidt", "snider" with "schneider"); also
    // Slavic -sz-.
    if ((p == 0 && w_.reads_any(p + 1, {"M", "N", "L", "W"})) || w_.reads(p + 1, "Z")) {
      add("S", "X");
      pos_ += w_.reads(p + 1, "Z") ? 2 : 1;
      return;
    }
    if (w_.reads(p, "SC")) {
      // Schlesinger's rule
      if (w_[p + 2] == 'H') {
        // Dutch origin: "school", "schooner"; "schermerhorn", "schenker".
        if (w_.reads_any(p + 3, {"OO", "ER", "EN", "UY", "ED", "EM"})) {
          if (w_.reads_any(p + 3, {"ER", "EN"})) {
            add("X", "SK");
          } else {
            add("SK");
          }
          pos_ += 3;
          return;
        }
        if (p == 0 && !w_.is_vowel(3) && w_[3] != 'W') {
          add("X", "S");
        } else {
          add("X");
        }
        pos_ += 3;
        return;
      }
      if (w_.reads_any(p + 2, {"I", "E", "Y"})) {
        add("S");
        pos_ += 3;
        return;
      }
      add("SK");
      pos_ += 3;
      return;
    }
    // French: "resnais", "artois".
    if (p == last_ && w_.reads_any(p - 2, {"AI", "OI"})) {
      add("", "S");
    } else {
      add("S");
    }
    pos_ += w_.reads_any(p + 1, {"S", "Z"}) ? 2 : 1;
  }

  void code_t() noexcept {
    const Pos p = pos_;
    if (w_.reads(p, "TION")) {
      add("X");
      pos_ += 3;
      return;
    }
    if (w_.reads_any(p, {"TIA", "TCH"})) {
      add("X");
      pos_ += 3;
      return;
    }
    if (w_.reads(p, "TH") || w_.reads(p, "TTH")) {
      // "thomas", "thames", or Germanic.
      if (w_.reads_any(p + 2, {"OM", "AM"}) || begins_germanic()) {
        add("T");
      } else {
        add("0", "T");
      }
      pos_ += 2;
      return;
    }
    pos_ += w_.reads_any(p + 1, {"T", "D"}) ? 2 : 1;
    add("T");
  }

  void code_w() noexcept {
    const Pos p = pos_;
    // May also stand inside the word.
    if (w_.reads(p, "WR")) {
      add("R");
      pos_ += 2;
      return;
    }
    // An initial W before a vowel or H is finished here: "Wasserman" with "Vasserman",
    // "Uomo" with "Womo".
    if (p == 0 && (w_.is_vowel(p + 1) || w_.reads(p, "WH"))) {
      if (w_.is_vowel(p + 1)) {
        add("A", "F");
      } else {
        add("A");
      }
      pos_ += 1;
      return;
    }
    // "Arnow" with "Arnoff".
    if ((p == last_ && w_.is_vowel(p - 1)) ||
        w_.reads_any(p - 1, {"EWSKI", "EWSKY", "OWSKI", "OWSKY"}) || w_.reads(0, "SCH")) {
      add("", "F");
      pos_ += 1;
      return;
    }
    // Polish: "filipowicz".
    if (w_.reads_any(p, {"WICZ", "WITZ"})) {
      add("TS", "FX");
      pos_ += 4;
      return;
    }
    pos_ += 1;
  }

  void code_z() noexcept {
    const Pos p = pos_;
    // Chinese pinyin: "zhao".
    if (w_[p + 1] == 'H') {
      add("J");
      pos_ += 2;
      return;
    }
    if (w_.reads_any(p + 1, {"ZO", "ZI", "ZA"}) || (slavo_germanic_ && p > 0 && w_[p - 1] != 'T')) {
      add("S", "TS");
    } else {
      add("S");
    }
    pos_ += single_or_double('Z');
  }

  const Word& w_;
  const Pos last_;
  const bool slavo_germanic_;
  Pos pos_ = 0;
  Code primary_;
  Code alternate_;
};

DoubleMetaphoneCodes code_letters(const char* letters, std::size_t size) {
  if (size == 0) return {};
  return Coder(Word(letters, static_cast<Pos>(size))).run();
}

}  // namespace

DoubleMetaphoneCodes double_metaphone(std::string_view text) {
  // Bytes of a multi-byte UTF-8 sequence (and malformed bytes) are all >= 0x80, so keeping
  // the ASCII letter bytes keeps exactly the ASCII letters among the scalar values.
  std::array<char, kInlineLetters> inline_letters;
  std::size_t n = 0;
  for (unsigned char c : text) {
    if (!is_ascii_letter(c)) continue;
    if (n == kInlineLetters) {
      std::string letters;
      for (unsigned char d : text)
        if (is_ascii_letter(d)) letters.push_back(static_cast<char>(d & ~0x20));
      return code_letters(letters.data(), letters.size());
    }
    inline_letters[n++] = static_cast<char>(c & ~0x20);
  }
  return code_letters(inline_letters.data(), n);
}

}  // namespace vk
