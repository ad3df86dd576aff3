// core/base/sampled_hash.hpp
//
// SampledTextHash: a hash of a text that reads at most kWholeBytes of it. A text up to that
// length is hashed whole; a longer one by its length, both ends and evenly spaced pieces
// (kSampledBytes in all). Equal texts hash equally, so it serves any table of texts: texts that
// differ only between the pieces collide and are told apart by the table's equality test. For
// sets of texts that may be very long (a resolver's values, a pasted document among them),
// where hashing every text whole would cost each insertion its length. Texts up to 64 KiB are
// hashed whole, so only longer ones can be made to collide on purpose, and few of those fit in
// any data.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"

namespace vk {

struct SampledTextHash {
  static constexpr std::size_t kWholeBytes = std::size_t{64} << 10;
  static constexpr std::size_t kSampledBytes = 1024;
  static constexpr std::size_t kPieces = 16;
  static constexpr std::size_t kPieceBytes = kSampledBytes / kPieces;

  std::size_t operator()(std::string_view text) const noexcept {
    if (text.size() <= kWholeBytes) {
      return absl::Hash<absl::string_view>{}(absl::string_view(text.data(), text.size()));
    }
    // Pieces from the first byte to the last piece that ends at the text's end.
    std::array<char, kSampledBytes> sample;
    const std::size_t last_start = text.size() - kPieceBytes;
    for (std::size_t k = 0; k < kPieces; ++k) {
      const std::size_t start = k + 1 == kPieces ? last_start : last_start / (kPieces - 1) * k;
      std::copy_n(text.data() + start, kPieceBytes, sample.data() + k * kPieceBytes);
    }
    return absl::Hash<std::pair<std::size_t, absl::string_view>>{}(
        {text.size(), absl::string_view(sample.data(), sample.size())});
  }
};

}  // namespace vk
