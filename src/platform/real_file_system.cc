// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system: each operation is the file layer's own, for POSIX and Windows alike.
#include "platform/file_system.h"

namespace tamrosk2::platform {
namespace {

// Holds no data of its own: every call passes its arguments straight to the file layer and returns
// that layer's result unchanged, failures included. State such as the working directory therefore
// lives below this object, not in it. RealFiles hands out the single instance.
class RealFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenInput(std::string_view path) override {
    return InputFile::Open(path);
  }
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override {
    return OutputFile::Create(path);
  }
  std::unique_ptr<OutputFile> CreateScratch(std::string_view path) override {
    return OutputFile::CreateScratch(path);
  }
  std::unique_ptr<LockedScratchFile> TakeScratch(std::string_view path) override {
    return LockedScratchFile::Take(path);
  }
  bool Delete(std::string_view path) override { return DeleteFile(path); }
  bool Rename(std::string_view from, std::string_view to) override { return RenameFile(from, to); }
  // The platform:: qualifier is needed wherever the member and the free function share a name:
  // unqualified, the call would find this member first and recurse without end.
  FileKind KindOf(std::string_view path) override { return platform::KindOf(path); }
  std::optional<std::string> ResolveExisting(std::string_view path) override {
    return platform::ResolveExisting(path);
  }
  bool MakeDirectory(std::string_view path) override { return platform::MakeDirectory(path); }
  // `created` may be null. Names are appended parent first as directories are made, so after a
  // false return it can still list those made before the failure.
  bool MakeDirectories(std::string_view path, std::vector<std::string>* created) override {
    return platform::MakeDirectories(path, created);
  }
  bool RemoveDirectory(std::string_view path) override { return platform::RemoveDirectory(path); }
  std::optional<std::string> CurrentDirectory() override { return platform::CurrentDirectory(); }
  std::optional<SavedDirectory> SaveDirectory() override { return SavedDirectory::Save(); }
  bool RestoreDirectory(const SavedDirectory& saved) override { return saved.Restore(); }
  bool ChangeDirectory(std::string_view path) override { return platform::ChangeDirectory(path); }
  bool LockWorkingDirectory() override { return platform::LockWorkingDirectory(); }
  bool SameExistingFile(std::string_view a, std::string_view b) override {
    return platform::SameExistingFile(a, b);
  }
};

}  // namespace

// The object is built on the first call and shared by all later ones; callers get a reference and
// do not own it.
FileSystem& RealFiles() {
  static RealFileSystem files;
  return files;
}

}  // namespace tamrosk2::platform
