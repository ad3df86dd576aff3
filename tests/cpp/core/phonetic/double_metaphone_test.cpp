#include "core/phonetic/double_metaphone.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vk {
namespace {

struct Row {
  const char* input;
  const char* primary;
  const char* alternate;
};

TEST(DoubleMetaphone, KnownCodes) {
  const Row rows[] = {
      // No letter, or letters that code to nothing.
      {"", "", ""},
      {"123", "", ""},
      {"-", "", ""},
      {"Y", "", ""},
      {"AE", "", ""},
      // The final R after IE goes to the alternate only; the empty primary stays empty.
      {"YIER", "", "R"},
      {"Smith", "SM0", "XMT"},
      {"Schmidt", "XMT", "SMT"},
      {"Xavier", "SF", "SFR"},
      {"Michael", "MKL", "MXL"},
      {"Caesar", "SSR", "SSR"},
      {"Thompson", "TMPS", "TMPS"},
      {"Aeneas", "NS", "NS"},
      {"Aesop", "SP", "SP"},
      {"Psychology", "PSXL", "PSKL"},
      {"Psyche", "PSX", "PSK"},
      {"Gnome", "NM", "NM"},
      {"Knight", "NT", "NT"},
      {"Wright", "RT", "RT"},
      // Y is never a vowel.
      {"Yates", "TS", "TS"},
      {"Yankelovich", "NKLF", "NKLF"},
      {"Wyatt", "T", "T"},
      {"Hyde", "T", "T"},
      // An initial W before a vowel or H is finished at once.
      {"Witz", "ATS", "FTS"},
      {"Wiczek", "AKSK", "FKTS"},
      {"Filipowicz", "FLPT", "FLPF"},
      {"Arnow", "ARN", "ARNF"},
      {"Wall", "AL", "FL"},
      {"Whale", "AL", "AL"},
      // No blank after the word.
      {"Loch", "LX", "LK"},
      {"Bloch", "PLX", "PLK"},
      {"Bach", "PK", "PK"},
      {"Rogier", "RJ", "RKR"},
      {"Angier", "ANJ", "ANKR"},
      {"Jose", "JS", "HS"},
      {"Josef", "JSF", "HSF"},
      {"J", "J", "A"},
      {"Jr", "JR", "AR"},
      // Everything but ASCII letters is dropped without a word break.
      {"Mac Caffrey", "MKFR", "MKFR"},
      {"MacCaffrey", "MKFR", "MKFR"},
      {"mary-ann", "MRN", "MRN"},
      {"O'Brien", "APRN", "APRN"},
      {"C\u00e9line", "KLN", "KLN"},
      {"Gallegos", "KLKS", "KKS"},
      {"Cabrillo", "KPRL", "KPR"},
      {"Zhao", "J", "J"},
      {"Dumb", "TM", "TM"},
      {"Laugh", "LF", "LF"},
      {"Hugh", "H", "H"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const DoubleMetaphoneCodes codes = double_metaphone(row.input);
    EXPECT_EQ(codes.primary, row.primary);
    EXPECT_EQ(codes.alternate, row.alternate);
  }
}

TEST(DoubleMetaphone, CodesStopAtFourCharacters) {
  // The primary gains characters the alternate does not ("LL" is silent in the alternate
  // here), and both are cut to 4.
  EXPECT_EQ(double_metaphone("Gallegos Gallegos"), (DoubleMetaphoneCodes{"KLKS", "KKSK"}));
  EXPECT_EQ(double_metaphone("Wiczekowski"), (DoubleMetaphoneCodes{"AKSK", "FKTS"}));
}

TEST(DoubleMetaphone, LongWordsAreReadWhole) {
  // Longer than the inline buffer: a K far into the word makes it Slavo-Germanic, which
  // changes how the G near the start is coded.
  const std::string filler(80, 'a');
  EXPECT_EQ(double_metaphone("Taglia" + filler + "b"), (DoubleMetaphoneCodes{"TKLP", "TLP"}));
  EXPECT_EQ(double_metaphone("Taglia" + filler + "k"), (DoubleMetaphoneCodes{"TKLK", "TKLK"}));
  EXPECT_EQ(double_metaphone(std::string(100, '.') + "Smith" + std::string(100, '9')),
            (DoubleMetaphoneCodes{"SM0", "XMT"}));
}

// The words on which this coder deliberately departs from the published rules.
bool departs_from_published(const std::string& w) {
  auto begins = [&](std::string_view s) { return w.starts_with(s); };
  auto ends = [&](std::string_view s) { return w.ends_with(s); };
  return begins("PS") || begins("AE")                   // silent initial pair
         || w.find('Y') != std::string::npos            // Y is no vowel
         || begins("WICZ") || begins("WITZ")            // initial W finished at once
         || ends("CH") || ends("GIER") || w == "JOSE";  // no blank after the word
}

// Reference codes of a dictionary and of synthetic words, made by an independent
// implementation of the published algorithm (tools/gen_double_metaphone_oracle.py).
TEST(DoubleMetaphone, AgreesWithPublishedAlgorithm) {
  std::ifstream in(VELKORIN_SOURCE_DIR
                   "/tests/cpp/core/phonetic/data/double_metaphone_reference.txt");
  ASSERT_TRUE(in) << "reference file missing";
  std::string line;
  int compared = 0, failures = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word, primary, alternate;
    ASSERT_TRUE(fields >> word >> primary >> alternate) << line;
    if (departs_from_published(word)) continue;
    if (primary == "-") primary.clear();
    if (alternate == "-") alternate.clear();
    if (alternate.empty()) alternate = primary;
    ++compared;
    const DoubleMetaphoneCodes codes = double_metaphone(word);
    if (codes.primary != primary || codes.alternate != alternate) {
      if (++failures <= 20) {
        ADD_FAILURE() << word << ": got " << codes.primary << "/" << codes.alternate
                      << ", expected " << primary << "/" << alternate;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(compared, 40000);
}

}  // namespace
}  // namespace vk
