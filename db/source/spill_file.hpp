// db/source/spill_file.hpp
//
// SpillFile: a temporary file that the counting of a large column writes its groups to, in
// parts by hash, and reads back one part at a time (group_counter.hpp).
//
// The file has no name: it is made with O_TMPFILE, or with mkostemp and unlinked at once, and
// opened with O_EXCL and O_CLOEXEC, so no other process can open it and it is gone when it is
// closed, whatever ends the process's use of it (where a file system refuses to remove an open
// file, its folder is given up). It is made in the first folder that takes it of those SQLite
// puts its own temporary files in, in SQLite's order: $SQLITE_TMPDIR, $TMPDIR, /var/tmp,
// /usr/tmp, /tmp and the current folder. So the scans spill where the SQL's sorter would (but
// for a folder set with SQLite's deprecated temp_store_directory pragma, which SQLite tries
// first).
//
// Layout. The file holds chunks, written one after another at its end. Each part of a class is
// a chain of chunks, each pointing back to the one written before it:
//
//   offset  size   field
//   0       8      offset of the part's previous chunk
//   8       8      size of the previous chunk, its header included (0: the chunk is the first)
//   16      ...    the chunk's bytes
//
// A part is read from its last chunk back to its first. Chunks read stay in the file until it is
// closed (punching them out cost a tenth of a large scan's time in the file system's books), so
// the file grows to all the bytes written to it (group_counter.hpp says how many).
//
// Errors. Every failure (no folder takes the file, a full disk, an I/O error, a chunk that does
// not read back as written) is reported as false and nothing else: the scan then leaves the
// question to the SQL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk::db {

// Where a chain of chunks ends: its last chunk. A size of 0 is the empty chain.
struct SpillChunk {
  std::uint64_t at = 0;
  std::uint64_t size = 0;
};

class SpillFile {
 public:
  static constexpr std::size_t kChunkHeader = 16;

  // The file, made in the first of `folders` that takes it; null when none does. Throws
  // std::bad_alloc, leaving nothing open, when memory runs out.
  static std::unique_ptr<SpillFile> create(std::span<const std::string> folders);
  // The folders SQLite makes its temporary files in, in its order.
  static std::vector<std::string> temporary_folders();

  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile();

  // Writes `chunk` (its first kChunkHeader bytes are room for the header, filled here) as the
  // next chunk of the chain that ends at `last`, and makes it the chain's end.
  bool append(SpillChunk& last, std::span<char> chunk);
  // The same for a chunk whose bytes are `pieces`, one after another (the header is written
  // before them here).
  bool append(SpillChunk& last, std::span<const std::string_view> pieces);
  // Reads the chunk `at` (at most `max_size` bytes, header included) into `chunk` and steps
  // `at` back to the chunk before it. The chunk's bytes follow kChunkHeader in `chunk`.
  bool read(SpillChunk& at, std::size_t max_size, std::string& chunk);

  // The bytes written so far.
  std::uint64_t size() const noexcept { return end_; }

 private:
  SpillFile() = default;
  // Writes the `size` bytes at `bytes` to the file at `at`.
  bool write_at(std::uint64_t at, const char* bytes, std::size_t size);

  int fd_ = -1;
  std::uint64_t end_ = 0;
};

}  // namespace vk::db
