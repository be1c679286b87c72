// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/names.h"

namespace tamrosk2::tmdtool {

// The RSD lines hand a name to the linker unchanged, so it holds no comment sign or line end,
// begins with nothing that the value scan skips, and has no directory part.
std::string NameProblem(const std::string& name) {
  if (name.empty()) return "it is empty";
  if (name.find_first_of(std::string("#\r\n\0/\\", 6)) != std::string::npos) {
    return "an RSD line cannot hold a '#', a line end, a NUL or a directory separator in a name";
  }
  if (name[0] == ' ' || name[0] == '\t' || name[0] == '=') {
    return "an RSD line drops blanks, tabs and '=' at the start of a name";
  }
  if (name.size() > 400) return "it is too long for an RSD line";
  return {};
}

}  // namespace tamrosk2::tmdtool
