// Readers for the Unicode Character Database files the tests compare against. The tests read
// the data themselves instead of trusting the generated tables, so a fault in the generator
// shows up here.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vk::ucd {

inline constexpr char32_t kCodePointCount = 0x110000;

inline std::string ucd_path(const std::string& name) {
  return std::string(VELKORIN_UCD_DIR) + "/" + name;
}

// The lines of a UCD file with comments and blank lines removed. Fails the test when the file
// cannot be read.
inline std::vector<std::string> ucd_lines(const std::string& name) {
  std::ifstream in(ucd_path(name));
  EXPECT_TRUE(in) << "cannot read " << ucd_path(name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

inline std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream stream(s);
  std::string part;
  while (std::getline(stream, part, sep)) parts.push_back(trim(part));
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

inline std::u32string hex_sequence(const std::string& s) {
  std::u32string out;
  std::stringstream stream(s);
  std::string item;
  while (stream >> item) out.push_back(static_cast<char32_t>(std::stoul(item, nullptr, 16)));
  return out;
}

// Membership of one property of a "range ; property" file (PropList, DerivedCoreProperties).
inline std::vector<bool> ucd_property(const std::string& file, const std::string& property) {
  std::vector<bool> member(kCodePointCount);
  for (const std::string& line : ucd_lines(file)) {
    const auto fields = split(line, ';');
    if (fields.size() < 2 || fields[1] != property) continue;
    const auto dots = fields[0].find("..");
    const auto first = std::stoul(fields[0].substr(0, dots), nullptr, 16);
    const auto last =
        dots == std::string::npos ? first : std::stoul(fields[0].substr(dots + 2), nullptr, 16);
    for (auto c = first; c <= last; ++c) member[c] = true;
  }
  return member;
}

// The fields of UnicodeData.txt that the tests need, for every code point (ranges expanded).
struct UnicodeDataFile {
  std::vector<std::string> category = std::vector<std::string>(kCodePointCount, "Cn");
  std::vector<std::uint8_t> combining_class = std::vector<std::uint8_t>(kCodePointCount);
  std::vector<char32_t> simple_lowercase = std::vector<char32_t>(kCodePointCount);     // 0: none
  std::vector<char32_t> simple_uppercase = std::vector<char32_t>(kCodePointCount);     // 0: none
  std::vector<std::string> decomposition = std::vector<std::string>(kCodePointCount);  // field 5
};

inline UnicodeDataFile read_unicode_data() {
  UnicodeDataFile data;
  char32_t range_first = 0;
  for (const std::string& line : ucd_lines("UnicodeData.txt")) {
    const auto f = split(line, ';');
    if (f.size() != 15) {
      ADD_FAILURE() << "bad UnicodeData line " << line;
      continue;
    }
    const auto c = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
    if (f[1].ends_with(", First>")) {
      range_first = c;
      continue;
    }
    const char32_t first = f[1].ends_with(", Last>") ? range_first : c;
    for (char32_t x = first; x <= c; ++x) data.category[x] = f[2];
    data.combining_class[c] = static_cast<std::uint8_t>(std::stoul(f[3]));
    data.decomposition[c] = f[5];
    if (!f[12].empty()) {
      data.simple_uppercase[c] = static_cast<char32_t>(std::stoul(f[12], nullptr, 16));
    }
    if (!f[13].empty()) {
      data.simple_lowercase[c] = static_cast<char32_t>(std::stoul(f[13], nullptr, 16));
    }
  }
  return data;
}

}  // namespace vk::ucd
