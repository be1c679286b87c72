// SPDX-License-Identifier: GPL-3.0-or-later
// Path arithmetic that needs no system call.
#include "platform/file.h"

namespace tamrosk2::platform {

// Resolves "." and ".." on the text alone, so symbolic links are not followed. What stands before
// the first separator is kept as element 0, which is empty for a rooted path; ResolvedFromSlash
// skips that element and joins the others with slashes, and LexicalAbsolute roots a relative path
// before handing it over.
std::vector<std::string> ResolvedComponents(std::string_view path) {
  std::vector<std::string> kept;
  size_t rootEnd = path.find_first_of("/\\");
  kept.emplace_back(path.substr(0, rootEnd));
  std::string_view rest =
      rootEnd == std::string_view::npos ? std::string_view() : path.substr(rootEnd + 1);
  while (!rest.empty()) {
    size_t slash = rest.find_first_of("/\\");
    std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      // Element 0 is never removed, so ".." at the root has no effect: "/a/../../b" leaves an
      // empty element and "b".
      if (kept.size() > 1) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.emplace_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return kept;
}

std::string ResolvedFromSlash(std::string_view path) {
  std::vector<std::string> parts = ResolvedComponents(path);
  std::string result;
  for (size_t i = 1; i < parts.size(); ++i) {
    result += '/';
    result += parts[i];
  }
  return result.empty() ? "/" : result;
}

#if !defined(_WIN32)  // Windows folds case and drive names: file_win32.cc
std::string LexicalAbsolute(std::string_view directory, std::string_view path) {
  std::string whole = NativePath(path);
  // Rooted at '/' even when `directory` is not.
  if (whole.empty() || whole.front() != '/') whole = "/" + NativePath(directory) + "/" + whole;
  return ResolvedFromSlash(whole);
}
#endif

}  // namespace tamrosk2::platform
