// core/base/codec.hpp
//
// The little-endian binary codec of the stored formats. No magic, padding, alignment or checksum:
//
//   kind                        bytes
//   bool                        1: 0 false, 1 true (anything else is an error)
//   u32 / i32 / variant index   4
//   u64 (every length, count)   8
//   f64                         8: the IEEE 754 binary64 bit pattern
//   string                      u64 byte length n, then n bytes of UTF-8 (no terminator)
//   list / map                  u64 count n, then n elements (map: key then value)
//   optional                    tag byte 0 (absent) or 1 (present, value follows)
//
// The decoder never reads past its input and reports the first failure with one of these texts
// (the stored formats fix them; callers wrap them as serialization errors):
//
//   input ends inside a fixed-width value     "io error: unexpected end of file"
//   string length reaches past the end        "io error: "
//   string not UTF-8                          "string is not valid utf8: invalid utf-8 sequence of
//                                              {n} bytes from index {i}" / "string is not valid
//                                              utf8: incomplete utf-8 byte sequence from index {i}"
//                                              (i: offset within the string, n: maximal subpart)
//   bool byte other than 0 or 1               "invalid u8 while decoding bool, expected 0 or 1,
//                                              found {b}"
//   optional tag other than 0 or 1            "tag for enum is not valid, found {t}"
//   variant index out of range                "invalid value: integer `{v}`, expected variant
//                                              index 0 <= i < {count}"
//
// Counts read from input are untrusted: reserve_for() caps what a list or map reserves ahead of
// its elements at kMaxReserveBytes of element storage.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/result.hpp"

namespace vk {

struct CodecError {
  std::string text;
};

template <class T>
using CodecResult = BasicResult<T, CodecError>;

// A T kept at p as its bytes in the machine's order, not the codec's: for bytes that never leave
// the process (a scan's spill file).
template <class T>
T load_raw(const char* p) noexcept {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store_raw(char* p, T v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// Where an encoder's bytes go. StringSink appends them to a string, BufferSink copies them into
// a buffer of known size; ByteCounter only counts them. A writer written once over
// BasicEncoder<Sink> therefore gives both the exact size of its output (run with a ByteCounter)
// and the output itself, with nothing to keep in step.
class StringSink {
 public:
  explicit StringSink(std::string& out) noexcept : out_(out) {}
  static constexpr bool kCountsOnly = false;
  void append(const char* bytes, std::size_t n) { out_.append(bytes, n); }
  void push_back(char byte) { out_.push_back(byte); }

 private:
  std::string& out_;
};

// Writes into a buffer of known size, as a writer that counted its bytes first fills it: each
// write is a plain copy (a fixed-width value a single store), where appending to a string
// checks and updates its size on every call. Writing past the end throws std::length_error
// instead of writing outside the buffer.
class BufferSink {
 public:
  BufferSink(char* begin, std::size_t size) noexcept : at_(begin), end_(begin + size) {}
  static constexpr bool kCountsOnly = false;
  void append(const char* bytes, std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - at_)) overflow();
    if (n != 0) std::memcpy(at_, bytes, n);
    at_ += n;
  }
  void push_back(char byte) {
    if (at_ == end_) overflow();
    *at_++ = byte;
  }
  // Bytes of the buffer not written yet.
  std::size_t room() const noexcept { return static_cast<std::size_t>(end_ - at_); }

 private:
  [[noreturn]] static void overflow();

  char* at_;
  char* end_;
};

class ByteCounter {
 public:
  static constexpr bool kCountsOnly = true;
  void append(const char*, std::size_t n) noexcept { bytes_ += n; }
  void push_back(char) noexcept { ++bytes_; }
  std::uint64_t bytes() const noexcept { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// Writes encoded values into a sink. Callers writing into a string size it beforehand (reserve,
// or a BufferSink over a string of that size) to the count a ByteCounter run gave, so writing
// never reallocates.
template <class Sink>
class BasicEncoder {
 public:
  // True when the bytes are only counted: a writer may then skip work that changes only their
  // order, never their number.
  static constexpr bool kCountsOnly = Sink::kCountsOnly;

  template <class... Args>
  explicit BasicEncoder(Args&&... sink_args) noexcept : sink_(std::forward<Args>(sink_args)...) {}

  const Sink& sink() const noexcept { return sink_; }

  void write_u8(std::uint8_t v) { sink_.push_back(static_cast<char>(v)); }
  void write_bool(bool v) { write_u8(v ? 1 : 0); }
  void write_u32(std::uint32_t v) { write_le(v); }
  void write_i32(std::int32_t v) { write_le(static_cast<std::uint32_t>(v)); }
  void write_u64(std::uint64_t v) { write_le(v); }
  void write_f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    write_le(bits);
  }
  void write_raw(std::string_view bytes) { sink_.append(bytes.data(), bytes.size()); }
  void write_string(std::string_view s) {
    write_u64(s.size());
    sink_.append(s.data(), s.size());
  }
  // `n` u32 values back to back (no count).
  void write_u32_run(const std::uint32_t* values, std::size_t n) {
    if constexpr (kCountsOnly) {
      sink_.append(nullptr, 4 * n);
    } else if constexpr (std::endian::native == std::endian::little) {
      sink_.append(reinterpret_cast<const char*>(values), 4 * n);
    } else {
      for (std::size_t i = 0; i < n; ++i) write_u32(values[i]);
    }
  }
  template <class T, class WriteValue>
  void write_optional(const std::optional<T>& v, WriteValue write_value) {
    write_u8(v.has_value() ? 1 : 0);
    if (v) write_value(*v);
  }

 private:
  template <class U>
  void write_le(U v) {
    char bytes[sizeof(U)];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes, &v, sizeof(U));
    } else {
      for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    }
    sink_.append(bytes, sizeof(U));
  }

