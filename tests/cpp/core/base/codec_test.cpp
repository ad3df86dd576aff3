/*
 * Tests that Encoder writes fixed-width values little-endian, and strings that Decoder reads back
 * exactly. It also checks that an encoder over a bounded buffer throws rather than write past the
 * buffer.
 */
#include "core/base/codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace vk {
namespace {

TEST(CodecTest, FixedWidthValuesRoundTripLittleEndian) {
  std::string bytes;
  Encoder out(bytes);
  out.write_u32(0x01020304);
  out.write_i32(-2);
  out.write_u64(UINT64_MAX);
  out.write_f64(-0.0);
  out.write_f64(std::numeric_limits<double>::quiet_NaN());
  out.write_string("Zürich");
  // The first 8 bytes are 0x01020304 and -2 in little-endian two's complement.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x03\x02\x01\xfe\xff\xff\xff", 8));
  Decoder in(bytes);
  EXPECT_EQ(*in.read_u32(), 0x01020304u);
  EXPECT_EQ(*in.read_i32(), -2);
  EXPECT_EQ(*in.read_u64(), UINT64_MAX);
  // signbit tells -0.0 apart from 0.0, which compare equal.
  EXPECT_TRUE(std::signbit(*in.read_f64()));
  EXPECT_TRUE(std::isnan(*in.read_f64()));
  EXPECT_EQ(*in.read_string(), "Zürich");
  EXPECT_EQ(in.remaining(), 0u);
  // A claimed count of 2^60 four-byte items reserves only 2^20 / 4 of them, while a small count
  // such as 3 is reserved as it is.
  EXPECT_EQ(Decoder::reserve_for(std::uint64_t{1} << 60, 4), (1u << 20) / 4);
  EXPECT_EQ(Decoder::reserve_for(3, 4), 3u);

  // A buffer sized by a counting run takes the same bytes; a write past its end throws.
  std::string sized(bytes.size(), '\0');
  // The sink gets one byte less than the full encoding, so the last write cannot fit.
  BasicEncoder<BufferSink> into(sized.data(), sized.size() - 1);
  into.write_u32(0x01020304);
  into.write_i32(-2);
  into.write_u64(UINT64_MAX);
  into.write_f64(-0.0);
  into.write_f64(std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(into.write_string("Zürich"), std::length_error);
  // The numbers take 4+4+8+8+8 = 32 bytes. The check runs 4 bytes further, into what the string
  // write put down before it threw.
  EXPECT_EQ(sized.substr(0, 36), bytes.substr(0, 36));
}

}  // namespace
}  // namespace vk
