/*
 * Decodes values from a byte view in little-endian form: fixed-width integers, floats and bools,
 * raw byte runs, UTF-8 strings led by a 64-bit length, enum tags and variant indexes. Each read
 * first checks remaining() against the bytes it needs and returns the shared end-of-data error
 * when short, so truncated input fails with one message. Range checks on bools, tags and variant
 * indexes return their own error text. BufferSink's overflow throws instead of returning an error.
 */
#include "core/base/codec.hpp"

#include <stdexcept>

#include "core/base/utf8.hpp"

namespace vk {

void BufferSink::overflow() {
  throw std::length_error("encoder wrote past the end of its buffer");
}

CodecError Decoder::end_of_data() {
  return CodecError{"io error: unexpected end of file"};
}

CodecResult<std::uint8_t> Decoder::read_u8() {
  if (remaining() < 1) return end_of_data();
  return static_cast<std::uint8_t>(data_[pos_++]);
}

CodecResult<bool> Decoder::read_bool() {
  if (remaining() < 1) return end_of_data();
  const auto b = static_cast<std::uint8_t>(data_[pos_++]);
  // Any byte other than 0 or 1 is refused, so a 2 reads as "... found 2".
  if (b > 1)
    return CodecError{"invalid u8 while decoding bool, expected 0 or 1, found " +
                      std::to_string(b)};
  return b == 1;
}

CodecResult<std::uint32_t> Decoder::read_u32() {
  if (remaining() < 4) return end_of_data();
  return take_le<std::uint32_t>();
}

CodecResult<std::int32_t> Decoder::read_i32() {
  if (remaining() < 4) return end_of_data();
  // The four bytes are read as unsigned and reinterpreted, so FF FF FF FF decodes to -1.
  return static_cast<std::int32_t>(take_le<std::uint32_t>());
}

CodecResult<std::uint64_t> Decoder::read_u64() {
  if (remaining() < 8) return end_of_data();
  return take_le<std::uint64_t>();
}

CodecResult<double> Decoder::read_f64() {
  if (remaining() < 8) return end_of_data();
  const std::uint64_t bits = take_le<std::uint64_t>();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

CodecResult<std::string_view> Decoder::read_raw(std::size_t n) {
  if (remaining() < n) return end_of_data();
  const std::string_view bytes = data_.substr(pos_, n);
  pos_ += n;
  return bytes;
}

CodecResult<std::string> Decoder::read_string() {
  VK_ASSIGN_OR_RETURN(const std::string_view bytes, read_string_view());
  return std::string(bytes);
}

CodecResult<std::string_view> Decoder::read_string_view() {
  if (remaining() < 8) return end_of_data();
  const std::uint64_t len = take_le<std::uint64_t>();
  // The length is compared while still 64-bit, so a length beyond size_t cannot wrap before the
  // check.
  if (len > remaining()) return CodecError{"io error: "};
  const std::string_view bytes = data_.substr(pos_, static_cast<std::size_t>(len));
  const Utf8Check check = validate_utf8(bytes);
  if (!check.ok) {
    if (check.incomplete())
      return CodecError{"string is not valid utf8: incomplete utf-8 byte sequence from index " +
                        std::to_string(check.valid_up_to)};
    return CodecError{"string is not valid utf8: invalid utf-8 sequence of " +
                      std::to_string(check.error_len) + " bytes from index " +
                      std::to_string(check.valid_up_to)};
  }
  // The position moves past the string only once it has passed UTF-8 validation.
  pos_ += bytes.size();
  return bytes;
}

CodecResult<bool> Decoder::read_tag() {
  if (remaining() < 1) return end_of_data();
  const auto t = static_cast<std::uint8_t>(data_[pos_++]);
  if (t > 1) return CodecError{"tag for enum is not valid, found " + std::to_string(t)};
  return t == 1;
}

CodecResult<std::uint32_t> Decoder::read_variant_index(std::uint32_t count) {
  if (remaining() < 4) return end_of_data();
  const std::uint32_t v = take_le<std::uint32_t>();
  // With count 3, indexes 0 to 2 are accepted and 3 gives the error.
  if (v >= count)
    return CodecError{"invalid value: integer `" + std::to_string(v) +
                      "`, expected variant index 0 <= i < " + std::to_string(count)};
  return v;
}

}  // namespace vk
