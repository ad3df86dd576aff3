/*
 * Builds a resolver snapshot for every resolvable field that has stored values, in the order of
 * the fields. For each field, the calling thread makes a working copy. It resamples distinct
 * values when the stored sample fell short, and mines aliases from other columns of the same table
 * when the list grew or was cut. ResolverBuilds then builds each copy on worker threads into the
 * field's own slot, so source reads stay on the calling thread while builds overlap them. The
 * ask_* functions announce to a read-ahead source the questions later reads will put.
 */
#include "db/assembly/field_resolvers.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/base/ascii.hpp"
#include "core/base/parallel.hpp"
#include "core/base/worker_group.hpp"
#include "db/assembly/build_timer.hpp"
#include "db/assembly/field_aliases.hpp"
#include "db/assembly/field_resolver.hpp"
#include "db/assembly/table_profile.hpp"
#include "db/model/catalog_runtime.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/field_profile.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// Upper bound on the pair rows asked per alias column; resolver_limits also keeps it at or below
// the values limit.
constexpr std::uint64_t kMaxPairRows = 50000;

// Start time used when no timings are collected, so the clock is never read.
constexpr std::chrono::nanoseconds kNoTime{0};

// The processor time the calling thread has used: what a build costs whatever else runs.
std::chrono::nanoseconds thread_cpu_time() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Whether the working copy mines aliases from its table's other columns (step 2), given that
// its final list grew or its stored sample was cut.
bool mines_aliases(const FieldProfile& w, const CatalogBuildConfig& config) {
  // Code fields mine only when their lower-cased name looks code-like and their name is not an
  // alias column's; entity names defer to is_entity_name_column.
  if (!w.eligibility.resolvable) return false;
  switch (w.semantic_type) {
    case SemanticType::kCode:
      // Lower-cased as everywhere else a name is tested: "SKU" mines as "sku" does
      // (docs/design.md, item 21).
      return is_code_like_name(ascii_lower(w.name)) && !is_alias_column_name(w.name);
    case SemanticType::kEntityName:
      return is_entity_name_column(w, config);
    default:
      return false;
  }
}

// One question per candidate, all with the same row limit; mining and ask_mining_ahead both build
// their questions here, so announced and actual reads agree.
std::vector<SourceQuestion> pair_questions(const FieldProfile& value,
                                           std::span<const AliasColumnCandidate> candidates,
                                           std::uint64_t pair_rows) {
  std::vector<SourceQuestion> questions;
  for (const AliasColumnCandidate& candidate : candidates) {
    questions.push_back({SourceQuestion::Kind::kValueAliasPairs, value.table, value.name,
                         candidate.field->name, pair_rows});
  }
  return questions;
}

