// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII case folding of names, the way a case-insensitive file system compares them: only the
// 26 letters A-Z change, so the bytes of a Shift-JIS name above 0x7F stay as they are. Every
// name either program folds is a file's name or suffix (an RSD name before it is opened, ".glb"
// against ".GLB", a lookup that ignores case), so the one helper lives with the file layer,
// for the narrow names of POSIX and the wide ones of Windows alike.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace tamrosk2::platform {

template <typename Char>
requires std::is_integral_v<Char>
constexpr Char LowerAscii(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + 0x20) : c;
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// True when `a` and `b` differ at most in the case of ASCII letters.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace tamrosk2::platform
