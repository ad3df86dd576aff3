// libFuzzer target for the CSV reader and the delimiter sniffer: any file must read as records
// or stop at an error, every record returned must keep the reader's promises (the first
// record's field count throughout, valid UTF-8 in every field), and the records and the error
// must be exactly those of the plain byte-at-a-time reference reader.
//
//   CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target csv_reader_fuzzer
//   build/fuzz/tests/cpp/db/csv/csv_reader_fuzzer -max_total_time=300 corpus/
//
// The first input byte chooses the delimiter; the rest is the file, held in memory (memfd) and
// opened by its /proc path as any file would be.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/utf8.hpp"
#include "db/csv/csv_columns.hpp"
#include "db/csv/csv_delimiter.hpp"
#include "db/csv/csv_reader.hpp"
#include "tests/cpp/reference/csv_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr char kDelimiters[] = {',', ';', '\t', '|', ' ', '"'};
  const char delimiter = kDelimiters[data[0] % sizeof kDelimiters];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  (void)vk::db::sniff_csv_delimiter(file);

  const int fd = memfd_create("csv", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (!file.empty() && write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    std::abort();
  }
  auto opened = vk::db::ReadOnlyFile::open("/proc/self/fd/" + std::to_string(fd));
  if (!opened.has_value()) std::abort();
  vk::db::CsvReader reader(opened.value(), delimiter);
  std::vector<std::string> record;
  std::vector<std::string> header;
  std::size_t fields = 0;
  bool first = true;
  vk::reference::CsvOutcome outcome;
  while (true) {
    auto got = reader.next_record(record);
    if (!got.has_value()) outcome.error = got.error().text;
    if (!got.has_value() || !got.value()) break;
    outcome.records.push_back(record);
    if (record.empty()) std::abort();  // a record has at least one field
    if (first) {
      fields = record.size();
      header = record;
      first = false;
    } else if (record.size() != fields) {
      std::abort();
    }
    for (const std::string& field : record) {
      if (!vk::validate_utf8(field).ok) std::abort();
    }
  }
  close(fd);
  const vk::reference::CsvOutcome expected = vk::reference::CsvReader::read_all(file, delimiter);
  if (outcome.records != expected.records || outcome.error != expected.error) std::abort();
  for (const std::string& name : header) {
    auto found = vk::db::find_csv_column(header, name, "value_column", "fuzz.csv");
    if (!found.has_value() || found.value() >= header.size()) std::abort();
  }
  return 0;
}
