// core/scoring/query_reading.hpp
//
// How one resolution reads its text and what its answers copy, carried as one value from the
// caller through the passes to the evidence test: a caller that reads a text otherwise (a span
// of a sentence) says so once, and what a reading may add travels with it.
#pragma once

#include "core/scoring/evidence_words.hpp"
#include "core/scoring/finish.hpp"

namespace vk {

struct QueryReading {
  // What the answer copies of long names.
  NameCopies copies = NameCopies::kAll;
  // How the evidence test reads the text's designators (number_designators).
  DesignatorReading designators = DesignatorReading::kQuery;
};

}  // namespace vk
