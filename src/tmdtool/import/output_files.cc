// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/output_files.h"

#include <memory>

#include "platform/file.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {
namespace {

std::string TemporaryName(const std::string& path) { return path + ".tmp"; }

// Deletes the temporary files [from, to) however the writing ends, a throw included: deleting
// takes no memory, so running out of it leaves none behind.
struct TemporaryFiles {
  const std::vector<std::string>& names;
  size_t from = 0, to = 0;
  ~TemporaryFiles() {
    for (; from < to; ++from) platform::DeleteFile(names[from]);
  }
};

}  // namespace

void WriteOutputFiles(const std::vector<PlannedFile>& files) {
  // Every name is made before the first file exists.
  std::vector<std::string> temporaries;
  temporaries.reserve(files.size());
  for (const PlannedFile& planned : files) temporaries.push_back(TemporaryName(planned.path));
  TemporaryFiles written{temporaries};
  for (size_t i = 0; i < files.size(); ++i) {
    std::unique_ptr<platform::OutputFile> file =
        platform::OutputFile::CreateScratch(temporaries[i]);
    if (!file) throw ImportError(temporaries[i] + ": cannot be created", 2);
    written.to = i + 1;
    files[i].write([&](std::string_view text) { file->Write(text.data(), text.size()); });
    if (!file->Close()) throw ImportError(temporaries[i] + ": cannot be written", 2);
  }
  for (; written.from < files.size(); ++written.from) {
    if (!platform::RenameFile(temporaries[written.from], files[written.from].path)) {
      throw ImportError(
          temporaries[written.from] + ": cannot be renamed to " + files[written.from].path, 2);
    }
  }
}

}  // namespace tamrosk2::tmdtool::import
