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
  if (!directory.empty() && !platform::ResolveExisting(directory) &&
      !platform::MakeDirectory(directory)) {
    error = directory + ": the directory does not exist and cannot be created";
    return false;
  }
  std::vector<std::string> written;
  auto removeWritten = [&] {
    for (const std::string& path : written) platform::DeleteFile(path);
  };
  for (const SetFile& file : files) {
    std::string path = Join(directory, file.name) + kTemporarySuffix;
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateScratch(path);
    if (out == nullptr) {
      error = path + ": cannot be created";
      removeWritten();
      return false;
    }
    written.push_back(path);
    out->Write(file.bytes.data(), file.bytes.size());
    if (!out->Close()) {
      error = path + ": cannot be written";
      removeWritten();
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::string path = Join(directory, files[i].name);
    if (!platform::RenameFile(written[i], path)) {
      error = path + ": cannot be renamed from " + written[i];
      // What was renamed stays; the RSD files come last, so no set is left half made.
      written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(i));
      removeWritten();
      return false;
    }
  }
  return true;
}

}  // namespace tamrosk2::tmdtool
