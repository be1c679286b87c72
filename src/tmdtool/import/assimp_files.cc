// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/assimp_files.h"

#include <assimp/DefaultIOSystem.h>

#include <assimp/IOStream.hpp>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tmdtool/import/model_paths.h"

namespace tamrosk2::tmdtool::import {
namespace {

// One file open for Assimp: reads, seeks and the size, as the C library's streams give them.
class InputStream final : public Assimp::IOStream {
 public:
  explicit InputStream(std::unique_ptr<platform::InputFile> file) : file_(std::move(file)) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    return file_->Read(buffer, size * count) / size;
  }

  size_t Write(const void*, size_t, size_t) override { return 0; }

  aiReturn Seek(size_t offset, aiOrigin origin) override {
    // A signed offset in an unsigned type, as Assimp hands it to fseek: negative from the end.
    int64_t by = static_cast<int64_t>(offset);
    bool moved = false;
    if (origin == aiOrigin_SET) moved = file_->Seek(by, platform::SeekFrom::kStart);
    if (origin == aiOrigin_CUR) moved = file_->Seek(by, platform::SeekFrom::kCurrent);
    if (origin == aiOrigin_END) {
      moved = file_->Size() >= 0 && file_->Seek(file_->Size() + by, platform::SeekFrom::kStart);
    }
    return moved ? aiReturn_SUCCESS : aiReturn_FAILURE;
  }

  size_t Tell() const override { return static_cast<size_t>(file_->Position()); }

  // 0 for a size that cannot be told, as Assimp's own streams give it.
  size_t FileSize() const override {
    int64_t size = file_->Size();
    return size < 0 ? 0 : static_cast<size_t>(size);
  }

  void Flush() override {}

 private:
  std::unique_ptr<platform::InputFile> file_;
};

// Assimp's default file system, which compares and names paths, with every file opened in
// `files`. A name that `files` holds but will not open as a file (a directory, a device) is
// left to the default one, which opens what the C library opens: the importer answers such a
// name (a buffer file that is a directory fails to be read) as it always has.
class FilesForAssimp final : public Assimp::DefaultIOSystem {
 public:
  FilesForAssimp(platform::FileSystem& files, const std::string& model, std::string& refused)
      : files_(files), model_(model), directory_(ModelDirectory(model)), refused_(refused) {}

  bool Exists(const char* path) const override {
    if (!Inside(path) || !Named(path)) return false;
    return files_.OpenInput(path) != nullptr || DefaultIOSystem::Exists(path);
  }

  Assimp::IOStream* Open(const char* path, const char* mode) override {
    // An importer writes nothing.
    if (std::strpbrk(mode, "wa+") != nullptr || !Inside(path) || !Named(path)) return nullptr;
    if (std::unique_ptr<platform::InputFile> file = files_.OpenInput(path)) {
      return new InputStream(std::move(file));
    }
    return DefaultIOSystem::Open(path, mode);
  }

 private:
  bool Named(const char* path) const { return NamedExactly(files_, path); }

  // True for the model file and for a name below its folder: the importers name the files a
  // model refers to by the model's directory and the name in the model ("models/" "../x.bin").
  bool Inside(std::string_view path) const {
    if (path == model_) return true;
    std::string_view name = path;
    if (name.starts_with(directory_)) name.remove_prefix(directory_.size());
    if (name.size() + directory_.size() == path.size() && FormOf(name) == NameForm::kInFolder) {
      return true;
    }
    if (refused_.empty()) refused_ = name.empty() ? path : name;
    return false;
  }

  platform::FileSystem& files_;
  std::string model_;
  std::string directory_;  // the model's, with its separator, or empty
  std::string& refused_;
};

}  // namespace

std::unique_ptr<Assimp::IOSystem> AssimpFiles(platform::FileSystem& files, const std::string& model,
                                              std::string& refused) {
  return std::make_unique<FilesForAssimp>(files, model, refused);
}

}  // namespace tamrosk2::tmdtool::import
