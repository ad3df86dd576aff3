// libFuzzer target: every alias generator of db/aliases over one field whose values are the
// input's lines, with checks that hold for any input: each alias belongs to an input value,
// aliases come in strictly ascending order of their normal forms, and the indexed value tests
// agree with the literal walk for every word and word prefix of every value.
//
//   CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target aliases_fuzzer
//   build/fuzz/tests/cpp/db/aliases/aliases_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "db/aliases/delimiter_aliases.hpp"
#include "db/aliases/demonym_aliases.hpp"
#include "db/aliases/location_abbreviation_aliases.hpp"
#include "db/aliases/location_code_aliases.hpp"
#include "db/aliases/location_prefix_aliases.hpp"
#include "db/aliases/qualifier_aliases.hpp"
#include "db/aliases/spelling_aliases.hpp"
#include "db/aliases/status_aliases.hpp"
#include "tests/cpp/reference/value_tests.hpp"

namespace {

using vk::db::GeneratedAlias;
using vk::db::ValueCount;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_output(const std::vector<GeneratedAlias>& aliases, const std::set<std::string>& values) {
  std::string previous;
  for (std::size_t i = 0; i < aliases.size(); ++i) {
    check(values.count(aliases[i].value) == 1);
    const std::string key = vk::normalize_text(aliases[i].alias);
    check(!key.empty() && (i == 0 || previous < key));
    previous = key;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2000) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ValueCount> values;
  std::set<std::string> texts;
  for (std::size_t start = 0; start <= bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    values.push_back({std::string(bytes.substr(start, end - start)), start % 7});
    texts.insert(values.back().value);
    start = end + 1;
  }
  const vk::db::ValueSet set(values);
  for (bool location : {false, true}) {
    check_output(vk::db::generate_qualifier_aliases(values, location, set), texts);
  }
  check_output(vk::db::generate_delimiter_aliases(values, set), texts);
  check_output(vk::db::generate_spelling_variant_aliases(values, set), texts);
  check_output(vk::db::generate_status_aliases(values, set), texts);
  check_output(vk::db::generate_location_prefix_aliases(values, set), texts);
  check_output(vk::db::generate_location_name_abbreviation_aliases(values, set), texts);
  check_output(vk::db::generate_location_demonym_aliases(values, set), texts);
  for (auto kind : {vk::db::LocationCodeKind::kCountry, vk::db::LocationCodeKind::kRegion}) {
    check_output(vk::db::generate_location_code_aliases(values, kind, set), texts);
  }

  const std::vector<std::string> members(set.members().begin(), set.members().end());
  for (const std::string& own : members) {
    const auto words = vk::reference::words_of(own);
    for (std::size_t n = 1; n <= words.size(); ++n) {
      for (const std::string_view key :
           {words[n - 1], std::string_view(own).substr(0, words[n - 1].end() - own.data())}) {
        if (key == own) continue;
        check(set.conflicts_wider(key, own) == vk::reference::wider_value_test(members, key, own));
        check(set.conflicts_prefix(key, own) ==
              vk::reference::prefix_value_test(members, key, own));
      }
    }
  }
  return 0;
}
