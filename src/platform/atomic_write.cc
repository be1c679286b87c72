// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_write.h"

#include <memory>
#include <vector>

namespace tamrosk2::platform {
namespace {

// The temporary files [from, to) of a set, deleted however the writing ends; an empty name is
// a file written in place, which stays.
struct TemporaryFiles {
  FileSystem& files;
  const std::vector<std::string>& names;
  size_t from = 0, to = 0;
  ~TemporaryFiles() {
    for (; from < to; ++from) {
      if (!names[from].empty()) files.Delete(names[from]);
    }
  }
};

// The temporary name of each file, or an empty one for a file written in place.
std::vector<std::string> TemporaryNames(FileSystem& files, std::span<const AtomicFile> set) {
  std::vector<std::string> names;
  names.reserve(set.size());
  for (const AtomicFile& file : set) {
    bool inPlace = files.KindOf(file.path) == FileKind::kOther;
    names.push_back(inPlace ? std::string() : file.path + std::string(kTemporarySuffix));
  }
  return names;
}

}  // namespace

bool WriteAtomically(FileSystem& files, std::span<const AtomicFile> set, AtomicWriteFault& fault) {
  std::vector<std::string> temporaries = TemporaryNames(files, set);
  TemporaryFiles written{files, temporaries};
  auto stop = [&](AtomicWriteFault::Step step, size_t i) {
    fault.step = step;
    fault.index = i;
    fault.temporary = temporaries[i].empty() ? set[i].path : temporaries[i];
    fault.path = set[i].path;
    return false;
  };
  for (size_t i = 0; i < set.size(); ++i) {
    std::unique_ptr<OutputFile> file = temporaries[i].empty() ? files.CreateOutput(set[i].path)
                                                              : files.CreateScratch(temporaries[i]);
    if (!file) return stop(AtomicWriteFault::Step::kCreate, i);
    written.to = i + 1;
    // A throw closes `file` on its way out, before `written` deletes its temporary name:
    // Windows deletes no open file.
    set[i].write([&file](std::string_view bytes) { file->Write(bytes.data(), bytes.size()); });
    if (!file->Close()) return stop(AtomicWriteFault::Step::kWrite, i);
  }
  for (; written.from < set.size(); ++written.from) {
    size_t i = written.from;
    if (!temporaries[i].empty() && !files.Rename(temporaries[i], set[i].path)) {
      return stop(AtomicWriteFault::Step::kRename, i);
    }
  }
  return true;
}

}  // namespace tamrosk2::platform
