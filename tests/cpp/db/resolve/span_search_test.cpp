#include "db/resolve/span_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/function_words.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/anchor.hpp"
#include "db/resolve/catalog_rerank.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/catalog_text.hpp"
#include "tests/cpp/db/resolve/catalog_fixture.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk::db {
namespace {

using Batches = std::vector<std::vector<std::string>>;

Batches schedule_of(std::string_view text, std::uint64_t max_span_tokens) {
  const std::string norm = normalize_text(text);
  SpanSchedule schedule(norm, max_span_tokens);
  Batches out;
  std::vector<std::string_view> batch;
  std::size_t words = 0;
  const std::vector<std::string_view> tokens = normal_form_tokens(norm);
  while (schedule.next(batch, words)) {
    out.emplace_back(batch.begin(), batch.end());
    for (std::string_view span : batch) {
      const std::vector<std::string_view> span_tokens = normal_form_tokens(span);
      EXPECT_EQ(span_tokens.size(), words) << span;
      // Every place the span's words stand, as a plain search finds them.
      std::vector<std::size_t> places;
      for (std::size_t p = 0; p + words <= tokens.size(); ++p) {
        if (std::equal(span_tokens.begin(), span_tokens.end(), tokens.begin() + p)) {
          places.push_back(p);
        }
      }
      EXPECT_EQ(schedule.starts(span, words), places) << span;
    }
  }
  return out;
}

// The batches as their definition reads: every window of every length cut to its core, the
// cores filed by word count, then the windows, with one set of scheduled texts.
Batches reference_schedule(std::string_view text, std::uint64_t max_span_tokens) {
  const std::string norm = normalize_text(text);
  std::vector<std::string> w;
  for (std::string_view t : normal_form_tokens(norm)) w.emplace_back(t);
  const std::size_t n = w.size();
  const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n, max_span_tokens));
  const auto join = [&](std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + w[i];
    return out;
  };
  // A role word, unless a word that begins with a digit follows it or it is a qualifier word
  // with a number after it.
  const auto role = [&](std::size_t i) {
    return is_role_word(w[i]) &&
           !(i + 1 < n && (std::isdigit(static_cast<unsigned char>(w[i + 1][0])) ||
                           (canonical_qualifier_word(w[i]) && parse_number_token(w[i + 1]))));
  };
  std::map<std::size_t, std::vector<std::string>> filed;
  for (std::size_t length = m; length >= 3; --length) {
    for (std::size_t s = 0; s + length <= n; ++s) {
      std::size_t k = 0;
      while (k < length - 2 && role(s + k)) ++k;
      std::size_t e = length;
      while (e - k > 2 && role(s + e - 1)) --e;
      if (k == 0 && e == length) continue;
      if (is_span_stopword(w[s + k]) || is_span_stopword(w[s + e - 1])) continue;
      filed[e - k].push_back(join(s + k, s + e));
    }
  }
  Batches out;
  std::set<std::string> scheduled;
  for (auto it = filed.rbegin(); it != filed.rend(); ++it) {
    std::vector<std::string> texts = it->second;
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::vector<std::string> batch;
    for (const std::string& t : texts) {
      if (scheduled.insert(t).second) batch.push_back(t);
    }
    if (!batch.empty()) out.push_back(batch);
  }
  for (std::size_t length = m; length >= 1; --length) {
    std::vector<std::string> batch;
    for (std::size_t s = 0; s + length <= n; ++s) {
      if (scheduled.insert(join(s, s + length)).second) batch.push_back(join(s, s + length));
    }
    if (!batch.empty()) out.push_back(batch);
  }
  return out;
}

