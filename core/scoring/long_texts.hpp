// core/scoring/long_texts.hpp
//
// LongTexts: what the scoring of hits reads of a resolver's long texts (kMinBytes or more),
// kept after the first query that needs it, so that a long value costs the queries after it a
// lookup instead of a pass over its bytes:
//
//   values    the ExactMatchTable entry of a normal form (found once by hashing the text);
//   evidence  the text read for the evidence and conflict tests (EvidenceText, every part);
//   metrics   the text read for the metrics of a hit that is scored (PreparedCandidate), made
//             when a hit of the text is first scored: the evidence test turns most away first.
//
// A hit carries a view of one of the resolver's own copies of its text: the BK-tree node (a
// fuzzy hit) or the lookup tables' store (a lookup hit, normal form or alias). The store knows
// those copies by address: it lists the long ones when it is made (the lookup tables' ones once
// the tables exist), so a view that lies elsewhere is never taken for one of them, and it
// belongs to one pipeline (LongTextsCell), whose texts never move or change while it lives.
// One entry serves every copy of a normal form. Entries are made on first use under a lock and
// never change afterwards.
//
// Memory: an entry holds the distinct tokens, numbers, pairs, designators and letter words of its
// text, its distinct trigrams with their counts, where each character first and last stands,
// and, for a text that is not ASCII, its scalar values: at most linear in the text and, but for
// those scalar values, usually far less. It is not counted by the resolver's memory estimate.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

struct LongText {
  LongText(std::string_view text, const std::vector<std::string>* values);

  // The candidate side of compute_metrics, made by the first caller.
  const PreparedCandidate& metrics() const;

  std::string_view text;
  const std::vector<std::string>* values;  // the ExactMatchTable entry; null for an alias text
  EvidenceText evidence;

 private:
  mutable std::mutex metrics_mutex_;
  mutable std::unique_ptr<const PreparedCandidate> metrics_;  // made under the mutex
};

class LongTexts {
 public:
  // Shorter texts are read per query: their cost is small next to a query's.
  static constexpr std::size_t kMinBytes = 1024;

  explicit LongTexts(const MappingPipeline& pipeline);
  LongTexts(const LongTexts&) = delete;
  LongTexts& operator=(const LongTexts&) = delete;

  // The entry of `text` when it views one of the pipeline's own long texts (the whole of it);
  // else nullptr, and the caller reads the text itself.
  const LongText* find(std::string_view text) const;

 private:
  // One per distinct text.
  struct Slot {
    std::string_view text;
    const std::vector<std::string>* values = nullptr;
    std::unique_ptr<const LongText> entry;  // made on first use
  };
  // One per copy of a text in the pipeline.
  struct Address {
    std::size_t slot;
    std::size_t size;
  };

  // Lists one copy (the caller holds the lock, or the store is being made).
  void add(std::string_view text) const;

  const MappingPipeline& pipeline_;
  mutable std::mutex mutex_;
  mutable bool lookup_texts_added_ = false;
  mutable std::vector<Slot> slots_;
  mutable HashMap<const char*, Address> by_address_;  // first byte of a copy
  mutable HashMap<const std::vector<std::string>*, std::size_t> by_values_;
};

// The pipeline's store, made by the first caller.
const LongTexts& long_texts(const MappingPipeline& pipeline);

}  // namespace vk
