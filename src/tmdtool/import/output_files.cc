// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/output_files.h"

#include <memory>

#include "platform/file.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {
namespace {

std::string TemporaryName(const std::string& path) { return path + ".tmp"; }

void DeleteTemporaries(const std::vector<OutputFileSpec>& files, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) platform::DeleteFile(TemporaryName(files[i].path));
}

}  // namespace

void WriteOutputFiles(const std::vector<OutputFileSpec>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    std::string temporary = TemporaryName(files[i].path);
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::CreateScratch(temporary);
    if (!file) {
      DeleteTemporaries(files, 0, i);
      throw ImportError(temporary + ": cannot be created", 2);
    }
    try {
      files[i].write([&](std::string_view text) { file->Write(text.data(), text.size()); });
    } catch (...) {
      // Memory ran out: no temporary file stays behind on the way out.
      file.reset();
      DeleteTemporaries(files, 0, i + 1);
      throw;
    }
    if (!file->Close()) {
      DeleteTemporaries(files, 0, i + 1);
      throw ImportError(temporary + ": cannot be written", 2);
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (!platform::RenameFile(TemporaryName(files[i].path), files[i].path)) {
      DeleteTemporaries(files, i, files.size());
      throw ImportError(TemporaryName(files[i].path) + ": cannot be renamed to " + files[i].path,
                        2);
    }
  }
}

}  // namespace tamrosk2::tmdtool::import
