// db/aliases/text_arena.hpp
//
// Two helpers for the many short texts one alias collection keeps and orders. Internal to
// db/aliases.
//
//   TextArena    storage: each text is copied into large blocks, so keeping one costs no
//                allocation of its own, and the views handed out stay valid, unmoved, until
//                the arena is dropped (also across moves of the arena).
//   text_prefix  the first 8 bytes of a text as one number, for sorting texts in byte order
//                without following a pointer for most comparisons.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vk::db::detail {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  // A copy of `text` that lives as long as the arena.
  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    char* at = nullptr;
    if (text.size() > free_) {
      if (text.size() > kBlockSize / 4) {
        // A long text gets a block of its own; the current block stays in use.
        at = new_block(text.size());
        std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
      }
      next_ = new_block(kBlockSize);
      free_ = kBlockSize;
    }
    at = next_;
    std::memcpy(at, text.data(), text.size());
    next_ += text.size();
    free_ -= text.size();
    return {at, text.size()};
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  char* new_block(std::size_t size) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    return blocks_.back().get();
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t free_ = 0;
};

// The first 8 bytes of a text, big-endian, a shorter text padded with zero bytes. Two texts
// whose prefixes differ compare as their prefixes do; equal prefixes leave the order to the
// rest of the texts (a text and the same text with zero bytes appended have equal prefixes).
inline std::uint64_t text_prefix(std::string_view text) noexcept {
  std::uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < n; ++i) {
    prefix |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  }
  return prefix;
}

}  // namespace vk::db::detail