TEST(SpanSchedule, WorkedCases) {
  EXPECT_EQ(
      schedule_of("Customer ACME Corp", 6),
      (Batches{
          {"acme corp"}, {"customer acme corp"}, {"customer acme"}, {"customer", "acme", "corp"}}));
  // Stop words only limit cores: 'of acme' is no core, but every window is scheduled.
  EXPECT_EQ(
      schedule_of("customer of acme", 6),
      (Batches{{"customer of acme"}, {"customer of", "of acme"}, {"customer", "of", "acme"}}));
  EXPECT_EQ(schedule_of("acme acme", 6), (Batches{{"acme acme"}, {"acme"}}));
  // Plural role words, and the leading count stopping two words before the end.
  EXPECT_EQ(schedule_of("customers acme corp", 6)[0], (std::vector<std::string>{"acme corp"}));
  EXPECT_EQ(schedule_of("companies acme corp", 6)[0], (std::vector<std::string>{"acme corp"}));
  EXPECT_EQ(schedule_of("vendor account acme", 6)[0], (std::vector<std::string>{"account acme"}));
  EXPECT_EQ(schedule_of("acme corp, customer", 1),
            (Batches{{"acme", "corp", "customer"}}));  // no cores for single words
  // A qualifier word with its number is no role word: 'plaza 1 class iii' has no core 'plaza 1'.
  EXPECT_EQ(schedule_of("plaza 1 class iii", 6)[0],
            (std::vector<std::string>{"plaza 1 class iii"}));
  EXPECT_EQ(schedule_of("plaza 1 class", 6)[0], (std::vector<std::string>{"plaza 1"}));
  EXPECT_TRUE(schedule_of("", 6).empty());
  EXPECT_TRUE(schedule_of("?! --", 6).empty());
  EXPECT_TRUE(schedule_of("acme", 0).empty());
}

void schedule_equals_plain_definition(unsigned seed) {
  const std::vector<std::string> words = {
      "acme",  "corp",  "customer", "customers",   "vendor", "companies", "statuses", "of",
      "the",   "and",   "city",     "springfield", "x",      "acme",      "unknown",  "types",
      "homes", "buyer", "class",    "2",           "iii",    "plaza",     "6c"};
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) text += words[rng() % words.size()] + " ";
    for (const std::uint64_t m : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                                  std::uint64_t{6}, std::numeric_limits<std::uint64_t>::max()}) {
      ASSERT_EQ(schedule_of(text, m), reference_schedule(text, m)) << text << " / " << m;
    }
  }
}

TEST(SpanSchedule, EqualsPlainDefinition) {
  vk::testing::for_each_seed(5, schedule_equals_plain_definition);
}

// The windows a core is cut from, with one or two role words more on either side: against
// every window of the text cut the plain way.
void core_windows_equal_plain_definition(unsigned seed) {
  const std::vector<std::string> words = {"acme", "corp", "customer", "customers", "vendor",
                                          "of",   "city", "grade",    "3",         "sector"};
  std::mt19937 rng(seed);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t n = 1 + rng() % 10;
    for (std::size_t i = 0; i < n; ++i) text += words[rng() % words.size()] + " ";
    const std::string normal_form = normalize_text(text);
    for (const std::uint64_t m : {std::uint64_t{3}, std::uint64_t{4}, std::uint64_t{6}}) {
      SpanSchedule schedule(normal_form, m);
      const std::vector<std::string_view>& w = schedule.words();
      const std::size_t longest = schedule.longest();
      const auto role = [&](std::size_t i) {
        return is_role_word(w[i]) &&
               !(i + 1 < w.size() && std::isdigit(static_cast<unsigned char>(w[i + 1][0])));
      };
      for (std::size_t count = 2; count < longest; ++count) {
        for (std::size_t a = 0; a + count <= w.size(); ++a) {
          // Every window of 3 to M words whose plain core is [a, a + count), no more than two
          // role words longer on either side, longest first.
          std::vector<std::pair<std::size_t, std::size_t>> plain;
          for (std::size_t length = longest; length >= 3; --length) {
            for (std::size_t s = 0; s + length <= w.size(); ++s) {
              std::size_t k = 0;
              while (k < length - 2 && role(s + k)) ++k;
              std::size_t e = length;
              while (e - k > 2 && role(s + e - 1)) --e;
              if ((k == 0 && e == length) || s + k != a || e - k != count) continue;
              if (k > 2 || length - e > 2) continue;
              plain.emplace_back(s, length);
            }
          }
          std::vector<std::pair<std::size_t, std::size_t>> got;
          for (const std::string_view window : schedule.core_windows(a, count)) {
            const auto start = static_cast<std::size_t>(
                std::find_if(w.begin(), w.end(),
                             [&](std::string_view x) { return x.data() == window.data(); }) -
                w.begin());
            got.emplace_back(start, normal_form_tokens(window).size());
          }
          std::sort(plain.begin(), plain.end());
          std::sort(got.begin(), got.end());
          ASSERT_EQ(got, plain) << text << " / " << m << " / " << a << "+" << count;
        }
      }
    }
  }
}

