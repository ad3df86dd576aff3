// db/aliases/candidates.hpp
//
// What the generators of names hand to the unambiguous-alias rule: a candidate with its normal
// form computed once, the variant list of one value (its candidates in the order accepted, with
// the normal forms already taken), and the collection of every value's candidates.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// One candidate text and its normal form, computed once.
struct NormalizedCandidate {
  std::string text;
  std::string normal;

  friend bool operator==(const NormalizedCandidate&, const NormalizedCandidate&) = default;
};

// The variants of one value. The person and organisation generators build one per value; it
// holds a few texts, so the seen set is a plain list searched from the front.
class VariantList {
 public:
  // Whether a variant with this normal form was accepted before.
  bool seen(std::string_view normal_form) const noexcept {
    return std::find(seen_.begin(), seen_.end(), normal_form) != seen_.end();
  }

  // Accepts `text` with its normal form; false (and nothing added) when the form was seen.
  bool push(std::string text, std::string normal_form) {
    if (seen(normal_form)) return false;
    if (texts_.empty()) {  // most values give a few
      texts_.reserve(4);
      seen_.reserve(4);
    }
    texts_.push_back(std::move(text));
    seen_.push_back(std::move(normal_form));
    return true;
  }

  // The accepted texts, and their normal forms at the same positions.
  const std::vector<std::string>& texts() const noexcept { return texts_; }
  const std::vector<std::string>& normal_forms() const noexcept { return seen_; }
  std::vector<std::string> take_texts() noexcept { return std::move(texts_); }

 private:
  std::vector<std::string> texts_;
  std::vector<std::string> seen_;
};

// The basic form of the unambiguous-alias rule with `test`, over candidates whose normal forms
// the generator computes itself: `propose(i, value, value_normal, add)` is called for every
// value whose normal form is not empty (`i` its position in `values`) and calls
// `add(candidate, candidate_normal)` for each of its candidates in order. `value_set` must have
// been built from `values`. Returns the candidate map, to be drained by an emitting step.
template <class Propose>
AliasCollector normalized_candidate_map(std::span<const ValueCount> values,
                                        const ValueSet& value_set, ValueTest test,
                                        Propose&& propose) {
  check_value_set_input(value_set, values.size());
  AliasCollector collector(test, &value_set);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    const std::string_view value = values[i].value;
    propose(i, value, normal, [&](std::string_view candidate, std::string_view candidate_normal) {
      collector.add_normalized(value, normal, candidate, candidate_normal);
    });
  }
  return collector;
}

}  // namespace vk::db
