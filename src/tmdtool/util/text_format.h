// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers and strings as text that reads the same in every locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>


namespace tamrosk2::tmdtool {

// The shortest decimal that reads back as `value` ("0.5", "-1", "0.05859375"). Never fails.
std::string FormatReal(double value);

// `value` rounded to four decimals, "0.5020" style. Never fails.
std::string FormatFixed4(double value);

// `value` with six significant digits, printf's "%.6g" ("1024", "0.0125", "3.2767e+06").
// Never fails.
std::string FormatSixDigits(double value);

// "1 vertex", "2 vertices": the count and the word for it. Never fails.
std::string Plural(size_t n, const char* one, const char* many);

// The part of `path` behind its last slash or backslash. Never fails.
std::string BaseName(const std::string& path);

// "0x2c" style, with at least `digits` hex digits. Never fails.
std::string Hex(unsigned value, int digits);

// `text` as a JSON string literal with its quotes; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace tamrosk2::tmdtool
