// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/dependency_log.h"

#include <algorithm>
#include <optional>

#include "platform/ascii_case.h"

namespace tamrosk2 {
namespace {

// "/a/b", "C:\a\b" and "\\server\share\a" are absolute; a drive-relative "C:a" counts as
// absolute too, being nothing a path from the starting directory could express.
bool IsAbsolute(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
#if defined(_WIN32)
  return path.size() >= 2 && path[1] == ':';
#else
  return false;
#endif
}

// Names as the file system compares them.
bool SameName(std::string_view a, std::string_view b) {
#if defined(_WIN32)
  // Windows compares names without regard to the case of ASCII letters.
  return platform::EqualIgnoringAsciiCase(a, b);
#else
  return a == b;
#endif
}

}  // namespace

DependencyLog::DependencyLog(platform::FileSystem& files, std::string startDirectory)
    : files_(&files), start_(platform::ResolvedComponents(startDirectory)) {}

std::string DependencyLog::FromDirectory(std::string_view directory, std::string_view path) const {
  std::string whole =
      IsAbsolute(path) ? std::string(path) : std::string(directory) + "/" + std::string(path);
  std::vector<std::string> parts = platform::ResolvedComponents(whole);
  std::string relative;
  if (parts.empty() || start_.empty() || !SameName(parts[0], start_[0])) {
    // Another drive: only the whole path leads there.
    for (size_t i = 0; i < parts.size(); ++i) relative += (i == 0 ? "" : "/") + parts[i];
    return relative.empty() || parts.size() == 1 ? relative + "/" : relative;
  }
  size_t common = 1;
  while (common < parts.size() && common < start_.size() &&
         SameName(parts[common], start_[common])) {
    ++common;
  }
  for (size_t i = common; i < start_.size(); ++i) relative += "../";
  for (size_t i = common; i < parts.size(); ++i) relative += parts[i] + "/";
  if (relative.empty()) return ".";
  relative.pop_back();
  return relative;
}

std::string DependencyLog::FromStart(std::string_view path) const {
  std::string start;
  for (size_t i = 0; i < start_.size(); ++i) start += (i == 0 ? "" : "/") + start_[i];
  return FromDirectory(start.empty() ? "/" : start, path);
}

void DependencyLog::Add(const platform::InputFile& file) {
  std::optional<std::string> here = files_->CurrentDirectory();
  std::string path = here ? FromDirectory(*here, file.foundName()) : file.foundName();
  auto same = [&](const std::string& recorded) { return SameName(recorded, path); };
  if (std::none_of(paths_.begin(), paths_.end(), same)) paths_.push_back(path);
}

}  // namespace tamrosk2