// Linear search by name; a nullptr here means working_copy skips mining for the field.
const TableProfile* find_table(const CatalogModel& catalog, std::string_view name) {
  for (const TableProfile& t : catalog.tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// The indexes are built once from w and shared by every candidate, so aliases from several columns
// merge into the same entries. A failed read either ends the build or, with
// continue_on_sample_error, leaves its reason on the working copy and moves on to the next
// candidate.
Result<void> mine_resolver_aliases(FieldProfile& w, const TableProfile& table,
                                   const BuildSource& source, std::uint64_t pair_rows,
                                   const CatalogBuildConfig& config) {
  const std::vector<AliasColumnCandidate> candidates =
      alias_column_candidates(table.fields, w, config);
  if (source.reads_ahead()) source.ask_ahead(pair_questions(w, candidates, pair_rows));
  FieldAliasIndexes indexes(w);
  for (const AliasColumnCandidate& candidate : candidates) {
    const FieldProfile& c = *candidate.field;
    Result<std::vector<ValueAliasCount>> rows =
        source.value_alias_pairs(w.table, w.name, c.name, pair_rows);
    if (!rows) {
      if (!config.continue_on_sample_error) return std::move(rows).error();
      w.eligibility.reasons.push_back("resolver_alias_sample_error:" + c.name + ":" +
                                      rows.error().message());
      continue;
    }
    record_pair_sample(w, indexes, c, candidate.is_contact, *rows, PairRecording::kRecord);
  }
  return {};
}

// Steps 1 and 2 for one field with stored values: the working copy a resolver is built from.
// `field` is the stored field, which gains only the reason of a failed re-sample.
Result<FieldProfile> working_copy(const CatalogModel& catalog, FieldProfile& field,
                                  const BuildSource& source, const ResolverLimits& limits) {
  const CatalogBuildConfig& config = catalog.config;
  // The stored count before any resample, used below to tell whether the list grew.
  const std::uint64_t n = field.value_counts.size();
  std::optional<std::vector<ValueCount>> resampled;
  if (samples_again(field, limits)) {
    Result<ValueSample> sample =
        sample_distinct_values(source, field.table, field.name, limits.values);
    if (!sample) {
      if (!config.continue_on_sample_error) return std::move(sample).error();
      // The field keeps its stored values, and says why its resolver holds no more
      // (docs/design.md, item 31).
      field.eligibility.reasons.push_back("resolver_sample_error:" + sample.error().message());
    } else if (!sample->values.empty()) {
      // An empty resample is ignored, so the copy keeps the stored values.
      resampled = std::move(sample->values);
    }
  }

  FieldProfile w = field;
  if (resampled) w.value_counts = std::move(*resampled);

  // Example: 1000 stored values resampled to 5000 grew, so the field may mine; a list that stayed
  // at 1000 mines only when its stored stats were truncated.
  if (w.value_counts.size() > n || field.stats.truncated) {
    if (mines_aliases(w, config)) {
      if (const TableProfile* table = find_table(catalog, w.table)) {
        VK_TRY(mine_resolver_aliases(w, *table, source, limits.pair_rows, config));
      }
    }
  }
  return w;
}

// Builds resolvers from working copies into numbered slots: on worker threads fed through a
// short queue, so that at most a few working copies wait at any time, or on the calling thread
// when there is one thread (or no worker could start). The workers hold their seats
// (core/base/parallel.hpp), so the teams of the builds they run take only the seats left.
class ResolverBuilds {
 public:
  // Seats are claimed only for more than one thread; the worker count follows the seats granted,
  // and keep holds back only as many seats as workers actually started.
  ResolverBuilds(unsigned threads, std::size_t slots, BuildTimings* timings)
      : results_(slots),
        timings_(timings),
        seats_(WorkerSeats::claim(threads > 1 ? threads : 0)),
        workers_(seats_.size(), [this] { work(); }) {
    seats_.keep(workers_.size());
  }

  ResolverBuilds(const ResolverBuilds&) = delete;
  ResolverBuilds& operator=(const ResolverBuilds&) = delete;

  // Without finish (a failed read), the waiting copies are dropped unbuilt.
  ~ResolverBuilds() { stop(/*discard=*/true); }

  void add(std::size_t slot, FieldProfile working) {
    // With no workers the build runs inline on the caller's thread, with no queue or locking.
    if (workers_.size() == 0) {
      build(slot, working);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Bounds the queue at twice the worker count, so the caller blocks instead of holding many
    // working copies; a worker failure also wakes it.
    space_.wait(lock, [&] { return queue_.size() < 2 * workers_.size() || failure_; });
    // A worker's exception surfaces on the calling thread here; unwinding then runs the
    // destructor, which discards the queue.
    if (failure_) std::rethrow_exception(failure_);
    queue_.emplace_back(slot, std::move(working));
    work_.notify_one();
  }

  // Every slot filled; a worker's exception is rethrown here.
  std::vector<MappingPipelineSnapshot> finish() {
    // Without discard, workers drain every queued copy before they exit, so every slot is filled
    // unless a build threw.
    stop(/*discard=*/false);
    if (failure_) std::rethrow_exception(failure_);
    return std::move(results_);
  }

 private:
  void build(std::size_t slot, const FieldProfile& working) {
    // results_ is sized in the constructor and each slot is written by only one build, so
    // concurrent writes never reallocate or overlap.
    const std::chrono::nanoseconds start = timings_ != nullptr ? thread_cpu_time() : kNoTime;
    results_[slot] = build_field_resolver(working, working.value_counts);
    if (timings_ == nullptr) return;
    const std::chrono::nanoseconds spent = thread_cpu_time() - start;
    // A separate mutex for timings keeps timing updates from contending with the queue lock.
    std::lock_guard<std::mutex> lock(timings_mutex_);
    timings_->resolver_builds += spent;
  }

  void work() {
    for (;;) {
      std::pair<std::size_t, FieldProfile> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return !queue_.empty() || closed_; });
        // Workers exit only once the queue is empty after closing, or as soon as a failure is
        // recorded.
        if (queue_.empty() || failure_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        // Popping frees a place in the queue, so one caller blocked in add can proceed.
        space_.notify_one();
      }
      try {
        build(job.first, job.second);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first exception is kept. Clearing the queue and waking every waiter makes add
        // rethrow it, and this worker then waits only for stop.
        if (!failure_) failure_ = std::current_exception();
        queue_.clear();
        space_.notify_all();
      }
    }
  }

  void stop(bool discard) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      // Discarding drops copies not yet taken; jobs already running still finish before join
      // returns.
      if (discard) queue_.clear();
    }
    work_.notify_all();
    workers_.join();
  }

  std::vector<MappingPipelineSnapshot> results_;
  BuildTimings* timings_;
  std::mutex timings_mutex_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable space_;
  std::deque<std::pair<std::size_t, FieldProfile>> queue_;
  bool closed_ = false;
  std::exception_ptr failure_;
  WorkerSeats seats_;    // one per worker, given back after they are joined
  WorkerGroup workers_;  // last: started once everything they use is in place
};

}  // namespace