  Sink sink_;
};

// Encoder(out) appends to the string `out`; SizeCounter counts what the same writes would append.
using Encoder = BasicEncoder<StringSink>;
using SizeCounter = BasicEncoder<ByteCounter>;

// Reads encoded values from a byte string, front to back.
class Decoder {
 public:
  static constexpr std::size_t kMaxReserveBytes = 1 << 20;

  explicit Decoder(std::string_view data, std::size_t position = 0) noexcept
      : data_(data), pos_(position <= data.size() ? position : data.size()) {}

  std::size_t position() const noexcept { return pos_; }
  std::string_view data() const noexcept { return data_; }
  std::size_t remaining() const noexcept { return data_.size() - pos_; }

  CodecResult<std::uint8_t> read_u8();
  CodecResult<bool> read_bool();
  CodecResult<std::uint32_t> read_u32();
  CodecResult<std::int32_t> read_i32();
  CodecResult<std::uint64_t> read_u64();
  CodecResult<double> read_f64();
  // A length-prefixed UTF-8 string.
  CodecResult<std::string> read_string();
  // The same, checked alike, as a view of the input's bytes (nothing copied).
  CodecResult<std::string_view> read_string_view();
  // `count` u32 values appended to `out`; fails with the end of data, reading nothing, when the
  // input holds fewer. Callers reserve by their own rule before.
  template <class Vector>
  CodecResult<void> read_u32_run(std::uint64_t count, Vector& out) {
    if (count > remaining() / 4) return end_of_data();
    if (count == 0) return {};
    if constexpr (std::endian::native == std::endian::little &&
                  std::is_same_v<typename Vector::value_type, std::uint32_t> &&
                  std::is_same_v<Vector, std::vector<std::uint32_t>>) {
      // The run is in the input, so its size is bounded by the bytes at hand: one copy.
      const std::size_t old = out.size();
      out.resize(old + static_cast<std::size_t>(count));
      std::memcpy(out.data() + old, data_.data() + pos_, static_cast<std::size_t>(count) * 4);
      pos_ += static_cast<std::size_t>(count) * 4;
    } else {
      for (std::uint64_t i = 0; i < count; ++i) out.push_back(take_le<std::uint32_t>());
    }
    return {};
  }
  // Exactly n raw bytes (a fixed-width value such as a trigram).
  CodecResult<std::string_view> read_raw(std::size_t n);
  // An optional's tag: true when a value follows.
  CodecResult<bool> read_tag();
  // A u32 variant index below `count`.
  CodecResult<std::uint32_t> read_variant_index(std::uint32_t count);

  // How many elements of `element_size` bytes of storage a list or map of `count` elements may
  // reserve before reading them.
  static std::size_t reserve_for(std::uint64_t count, std::size_t element_size) noexcept {
    const std::size_t cap = kMaxReserveBytes / (element_size == 0 ? 1 : element_size);
    return count < cap ? static_cast<std::size_t>(count) : cap;
  }

  // Error values, for callers that check fixed-width runs in bulk.
  static CodecError end_of_data();

 private:
  template <class U>
  U take_le() noexcept {
    U v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, data_.data() + pos_, sizeof(U));
    } else {
      for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<U>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    }
    pos_ += sizeof(U);
    return v;
  }

  std::string_view data_;
  std::size_t pos_;
};

}  // namespace vk
