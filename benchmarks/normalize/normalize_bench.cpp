// normalize_text with every step on (every caller's choice), one corpus per script plus a mix:
// short names of one to four words and, one text in ten, a sentence of 25 to 60 words, as the
// Python benchmark draws them. Fixed seed. Counters: time per call and MB of UTF-8 input per
// second.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/normalize.hpp"

namespace {

using Words = std::vector<std::string_view>;

// Each pool holds one script's words. The ASCII pool mixes dotted abbreviations, an apostrophe, an
// ampersand, a hyphen and parentheses, so punctuation handling is part of what gets timed.
const Words kAscii = {"John",   "Smith", "Acme",    "Corp.",       "Inc",  "New",     "York",
                      "St.",    "Louis", "O'Brien", "&",           "Sons", "Ltd.",    "Main",
                      "Street", "42nd",  "Avenue",  "Springfield", "IL",   "U.S.A.",  "Dr.",
                      "Jane",   "Doe",   "Co-op",   "Bank",        "of",   "America", "(HQ)"};
const Words kLatin = {"François", "Müller",       "São",        "Paulo",  "Łódź",
                      "Kraków",   "Zürich",       "Ærøskøbing", "Straße", "Málaga",
                      "Čeština",  "Ångström",     "Œuvre",      "Ñandú",  "Reykjavík",
                      "İstanbul", "Crème-Brûlée", "Garçon",     "Dvořák", "Göteborg"};
const Words kCyrillic = {
    "Москва", "Санкт-Петербург", "Новосибирск", "улица", "Ленина", "дом", "Київ",
    "Ёлка",   "Щёлково",         "Беларусь"};
const Words kGreek = {"Αθήνα", "Θεσσαλονίκη", "ΟΔΟΣ", "Ἀριστοτέλης", "Πάτρα", "οδός", "Ηράκλειο"};
const Words kCjk = {"東京都", "北京市",   "大阪府", "上海", "서울특별시",
                    "香港",   "株式会社", "ＡＢＣ", "①"};

// Each timed iteration normalises all 1,000 texts, so the raw time per iteration covers 1,000
// calls; the per_call counter divides this back out.
constexpr std::size_t kTexts = 1000;

std::vector<std::string> make_corpus(const std::vector<const Words*>& scripts) {
  // The seed is fixed, but the draws depend on the pool sizes, so each benchmark gets its own
  // corpus that stays the same from run to run.
  std::mt19937 rng(20261214);
  constexpr std::array<std::string_view, 4> kSeparators = {" ", "  ", ", ", " - "};
  std::vector<std::string> corpus;
  for (std::size_t t = 0; t < kTexts; ++t) {
    const bool long_text = rng() % 10 == 0;
    // A long text has 25 + (0..35) = 25 to 60 words, and a short one has 1 + (0..3) = 1 to 4.
    const std::size_t count = long_text ? 25 + rng() % 36 : 1 + rng() % 4;
    // The separator is drawn once per text and used between all of its words, so one text never
    // mixes separators.
    const std::string_view sep = kSeparators[rng() % kSeparators.size()];
    std::string text;
    for (std::size_t w = 0; w < count; ++w) {
      // The pool is drawn per word, so in BM_Mixed a single text can combine several scripts.
      const Words& words = *scripts[rng() % scripts.size()];
      if (w > 0) text += sep;
      text += words[rng() % words.size()];
    }
    corpus.push_back(std::move(text));
  }
  return corpus;
}

void run(benchmark::State& state, const std::vector<const Words*>& scripts) {
  const std::vector<std::string> corpus = make_corpus(scripts);
  std::size_t bytes = 0;
  // The UTF-8 byte count is taken once, outside the timed loop, so non-ASCII letters count as
  // their encoded bytes in the MB figure.
  for (const std::string& text : corpus) bytes += text.size();
  for (auto _ : state) {
    for (const std::string& text : corpus) benchmark::DoNotOptimize(vk::normalize_text(text));
  }
  const auto calls = static_cast<double>(state.iterations() * corpus.size());
  // kIsRate gives calls per second and kInvert turns that into seconds per call; for example,
  // 1,000 calls in 2 ms report 2 µs.
  state.counters["per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MB"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6,
                                            benchmark::Counter::kIsRate);
}

void BM_Ascii(benchmark::State& state) {
  run(state, {&kAscii});
}
void BM_AccentedLatin(benchmark::State& state) {
  run(state, {&kLatin});
}
void BM_Cyrillic(benchmark::State& state) {
  run(state, {&kCyrillic});
}
void BM_Greek(benchmark::State& state) {
  run(state, {&kGreek});
}
void BM_Cjk(benchmark::State& state) {
  run(state, {&kCjk});
}
void BM_Mixed(benchmark::State& state) {
  // All five pools are equally likely for each word, whatever their sizes.
  run(state, {&kAscii, &kLatin, &kCyrillic, &kGreek, &kCjk});
}

BENCHMARK(BM_Ascii);
BENCHMARK(BM_AccentedLatin);
BENCHMARK(BM_Cyrillic);
BENCHMARK(BM_Greek);
BENCHMARK(BM_Cjk);
BENCHMARK(BM_Mixed);

}  // namespace