TEST(SpanSchedule, CoreWindowsEqualPlainDefinition) {
  vk::testing::for_each_seed(11, core_windows_equal_plain_definition);
}

TEST(SpanSchedule, RoleWords) {
  for (const char* w : {"customer", "customers", "statuses", "companies", "cities", "classes"}) {
    EXPECT_TRUE(is_role_word(w)) << w;
  }
  for (const char* w : {"custom", "customs", "acme", "s", ""}) EXPECT_FALSE(is_role_word(w)) << w;
  EXPECT_TRUE(is_span_stopword("unknown"));
  EXPECT_FALSE(is_span_stopword("acme"));
}

using testing::catalog_of;
using testing::shown;

const WrappedCatalog& shop() {
  static const WrappedCatalog catalog = catalog_of({
      {"companies", "name", SemanticType::kEntityName, {"ACME Corp", "Globex", "Initech"}},
      {"sales orders", "order number", SemanticType::kCode, {"ORD-004512", "ORD-004513"}},
      {"cities", "city", SemanticType::kLocation, {"Springfield", "Shelbyville"}},
  });
  return catalog;
}

ArgumentResult<std::vector<CatalogCandidate>> spans(std::string_view text,
                                                    std::uint64_t max_span_tokens = 6,
                                                    std::uint64_t top_n = 10) {
  CatalogResolveOptions o;
  o.top_n = top_n;
  o.max_span_tokens = max_span_tokens;
  return resolve_catalog_spans(shop(), text, o);
}

