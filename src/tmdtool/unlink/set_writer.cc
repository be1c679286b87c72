// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/set_writer.h"

#include <memory>

#include "platform/file.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr const char* kTemporarySuffix = ".unlink~";

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

}  // namespace

bool WriteSetFiles(const std::string& directory, const std::vector<SetFile>& files,
                   std::string& error) {
  // Every name is made before the directory or the first file exists, and guards remove the
  // temporary files not yet renamed and a directory made here that is still empty however this
  // ends: on a failure, or on running out of memory (a throw), since removing takes no memory.
  // What was renamed stays, as after a failed rename.
  std::vector<std::string> temporaries, targets;
  for (const SetFile& file : files) {
    targets.push_back(Join(directory, file.name));
    temporaries.push_back(targets.back() + kTemporarySuffix);
  }
  bool make = !directory.empty() && !platform::ResolveExisting(directory);
  if (make && !platform::MakeDirectory(directory)) {
    error = directory + ": the directory does not exist and cannot be created";
    return false;
  }
  struct DirectoryRemover {
    const std::string* made;
    ~DirectoryRemover() {
      if (made != nullptr) platform::RemoveDirectory(*made);
    }
  };
  DirectoryRemover directoryRemover{make ? &directory : nullptr};
  size_t written = 0;  // the first `written` temporaries exist
  struct Remover {
    const std::vector<std::string>& paths;
    size_t& from;
    size_t& to;
    ~Remover() {
      for (; from < to; ++from) platform::DeleteFile(paths[from]);
    }
  };
  size_t renamed = 0;
  Remover remover{temporaries, renamed, written};
  for (size_t i = 0; i < files.size(); ++i) {
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateScratch(temporaries[i]);
    if (out == nullptr) {
      error = temporaries[i] + ": cannot be created";
      return false;
    }
    ++written;
    out->Write(files[i].bytes.data(), files[i].bytes.size());
    if (!out->Close()) {
      error = temporaries[i] + ": cannot be written";
      return false;
    }
  }
  for (; renamed < files.size(); ++renamed) {
    if (!platform::RenameFile(temporaries[renamed], targets[renamed])) {
      // What was renamed stays; the RSD files come last, so no set is left half made.
      error = targets[renamed] + ": cannot be renamed from " + temporaries[renamed];
      return false;
    }
  }
  directoryRemover.made = nullptr;
  return true;
}

}  // namespace tamrosk2::tmdtool
