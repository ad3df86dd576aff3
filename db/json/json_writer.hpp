// db/json/json_writer.hpp
//
// A compact JSON writer: tokens are appended to one growing byte string, with no whitespace
// between them and none at the end. Commas are placed by the writer; callers only open and
// close containers, name keys and write values.
//
// Layout of values:
//   string   in double quotes; `"` and `\` escaped with a backslash; U+0008, U+0009, U+000A,
//            U+000C, U+000D as \b \t \n \f \r; every other byte below 0x20 as \u00xx (lower-case
//            hex); everything else, U+007F, "/" and non-ASCII included, as its bytes unchanged.
//            The text is taken as it is: valid UTF-8 in gives valid UTF-8 out.
//   integer  decimal digits, "-" before a negative one.
//   float    NaN and the infinities as null; zero as 0.0 or -0.0; otherwise the shortest digits
//            that read back as the same double (std::to_chars, the nearest when two are equally
//            short), with decimal exponent E of the first digit: the plain form when
//            -5 <= E <= 15 (0.00001, 0.5, 123456.789, 1.0, 1000000000000000.0), else the
//            exponent form (1e-6, 1.5e-7, 1e+16, 2.5e+20, 5e-324).
//   bool     true / false; null as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::db::json {

void append_string(std::string& out, std::string_view text);
void append_float(std::string& out, double value);

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) noexcept : out_(out) {}

  void begin_object() {
    separate();
    out_.push_back('{');
    need_comma_ = false;
  }
  void end_object() {
    out_.push_back('}');
    need_comma_ = true;
  }
  void begin_array() {
    separate();
    out_.push_back('[');
    need_comma_ = false;
  }
  void end_array() {
    out_.push_back(']');
    need_comma_ = true;
  }
  // A key and its colon; the value written next belongs to it.
  void key(std::string_view name) {
    separate();
    append_string(out_, name);
    out_.push_back(':');
    need_comma_ = false;
  }
  // The same for a key known to need no escaping (a member name), written without a scan.
  void plain_key(std::string_view name) {
    separate();
    out_.push_back('"');
    out_.append(name);
    out_.append("\":", 2);
    need_comma_ = false;
  }

  void string(std::string_view text) {
    separate();
    append_string(out_, text);
    need_comma_ = true;
  }
  void u64(std::uint64_t value);
  void i64(std::int64_t value);
  void f64(double value) {
    separate();
    append_float(out_, value);
    need_comma_ = true;
  }
  void boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
    need_comma_ = true;
  }
  void null() {
    separate();
    out_.append("null");
    need_comma_ = true;
  }

 private:
  void separate() {
    if (need_comma_) out_.push_back(',');
  }

  std::string& out_;
  bool need_comma_ = false;
};

}  // namespace vk::db::json