TEST(ResolveCatalogSpans, StopsAtAConvincingLongSpan) {
  ArgumentResult<std::vector<CatalogCandidate>> r = spans("Customer ACME Corp");
  ASSERT_TRUE(r) << r.error().message;
  // The core 'acme corp' is the first batch; its exact hit ends the search.
  EXPECT_EQ(shown(*r), (std::vector<std::string>{"companies.name=ACME Corp<-acme corp"}));

  // A span is held to its own words, not to the rest of the sentence: significant words
  // around it ('deliveries', '2019') do not drop the value it explains.
  for (const char* text : {"show orders of customer ACME Corp", "deliveries of ACME Corp",
                           "show orders of customer acme corp in 2019"}) {
    r = spans(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(shown(*r), (std::vector<std::string>{"companies.name=ACME Corp<-acme corp"})) << text;
  }
  // Inside a span, a significant word the value leaves unexplained drops it: 'springfield
  // oregon' does not give Springfield, the single word does.
  r = spans("Springfield Oregon");
  ASSERT_TRUE(r);
  EXPECT_EQ(shown(*r), (std::vector<std::string>{"cities.city=Springfield<-springfield"}));
}

// A value whose own text holds a role word is found by that text before the value its core is:
// 'sector grade 3' waits for no 'grade 3', which would otherwise stop the search first, while
// 'customer acme corp' is still cut to 'acme corp'.
TEST(ResolveCatalogSpans, AWindowThatIsAValueComesBeforeItsCore) {
  const WrappedCatalog catalog = catalog_of({{"records",
                                              "place",
                                              SemanticType::kCategory,
                                              {"Sector Grade 3", "Grade 3", "Sector Grade 4"}}});
  CatalogResolveOptions o;
  o.top_n = 6;
  for (const char* text : {"sector grade 3", "meet at sector grade 3 today", "Sector Grade 3"}) {
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(catalog, text, o);
    ASSERT_TRUE(r);
    EXPECT_EQ(shown(*r), (std::vector<std::string>{"records.place=Sector Grade 3<-sector grade 3"}))
        << text;
  }
  ArgumentResult<std::vector<CatalogCandidate>> r = spans("customer acme corp");
  ASSERT_TRUE(r);
  EXPECT_EQ(shown(*r), (std::vector<std::string>{"companies.name=ACME Corp<-acme corp"}));
}

TEST(ResolveCatalogSpans, NothingToSearch) {
  for (const char* text : {"", "?! --"}) {
    ArgumentResult<std::vector<CatalogCandidate>> r = spans(text, 6, 0);  // top_n not reached
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
  }
  ArgumentResult<std::vector<CatalogCandidate>> r = spans("Globex", 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  r = spans("Globex", 6, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "top_n must be greater than 0");

  CatalogResolveOptions bad;
  bad.prior_options.raw_score_margin = std::numeric_limits<double>::infinity();
  bad.priors = std::vector<Prior>{{"Globex", 1.0, std::nullopt, std::nullopt}};
  r = resolve_catalog_spans(shop(), "Globex", bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "raw_score_margin must be a finite non-negative number");
}

TEST(ResolveCatalogSpans, NumbersAsCodeMentions) {
  // Single words only: '004512' is found through the code-mention road alone, raised by
  // strength 4: the field's word 'order' next to the code word 'number', 'order' naming the
  // table 'sales orders' as well.
  ArgumentResult<std::vector<CatalogCandidate>> r = spans("order number 004512", 1);
  ASSERT_TRUE(r);
  ASSERT_EQ(shown(*r), (std::vector<std::string>{"sales orders.order number=ORD-004512<-004512"}));
  const ResolveResponse anchor = resolve_anchor(*shop().entries[1].pipeline, "004512", 10, nullptr);
  ASSERT_EQ(anchor.candidates.size(), 1u);
  EXPECT_EQ((*r)[0].resolver_candidate.raw_score, anchor.candidates[0].raw_score + 4.0);

  // Without words around it the number has no code context, and the cascade alone finds
  // nothing.
  r = spans("004512");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  // In a sentence, the number followed by 'from' designates nothing: the span 'order 004512'
  // finds the order, and 'acme' the company.
  r = spans("please find order 004512 from acme now");
  ASSERT_TRUE(r);
  EXPECT_EQ(shown(*r),
            (std::vector<std::string>{"sales orders.order number=ORD-004512<-order 004512",
                                      "companies.name=ACME Corp<-acme"}));
}

// In a sentence, a lone function word, word after numbers, word of ranking or short foreign
// function word names nothing unless the caller wrote it in capitals; then it is tried as a code.
// Longer windows and cores that hold such words are resolved, but keep no value found through
// those words alone. A text of one word is looked up whatever it is.
// The hashed lookup answers as the lists it is made of, for every word of every list, each
// such word a letter shorter or longer or in capitals, and words of no list.
TEST(ResolveCatalogSpans, NamesNothingAloneEqualsItsLists) {
  const auto plain = [](std::string_view w) {
    return is_function_word(w) || is_one_of(w, kWordsAfterNumbers) || is_one_of(w, kRankingWords) ||
           is_one_of(w, kShortForeignFunctionWords);
  };
  std::vector<std::string> words = {"", "a", "zz", "acme", "peru", "car", "van", "unit"};
  const auto add = [&](const auto& list) {
    for (const std::string_view w : list) {
      words.emplace_back(w);
      words.emplace_back(w.substr(1));
      words.push_back(std::string(w) + "s");
      std::string upper(w);
      for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
      words.push_back(upper);
    }
  };
  add(kSpanStopWords);
  add(kCodeContextStopWords);
  add(kPronounsAndAuxiliaries);
  add(kWordsAfterNumbers);
  add(kRankingWords);
  add(kShortForeignFunctionWords);
  add(kWordsOfTwoLanguages);
  for (const std::string& w : words) EXPECT_EQ(names_nothing_alone(w), plain(w)) << w;
}

TEST(ResolveCatalogSpans, LoneFunctionWords) {
  for (const char* w : {"in", "to", "of", "unknown", "show", "me", "are", "is", "we", "can"}) {
    EXPECT_TRUE(is_function_word(w)) << w;
  }
  for (const char* w : {"inn", "acme", "may", "zurich", ""}) EXPECT_FALSE(is_function_word(w)) << w;
  for (const char* w : {"in", "per", "last", "top", "total", "average", "de", "et", "la", "und"}) {
    EXPECT_TRUE(names_nothing_alone(w)) << w;
  }
  for (const char* w : {"inn", "peru", "tops", "deu", "ita", "pro", "max", "car", "van", ""}) {
    EXPECT_FALSE(names_nothing_alone(w)) << w;
  }

  static const WrappedCatalog places = catalog_of({
      {"countries", "code", SemanticType::kCode, {"IN", "TO", "ARE", "US", "CH", "TOP", "DE"}},
      {"cities", "city", SemanticType::kLocation, {"Zurich", "Can Tho", "Basel", "Rio de Janeiro"}},
      {"bands", "name", SemanticType::kEntityName, {"The Who"}},
  });
  CatalogResolveOptions o;
  o.max_span_tokens = 6;
  const auto found = [&](std::string_view text) {
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(places, text, o);
    EXPECT_TRUE(r) << text;
    return r ? shown(*r) : std::vector<std::string>{};
  };
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // 'to' and 'in' alone are not looked up, whatever their case but all capitals.
      {"shipments to Zurich in 2019", {"cities.city=Zurich<-zurich"}},
      {"In Zurich", {"cities.city=Zurich<-zurich"}},
      {"prices are high in Basel", {"cities.city=Basel<-basel"}},
      // Written in capitals, they are codes (with punctuation around them too).
      {"shipments from IN", {"countries.code=IN<-in"}},
      {"ship it to US, fast", {"countries.code=US<-us"}},
      {"prices ARE high", {"countries.code=ARE<-are"}},
      // Capitals anywhere in the text make the word a code at every place it stands.
      {"in stock IN", {"countries.code=IN<-in"}},
      // So are the words of ranking and the short function words of other languages.
      {"top sellers in Basel", {"cities.city=Basel<-basel"}},
      {"TOP sellers", {"countries.code=TOP<-top"}},
      {"DE", {"countries.code=DE<-de", "cities.city=Rio de Janeiro<-de"}},
      // A text of one word has no sentence around it.
      {"de", {"countries.code=DE<-de", "cities.city=Rio de Janeiro<-de"}},
      {"In", {"countries.code=IN<-in"}},
      // A longer span keeps nothing it found through such words alone: 'top 10' not TOP,
      // 'exportaciones de' not DE, 'de espana' not Rio de Janeiro; 'rio de' still finds it,
      // 'the who' is the whole value, and capitals make the word a code again.
      {"top 10 sellers", {}},
      {"exportaciones de espana", {}},
      {"exportaciones DE espana",
       {"countries.code=DE<-de", "cities.city=Rio de Janeiro<-de espana"}},
      {"flights to rio de janiero", {"cities.city=Rio de Janeiro<-rio de janiero"}},
      {"songs by the who", {"bands.name=The Who<-the who"}},
      // Longer windows and cores are unchanged: 'can tho' as a window and as the core of
      // 'city can tho' (its first word is no span stop word).
      {"shipments to Can Tho", {"cities.city=Can Tho<-can tho"}},
      {"city can tho", {"cities.city=Can Tho<-can tho"}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.text;
}

// A mention names what it names alone, whatever words stand around it: a span that holds a word
// that names nothing alone (in lower case where it stands) which a candidate does not hold, with
// none of the words the candidate holds beyond it, drops that candidate ('at gate 22' no 'Gate
// 22A', 'in chitato' no 'Chita', 'sanya is' no 'Sanaa'), and a code holds no such word ('meet
// me' no 'ME'). The letters a value is judged by are those the mention writes: a one-letter word
// after a number is its letter only where a value writes that letter after that number
// ('building 3 i think'; 'unit 4 b' beside 'Unit 4B').
TEST(ResolveCatalogSpans, TheWordsAroundAMention) {
  using F = testing::FieldSpec;
  static const WrappedCatalog gates = catalog_of({F{
      "places", "place", SemanticType::kCategory, {"Gate 22", "Gate 22A", "Gate 22B", "Gate 23"}}});
  static const WrappedCatalog buildings = catalog_of({F{
      "places", "place", SemanticType::kCategory, {"Building 3", "Building 3A", "Building 3B"}}});
  static const WrappedCatalog units =
      catalog_of({F{"places", "place", SemanticType::kCategory, {"Unit 4", "Unit 4B"}}});
  static const WrappedCatalog rows = catalog_of(
      {F{"places",
         "place",
         SemanticType::kCategory,
         {"Department 2 Row 7", "Apartment 2 Row 7", "Niche 2 Row 7", "Department 3 Row 7"}}});
  static const WrappedCatalog cities = catalog_of({
      F{"cities",
        "city",
        SemanticType::kLocation,
        {"Chitato", "Chita", "Podgorica", "Sanya", "Sanaa", "Chicago", "Van"}},
      F{"cities", "code", SemanticType::kCode, {"AO", "RU", "ME", "US", "TR", "AT-4"}},
  });
  CatalogResolveOptions o;
  o.max_span_tokens = 6;
  const auto values = [&](const WrappedCatalog& catalog, std::string_view text) {
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(catalog, text, o);
    EXPECT_TRUE(r) << text;
    std::vector<std::string> out;
    if (r) {
      for (const CatalogCandidate& c : *r) out.push_back(c.resolver_candidate.name);
    }
    return out;
  };
  using V = std::vector<std::string>;
  const struct {
    const WrappedCatalog* catalog;
    const char* text;
    V named;
  } cases[] = {
      {&gates, "gate 22", {"Gate 22"}},
      {&gates, "gate 22 shut", {"Gate 22"}},
      {&gates, "meet at gate 22", {"Gate 22"}},
      {&gates, "gate 22 is shut", {"Gate 22"}},
      {&gates, "the gate 22", {"Gate 22"}},
      {&gates, "gate 22 at noon", {"Gate 22"}},
      {&gates, "go to gate 22 now", {"Gate 22"}},
      {&buildings, "building 3 i think", {"Building 3"}},
      {&units, "unit 4 b", {"Unit 4B"}},
      {&units, "is unit 4 b free", {"Unit 4B"}},
      {&rows, "department 2 row 7", {"Department 2 Row 7"}},
      {&rows, "send it to department 2 row 7", {"Department 2 Row 7"}},
      {&cities, "meet me in Chitato today", {"Chitato"}},
      {&cities, "Sanya is lovely", {"Sanya"}},
      // Read where the search stops early: 'route 66' would end it after the spans of two
      // words, and 'chicago' is read after 'to chicago' dropped what it found.
      {&cities, "meet at route 66 to chicago", {"Chicago"}},
      // A code in capitals is a code; a word of two languages keeps the span around it, in
      // which it is an ordinary word.
      {&cities, "meet ME", {"ME"}},
      {&cities, "at 4 pm", {}},
      {&cities, "hotels in van", {"Van"}},
  };
  for (const auto& c : cases) EXPECT_EQ(values(*c.catalog, c.text), c.named) << c.text;
}

// Within a batch the result is compacted once it grows past the pool and a slack; that keeps what
// sorting, de-duplicating and cutting at the batch's end would keep. The two-letter words are
// each the value of two fields and none is significant, so no word is held against another's
// value: one batch of more than 1300 candidates (of types without penalties, so the final
// rerank of a cut list and of the whole list agree). The text is in capitals but for its first
// word, so the function words among them ('in', 'to', 'is') are looked up as well: a text all in
// capitals says nothing by its case and reads as lower case.
TEST(ResolveCatalogSpans, CompactingWithinABatchKeepsTheBest) {
  std::vector<std::string> values;
  std::string text;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      const std::string v{a, b};
      if (v == "fc" || v == "ii" || v == "iv" || v == "ix" || v == "vi") continue;
      text += text.empty()
                  ? v
                  : std::string{static_cast<char>(a - 'a' + 'A'), static_cast<char>(b - 'a' + 'A')};
      text += ' ';
      values.push_back(v);
    }
  }
  const WrappedCatalog catalog = catalog_of({{"a", "kind", SemanticType::kCategory, values},
                                             {"b", "place", SemanticType::kLocation, values}});
  CatalogResolveOptions all;
  all.max_span_tokens = 1;
  all.top_n = std::numeric_limits<std::uint64_t>::max();
  ArgumentResult<std::vector<CatalogCandidate>> everything =
      resolve_catalog_spans(catalog, text, all);
  ASSERT_TRUE(everything);
  ASSERT_GE(everything->size(), 1300u);
  CatalogResolveOptions few = all;
  few.top_n = 10;
  ArgumentResult<std::vector<CatalogCandidate>> best = resolve_catalog_spans(catalog, text, few);
  ASSERT_TRUE(best);
  everything->resize(10);
  EXPECT_EQ(shown(*best), shown(*everything));
}

// A long text costs in proportion to its spans: with no eligible field it is cut into words and
// nothing else, however long the spans may be.
TEST(ResolveCatalogSpans, LongTextWithoutFields) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "customer acme corp 0045" + std::to_string(i % 97) + " ";
  CatalogResolveOptions o;
  o.max_span_tokens = std::numeric_limits<std::uint64_t>::max();
  o.table = "nowhere";
  ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(shop(), text, o);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}

