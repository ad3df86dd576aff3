// libFuzzer target: every value and name test of profiling on arbitrary bytes (values come from
// files and databases), and the profiling pass's shared-normal-form shape flags against the
// tests one by one. A crash, a sanitizer report or a difference aborts.
//
//   CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target profile_value_tests_fuzzer
//   build/fuzz/tests/cpp/db/profile/profile_value_tests_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/normalize/normalize.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/contact_domain.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/field_profile.hpp"
#include "db/profile/semantic_type.hpp"
#include "db/profile/value_shapes.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace vk::db;

  const ValueShapeFlags expected = {
      is_boolean_like_value(text), is_numeric_like_value(text), is_temporal_like_value(text),
      is_code_like_value(text),    is_contact_like(text),       is_known_location(text),
      is_entity_like(text),        is_person_like(text),        is_named_thing_like(text)};
  check(value_shape_flags(text, vk::normalize_text(text)) == expected);
  check(expected.entity + expected.person + expected.named_thing <= 1);

  for (const ByteSpan& span : split_on_whitespace(text)) {
    check(span.start < span.end && span.end <= text.size());
  }
  (void)is_plausible_alias_text(text);
  (void)is_alias_worthy(text);
  (void)trim_to_alphanumeric(text);
  (void)has_person_name_casing(text);
  (void)has_named_thing_casing(text);
  (void)is_ymd_date(text, '-');

  if (const auto domain = contact_domain(text)) check(normalize_domain_name(*domain) == domain);
  if (const auto domain = normalize_domain_name(text)) {
    check(normalize_domain_name(*domain) == domain);  // a domain is its own normal form
  }

  (void)is_code_like_name(text);
  (void)is_alias_column_name(text);
  (void)is_secret_column_name(text);
  (void)is_identifier_column_name(text);
  return 0;
}
