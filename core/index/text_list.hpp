// core/index/text_list.hpp
//
// TextList: the list of texts an index holds (position = id), shareable between indexes that
// hold the same texts. A pipeline's trigram, phonetic and initialism indexes each hold the normal
// forms of its values, and the alias index's lists each hold the alias texts; a snapshot stores
// every one of those lists, and the reader decodes a list once and hands it to every index whose
// stored list has the same bytes.
//
// Sharing is copy-on-write: copies share one list, and the first change through one copy (an
// index's insert) gives that copy a list of its own, so no index ever sees another's changes.
// Each copy is changed only by the thread that owns it; other copies may be read or dropped on
// other threads meanwhile. A holder that finds itself alone changes the list in place, after an
// acquire fence that orders the last reads of the holders gone (their release of the count)
// before the change.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vk {

class TextList {
 public:
  TextList() = default;
  // Adopts `texts` (implicit, so a list of texts converts where a TextList is taken).
  TextList(std::vector<std::string> texts)  // NOLINT(google-explicit-constructor)
      : texts_(texts.empty() ? nullptr
                             : std::make_shared<std::vector<std::string>>(std::move(texts))) {}

  TextList(std::initializer_list<std::string> texts) : TextList(std::vector<std::string>(texts)) {}

  const std::vector<std::string>& texts() const noexcept {
    static const std::vector<std::string> kEmpty;
    return texts_ ? *texts_ : kEmpty;
  }

  // The list to change, first copied when another holder shares it.
  std::vector<std::string>& to_change() {
    if (!texts_) {
      texts_ = std::make_shared<std::vector<std::string>>();
    } else if (texts_.use_count() > 1) {
      texts_ = std::make_shared<std::vector<std::string>>(*texts_);
    } else {
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *texts_;
  }

  // Whether both hold one list in memory (not merely equal texts).
  bool shares_with(const TextList& other) const noexcept {
    return texts_ != nullptr && texts_ == other.texts_;
  }

  friend bool operator==(const TextList& a, const TextList& b) {
    return a.texts_ == b.texts_ || a.texts() == b.texts();
  }

 private:
  // Never changed while shared (to_change copies first).
  std::shared_ptr<std::vector<std::string>> texts_;
};

}  // namespace vk
