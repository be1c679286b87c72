// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers and strings as text that reads the same in every locale.
#pragma once

#include <string>
#include <string_view>

namespace tamrosk2::tmdtool {

// The shortest decimal that reads back as `value` ("0.5", "-1", "0.05859375"). Never fails.
std::string FormatReal(double value);

// `value` rounded to four decimals, "0.5020" style. Never fails.
std::string FormatFixed4(double value);

// "0x2c" style, with at least `digits` hex digits. Never fails.
std::string Hex(unsigned value, int digits);

// `text` as a JSON string literal with its quotes; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace tamrosk2::tmdtool