ResolverLimits resolver_limits(const CatalogBuildConfig& config) noexcept {
  // The larger of the two sample limits. Example: limits 1000 and 20000 give 20000 values and
  // 20000 pair rows; 100000 values give 50000 pair rows; 0 values give 1 pair row.
  const std::uint64_t values = std::max(config.sample_limit, config.resolver_sample_limit);
  return ResolverLimits{values, values == 0 ? 1 : std::min(values, kMaxPairRows)};
}

std::vector<AliasColumnCandidate> alias_column_candidates(
    std::span<const FieldProfile> table_fields, const FieldProfile& value,
    const CatalogBuildConfig& config) {
  std::vector<AliasColumnCandidate> candidates;
  for (const FieldProfile& field : table_fields) {
    // Skips the value column itself by name; other columns qualify only when resolvable or
    // contact-like, and takes_aliases_from has the final say.
    if (field.name == value.name) continue;
    const bool contact = is_contact_column_name(field);
    if (!field.eligibility.resolvable && !contact) continue;
    // The candidates point into table_fields and are valid only while it lives.
    if (takes_aliases_from(value, field, contact, config)) candidates.push_back({&field, contact});
  }
  return candidates;
}

Result<std::vector<MappingPipelineSnapshot>> build_field_resolvers(CatalogModel& catalog,
                                                                   const TableSource& source,
                                                                   const BuildOptions& options) {
  const BuildSource build(source, options.threads);
  return build_field_resolvers(catalog, build, options);
}

Result<std::vector<MappingPipelineSnapshot>> build_field_resolvers(CatalogModel& catalog,
                                                                   const BuildSource& source,
                                                                   const BuildOptions& options) {
  Stopwatch stage(options.timings);
  const ResolverLimits limits = resolver_limits(catalog.config);
  std::vector<FieldProfile*> fields = resolvable_fields(catalog);
  // Fields without stored values get no resolver and no slot.
  std::erase_if(fields, [](const FieldProfile* f) { return f->value_counts.empty(); });
  // Every resample question is announced before any read starts.
  for (const FieldProfile* field : fields) ask_resample_ahead(source, *field, limits);
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(build_threads(options.threads), fields.size()));

  ResolverBuilds builds(threads, fields.size(), options.timings);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    Stopwatch inputs(options.timings);
    // Working copies are made one at a time on this thread; an error returns at once, and the
    // builds' destructor drops the queued copies.
    VK_ASSIGN_OR_RETURN(FieldProfile working, working_copy(catalog, *fields[i], source, limits));
    inputs.lap(&BuildTimings::resolver_inputs);
    builds.add(i, std::move(working));
  }
  std::vector<MappingPipelineSnapshot> resolvers = builds.finish();
  stage.lap(&BuildTimings::resolver_stage);
  return resolvers;
}

bool samples_again(const FieldProfile& field, const ResolverLimits& limits) noexcept {
  // Example: 800 stored values under a limit of 5000 with truncated coverage resample; 5000 stored
  // values, or untruncated coverage, do not.
  return field.value_counts.size() < limits.values && field.coverage.truncated;
}

void ask_resample_ahead(const BuildSource& source, const FieldProfile& field,
                        const ResolverLimits& limits) {
  if (!source.reads_ahead() || !field.eligibility.resolvable || field.value_counts.empty() ||
      !samples_again(field, limits)) {
    return;
  }
  // The probe records the questions sample_distinct_values would put; its result is thrown away
  // and only the questions are forwarded.
  const QuestionProbe probe;
  (void)sample_distinct_values(probe, field.table, field.name, limits.values);
  source.ask_ahead(probe.asked());
}

void ask_mining_ahead(const BuildSource& source, std::span<const FieldProfile> table_fields,
                      const CatalogBuildConfig& config) {
  if (!source.reads_ahead()) return;
  const ResolverLimits limits = resolver_limits(config);
  for (const FieldProfile& field : table_fields) {
    // Only stats.truncated is tested here, so a field that could mine only because a resample grew
    // its list is not announced ahead.
    if (field.value_counts.empty() || !field.stats.truncated || !mines_aliases(field, config)) {
      continue;
    }
    source.ask_ahead(pair_questions(field, alias_column_candidates(table_fields, field, config),
                                    limits.pair_rows));
  }
}

}  // namespace vk::db
