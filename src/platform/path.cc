// SPDX-License-Identifier: GPL-3.0-or-later
// Path arithmetic that needs no system call.
#include <vector>

#include "platform/file.h"

namespace tamrosk2::platform {

#if !defined(_WIN32)  // Windows folds case and drive names: file_win32.cc
std::string LexicalAbsolute(std::string_view directory, std::string_view path) {
  std::string whole = NativePath(path);
  if (whole.empty() || whole.front() != '/') whole = NativePath(directory) + "/" + whole;

  std::vector<std::string_view> kept;
  std::string_view rest = whole;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string result;
  for (std::string_view part : kept) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}
#endif

}  // namespace tamrosk2::platform
