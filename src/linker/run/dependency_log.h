// SPDX-License-Identifier: GPL-3.0-or-later
// The files a run read, for a dependency file: each by the name under which it was really
// opened, as a path from the starting directory with '/' separators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"

namespace tamrosk2 {

class DependencyLog {
 public:
  // `startDirectory`: the run's starting directory, absolute; `files` tells the working
  // directory whenever a file is recorded.
  DependencyLog(platform::FileSystem& files, std::string startDirectory);

  // Records `file`, which was opened from the current working directory. A file recorded
  // before is not recorded again (on Windows, whose file system found it by the name as
  // given, in whatever case its letters are spelt). Cannot fail: a working directory that cannot be
  // told leaves the name as it was opened.
  void Add(const platform::InputFile& file);

  // The files recorded, in the order in which they were first read.
  const std::vector<std::string>& paths() const { return paths_; }

  // `path`, named from the starting directory (or absolute), as a path from the starting
  // directory: '/' separators, "." and ".." resolved by name; a path on another drive stays
  // absolute.
  std::string FromStart(std::string_view path) const;

 private:
  std::string FromDirectory(std::string_view directory, std::string_view path) const;

  platform::FileSystem* files_;
  std::vector<std::string> start_;  // the starting directory's components
  std::vector<std::string> paths_;
};

}  // namespace tamrosk2
