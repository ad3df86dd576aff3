/*
 * Formats strings, floats and integers for JsonWriter, appending straight to the caller's output
 * string. append_string copies runs of plain bytes in bulk and finds the bytes to escape eight at
 * a time. append_float rewrites std::to_chars scientific output into the plain or exponent form.
 */
#include "db/json/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "db/json/swar.hpp"

namespace vk::db::json {
namespace {

// The escape of a byte that needs one, appended to `out`.
void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\r':
      out.append("\\r");
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, 6);
    }
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* run = p;  // start of the bytes not yet appended
  while (p != end) {
    // A whole 8-byte block with nothing to escape is passed over at once. A flagged block is
    // walked one byte, and the block test then resumes from the next byte. The last 0 to 7 bytes
    // always go byte by byte.
    if (end - p >= 8 && !detail::block_needs_attention(p)) {
      p += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (detail::byte_needs_attention(c)) {
      // The plain bytes since `run` go out as one piece before the escape.
      out.append(run, p);
      append_escape(out, c);
      run = p + 1;
    }
    ++p;
  }
  out.append(run, end);
  out.push_back('"');
}

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  if (value == 0.0) {
    out.append(std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)dd[d].
  char sci[32];
  const char* const sci_end =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  // Shortest round-trip output of a double has at most 17 significant digits, so 20 slots are
  // enough.
  char digits[20];
  int n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  int magnitude = 0;
  for (++p; p != sci_end; ++p) magnitude = magnitude * 10 + (*p - '0');
  const int e = negative_exponent ? -magnitude : magnitude;

  // Example: 123456.789 gives "1.23456789e+05", so the digits are 123456789, n is 9 and e is 5.
  // The point goes after the first six digits.
  if (e >= -5 && e <= 15) {
    if (e < 0) {
      // Example: e = -5 from "1e-05" gives "0.", then four zeros, then "1", which is 0.00001.
      out.append("0.");
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits, static_cast<std::size_t>(n));
    } else if (e < n - 1) {
      out.append(digits, static_cast<std::size_t>(e + 1));
      out.push_back('.');
      out.append(digits + e + 1, static_cast<std::size_t>(n - e - 1));
    } else {
      // Example: every digit falls before the point. "1e+00" gives "1", no padding zeros, then
      // ".0".
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(e - n + 1), '0');
      out.append(".0");
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out.push_back('e');
  out.push_back(negative_exponent ? '-' : '+');
  char exponent[4];
  // The exponent is written again from `magnitude` without leading zeros, so "1e-06" comes out as
  // 1e-6.
  out.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, magnitude).ptr);
}

void JsonWriter::u64(std::uint64_t value) {
  separate();
  // 20 bytes hold the longest u64, 18446744073709551615.
  char buf[20];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  need_comma_ = true;
}

void JsonWriter::i64(std::int64_t value) {
  separate();
  // 20 bytes also hold the longest i64, -9223372036854775808, including its sign.
  char buf[20];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  need_comma_ = true;
}

}  // namespace vk::db::json
