// db/aliases/variant_list.hpp
//
// The variants that one value proposes, in the order they were accepted, with the normal forms
// already taken. The person and organisation generators build one per value; it holds a few
// texts, so the seen set is a plain list searched from the front.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vk::db {

// One candidate text and its normal form, computed once.
struct NormalizedCandidate {
  std::string text;
  std::string normal;

  friend bool operator==(const NormalizedCandidate&, const NormalizedCandidate&) = default;
};

class VariantList {
 public:
  // Whether a variant with this normal form was accepted before.
  bool seen(std::string_view normal_form) const noexcept {
    return std::find(seen_.begin(), seen_.end(), normal_form) != seen_.end();
  }

  // Accepts `text` with its normal form; false (and nothing added) when the form was seen.
  bool push(std::string text, std::string normal_form) {
    if (seen(normal_form)) return false;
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

}  // namespace vk::db
