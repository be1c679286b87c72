// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/set_writer.h"

#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {
namespace {

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// What was renamed stays; the RSD files come last, so no set is left half made.
std::string CannotRename(const platform::AtomicWriteFault& fault) {
  return fault.path + ": cannot be renamed from " + fault.temporary;
}

}  // namespace

void WriteSetFiles(platform::FileSystem& files, const std::string& directory,
                   const std::vector<SetFile>& setFiles) {
  // Every name is made before the directory exists, and a directory made here that is still
  // empty is removed however this ends: on a failure, or on running out of memory (a throw),
  // since removing takes no memory. What was renamed stays, as after a failed rename.
  std::vector<FileToWrite> set;
  set.reserve(setFiles.size());
  for (const SetFile& file : setFiles) {
    set.push_back(
        {Join(directory, file.name), [&file](const TextSink& sink) { sink(file.bytes); }});
  }
  MadeDirectories made(files);
  if (!directory.empty() && !files.ResolveExisting(directory)) {
    made.names.push_back(directory);
    if (!files.MakeDirectory(directory)) {
      made.names.clear();
      throw Failure{kExitUsageOrIo,
                    directory + ": the directory does not exist and cannot be created"};
    }
  }
  WriteFileSet(files, set, CannotRename);
  made.keep = true;
}

}  // namespace tamrosk2::tmdtool