// After a batch of two-word spans only an exact match (of the value, of an alias, or by the
// exact metric) ends the search, never the raw score alone: a misspelt two-word name that a
// prior lifts far above 12 still lets the single words be tried.
TEST(ResolveCatalogSpans, TwoWordSpansNeverStopOnRawScore) {
  const WrappedCatalog catalog = catalog_of({
      {"companies", "name", SemanticType::kEntityName, {"Globex Corporation", "Globex Corporate"}},
      {"brands", "brand", SemanticType::kEntityName, {"Globex", "Umbrella"}},
  });
  CatalogResolveOptions o;
  o.top_n = 10;
  o.priors = std::vector<Prior>{{"Globex Corporation", 1.0, std::nullopt, std::nullopt},
                                {"Globex Corporate", 1.0, std::nullopt, std::nullopt}};
  o.prior_options.max_raw_score_boost = 20.0;
  const std::string text = "globex corporaton";

  // The two-word batch alone, as the search runs and ranks it: its leader is far above 12 on
  // raw score, but matches neither exactly nor through an alias.
  ArgumentResult<std::vector<CatalogCandidate>> batch =
      resolve_catalog(catalog, text, text, text, o, CatalogResolveMode::kFullCascade, false);
  ASSERT_TRUE(batch);
  rerank_catalog_candidates(*batch, o.top_n, false);
  ASSERT_FALSE(batch->empty());
  const ResolverCandidate& leader = batch->front().resolver_candidate;
  EXPECT_GE(leader.raw_score, 12.0);
  EXPECT_LT(leader.features.exact, 1.0);
  EXPECT_FALSE(leader.matched_alias);
  EXPECT_NE(normalize_text(leader.name), text);

  ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(catalog, text, o);
  ASSERT_TRUE(r);
  const std::vector<std::string> found = shown(*r);
  EXPECT_TRUE(std::find(found.begin(), found.end(), "brands.brand=Globex<-globex") != found.end())
      << ::testing::PrintToString(found);
}

