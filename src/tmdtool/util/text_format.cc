// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tamrosk2::tmdtool {

std::string FormatReal(double value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  // Without a format, to_chars gives the shortest text that reads back as the same double, so 0.1
  // stays "0.1".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string FormatFixed4(double value) {
  // Rounded once to an integer, which must fit a long long. The sign is kept apart because the
  // whole part may be 0: -0.05 becomes -500, then "-", "0" and "500" padded to "0500", so
  // "-0.0500".
  long long tenThousandths = std::llround(value * 10000);
  std::string sign = tenThousandths < 0 ? "-" : "";
  if (tenThousandths < 0) tenThousandths = -tenThousandths;
  std::string fraction = std::to_string(tenThousandths % 10000);
  return sign + std::to_string(tenThousandths / 10000) + "." +
         std::string(4 - fraction.size(), '0') + fraction;
}

std::string FormatSixDigits(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  // `digits` is the least width, filled with zeros: 0x1a with 4 gives "0x001a".
  std::snprintf(buffer, sizeof buffer, "0x%0*x", digits, value);
  return buffer;
}

namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not one.
size_t Utf8Length(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // `text` must not be empty, as this byte is read before any length check; the loop in JsonString
  // sees to that.
  unsigned first = byte(0);
  // No sequence starts with 0x80 to 0xBF, which only continue one, with 0xC0 or 0xC1, whose forms
  // are all overlong, or with 0xF5 and up.
  size_t length = first < 0x80                    ? 1
                  : first >= 0xC2 && first < 0xE0 ? 2
                  : first >= 0xE0 && first < 0xF0 ? 3
                  : first >= 0xF0 && first < 0xF5 ? 4
                                                  : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  if (length == 3 && first == 0xE0 && byte(1) < 0xA0) return 0;
  // 0xED 0xA0 0x80 would be U+D800, the first surrogate.
  if (length == 3 && first == 0xED && byte(1) >= 0xA0) return 0;
  if (length == 4 && first == 0xF0 && byte(1) < 0x90) return 0;
  // 0xF4 0x90 0x80 0x80 would be U+110000, one past the last code point.
  if (length == 4 && first == 0xF4 && byte(1) >= 0x90) return 0;
  return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
      ++i;
    } else if (size_t length = Utf8Length(text.substr(i)); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // U+FFFD replaces one bad byte, and reading goes on at the next: 0xE2 0x82 at the end of the
      // text gives two of them.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace tamrosk2::tmdtool
