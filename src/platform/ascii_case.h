// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII case folding for the file layer, which looks up names the way a case-insensitive file
// system compares them: only the 26 letters A-Z change. The platform knows no format, so it
// keeps this one helper of its own beside the formats' (format/ascii.h), for the narrow names
// of POSIX and the wide ones of Windows alike.
#pragma once

namespace tamrosk2::platform {

// `c` in lower case when it is an ASCII capital letter, else `c`. Never fails.
template <typename Char>
constexpr Char LowerAscii(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + 0x20) : c;
}

}  // namespace tamrosk2::platform
