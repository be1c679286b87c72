// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII case folding: names in model text that differ only in the case of ASCII letters are one
// name ("CUBE.RSD" is "cube.rsd"). Only the 26 bytes A-Z change; every other byte stays.
#pragma once

#include <string>
#include <string_view>

namespace tamrosk2 {

// `c` in lower case when it is an ASCII capital letter, else `c`. Never fails.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// `text` with its ASCII letters in lower case. Never fails.
inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace tamrosk2
