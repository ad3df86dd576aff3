#include "core/scoring/long_texts.hpp"

#include "core/pipeline/lookup_tables.hpp"
#include "core/scoring/pipeline_access.hpp"

namespace vk {

LongText::LongText(std::string_view text, const std::vector<std::string>* values)
    : text(text), values(values), evidence(text, EvidenceParts::kAll) {}

const PreparedCandidate& LongText::metrics() const {
  // A construction that throws leaves nothing made, for the next caller to try again.
  const std::lock_guard<std::mutex> lock(metrics_mutex_);
  if (!metrics_) metrics_ = std::make_unique<const PreparedCandidate>(text);
  return *metrics_;
}

LongTexts::LongTexts(const MappingPipeline& pipeline) : pipeline_(pipeline) {
  for (const BkNode& node : pipeline.index.bk_tree.nodes())
    if (node.text.size() >= kMinBytes) add(node.text);
}

void LongTexts::add(std::string_view text) const {
  if (by_address_.contains(text.data())) return;
  const std::vector<std::string>* values = detail::values_for(pipeline_, text);
  std::size_t slot = slots_.size();
  if (values != nullptr) {
    const auto [it, added] = by_values_.try_emplace(values, slot);
    slot = it->second;
    if (!added) {
      by_address_.emplace(text.data(), Address{slot, text.size()});
      return;
    }
  }
  slots_.push_back(Slot{text, values, nullptr});
  by_address_.emplace(text.data(), Address{slot, text.size()});
}

const LongText* LongTexts::find(std::string_view text) const {
  if (text.size() < kMinBytes) return nullptr;
  const std::lock_guard<std::mutex> lock(mutex_);
  auto it = by_address_.find(text.data());
  if (it == by_address_.end() && !lookup_texts_added_) {
    // The lookup tables are built by the first query past the exact pass; their texts are
    // listed once they exist: their own store, and the ExactMatchTable keys their normal forms
    // refer to.
    if (const LookupTables* tables = pipeline_.lookup_tables.get()) {
      for (const auto& [normal_form, values] : pipeline_.exact_match_table)
        if (normal_form.size() >= kMinBytes) add(normal_form);
      tables->texts.for_each([&](const std::string& stored) {
        if (stored.size() >= kMinBytes) add(stored);
      });
      lookup_texts_added_ = true;
      it = by_address_.find(text.data());
    }
  }
  if (it == by_address_.end() || it->second.size != text.size()) return nullptr;
  Slot& slot = slots_[it->second.slot];
  if (!slot.entry) {
    slot.entry = std::make_unique<const LongText>(slot.text, slot.values);
  }
  return slot.entry.get();
}

const LongTexts& long_texts(const MappingPipeline& pipeline) {
  return pipeline.long_texts.get_or_make([&] { return std::make_shared<LongTexts>(pipeline); });
}

}  // namespace vk