// Values of several numbered parts, each part named under its own word, in either order: a part's
// word that leads another part of a value names none of its parts ('sect 4b' no 'Sector 4
// Partition 4B'); the value a sentence writes whole comes before the values of its single parts;
// a list goes on under its part's word ('booth 8 c, 11b'); a value's number and letters are the
// part whose word leads them ('4B' for 'building 4 apartment 4b').
TEST(ResolveCatalogSpans, PartsUnderTheirOwnWords) {
  const std::vector<std::string> sectors = {"Building 2 Unit 4B",
                                            "Building 3 Unit 4B",
                                            "Sector 4 Partition 4B",
                                            "Sector 5 Partition 4B",
                                            "Unit 4B",
                                            "Partition 4B"};
  const std::vector<std::string> blocks = {"Block 5 Flat 12A", "Block 6 Flat 12A", "Flat 12A",
                                           "Block 6"};
  const std::vector<std::string> towers = {"Block 7 Seat 3C", "Block 7 Tower 12C",
                                           "Block 7 Tower 3C", "Tower 12C", "Unit 12C"};
  const std::vector<std::string> booths = {"Booth 8C", "Booth 11B", "Booth 5A"};
  const std::vector<std::string> codes = {"4B", "4C", "5B", "6A"};
  struct Case {
    const std::vector<std::string>* values;
    const char* text;
    std::set<std::string> first;  // the first answers, in any order
    std::set<std::string> found;  // among the rest
    std::set<std::string> never;
  };
  const Case cases[] = {
      {&sectors, "sect 4b and unit 4b", {"Unit 4B"}, {}, {"Sector 4 Partition 4B"}},
      {&sectors,
       "bldg 2 unit 4b and sect 5 partition 4b",
       {"Building 2 Unit 4B", "Sector 5 Partition 4B"},
       {},
       {"Sector 4 Partition 4B"}},
      {&blocks, "flat 12a in block 6", {"Block 6 Flat 12A"}, {"Block 6"}, {"Block 5 Flat 12A"}},
      {&towers,
       "where is block 7 tower 12c and blk 7 seat 3c",
       {"Block 7 Tower 12C", "Block 7 Seat 3C"},
       {},
       {"Block 7 Tower 3C"}},
      {&booths, "booth 8 c, 11b", {"Booth 8C"}, {"Booth 11B"}, {"Booth 5A"}},
      {&codes, "building 4 apartment 4b", {"4B"}, {}, {"4C"}},
      {&codes, "bldg 4 apartment 4b", {"4B"}, {}, {"4C"}},
  };
  CatalogResolveOptions o;
  o.top_n = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WrappedCatalog catalog =
        catalog_of({{"records", "place", SemanticType::kCategory, *c.values}});
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(catalog, c.text, o);
    ASSERT_TRUE(r);
    std::vector<std::string> values;
    for (const CatalogCandidate& candidate : *r)
      values.push_back(candidate.resolver_candidate.name);
    ASSERT_GE(values.size(), c.first.size()) << ::testing::PrintToString(values);
    const auto rest = values.begin() + static_cast<std::ptrdiff_t>(c.first.size());
    EXPECT_EQ(std::set<std::string>(values.begin(), rest), c.first)
        << ::testing::PrintToString(values);
    for (const std::string& v : c.found)
      EXPECT_NE(std::find(rest, values.end(), v), values.end()) << v;
    for (const std::string& v : c.never)
      EXPECT_EQ(std::find(values.begin(), values.end(), v), values.end()) << v;
  }
}

}  // namespace
}  // namespace vk::db
