// core/base/text_arena.hpp
//
// TextArena: copies of many short texts, packed one after another in blocks that never move, so
// that a copy stays where it is until the arena goes, also when the arena is moved. Against a
// std::string per text, a copy costs no allocation of its own, no header and no room held in
// place for short texts; the texts of one arena are dropped together.
//
// Blocks start small and double, up to kLargestBlock, so that an arena of a few texts costs
// little; a text longer than the next block gets a block of its own size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vk {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;
  // Not copyable: views of the copies would still point into the original.
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // A copy of `text`, valid as long as the arena. The empty text is not copied.
  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) add_block(text.size());
    char* copy = next_;
    std::memcpy(copy, text.data(), text.size());
    next_ += text.size();
    left_ -= text.size();
    return {copy, text.size()};
  }

  // Takes back the room of `copy` when it is the last text stored (it must no longer be used).
  void take_back(std::string_view copy) noexcept {
    if (!copy.empty() && copy.data() + copy.size() == next_) {
      next_ -= copy.size();
      left_ += copy.size();
    }
  }

 private:
  static constexpr std::size_t kFirstBlock = 64;
  static constexpr std::size_t kLargestBlock = std::size_t{64} << 10;

  void add_block(std::size_t at_least) {
    const std::size_t size = std::max(at_least, next_block_);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
    next_block_ = std::min(kLargestBlock, 2 * next_block_);
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = kFirstBlock;
};

}  // namespace vk
