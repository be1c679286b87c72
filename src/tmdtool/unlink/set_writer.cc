// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/set_writer.h"

#include "platform/file.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr const char* kTemporarySuffix = ".unlink~";

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

}  // namespace

bool WriteSetFiles(const std::string& directory, const std::vector<SetFile>& files,
                   std::string& error) {
  // Every name is made before the directory exists, and a directory made here that is still
  // empty is removed however this ends: on a failure, or on running out of memory (a throw),
  // since removing takes no memory. What was renamed stays, as after a failed rename.
  std::vector<FileToWrite> set;
  set.reserve(files.size());
  for (const SetFile& file : files) {
    set.push_back(
        {Join(directory, file.name), [&file](const TextSink& sink) { sink(file.bytes); }});
  }
  MadeDirectories made;
  if (!directory.empty() && !platform::ResolveExisting(directory)) {
    made.names.push_back(directory);
    if (!platform::MakeDirectory(directory)) {
      made.names.clear();
      error = directory + ": the directory does not exist and cannot be created";
      return false;
    }
  }
  FileSetFault fault;
  if (!WriteFileSet(set, kTemporarySuffix, fault)) {
    switch (fault.step) {
      case FileSetFault::Step::kCreate:
        error = fault.temporary + ": cannot be created";
        break;
      case FileSetFault::Step::kWrite:
        error = fault.temporary + ": cannot be written";
        break;
      case FileSetFault::Step::kRename:
        // What was renamed stays; the RSD files come last, so no set is left half made.
        error = fault.path + ": cannot be renamed from " + fault.temporary;
        break;
    }
    return false;
  }
  made.keep = true;
  return true;
}

}  // namespace tamrosk2::tmdtool
