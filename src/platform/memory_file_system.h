// SPDX-License-Identifier: GPL-3.0-or-later
// A file system held in memory, for tests: files seeded by name, a working directory, chosen
// failures (a name that cannot be opened, created or deleted; writes that fail after a number
// of bytes, as on a full disk; reads that stop short of the file's size, as on a failing
// disk), and a record of what was created and deleted. It knows no operating system.
//
// Names are taken as the file layer takes them: a backslash is a separator, a name that does
// not start with one is seen from the working directory, and "." and ".." are resolved by
// name. Names are compared exactly (no case folding). A directory exists when it was added or
// holds a file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tamrosk2::platform {

class MemoryFileSystem final : public FileSystem {
 public:
  // An empty file system whose working directory is "/". Never fails.
  MemoryFileSystem() = default;

  // Puts a file of these bytes at `path`, replacing any. Never fails.
  void Seed(std::string_view path, std::string_view bytes);
  // Makes a directory (and its parents) exist without a file in it. Never fails.
  void AddDirectory(std::string_view path);

  // The bytes of the file at `path` (as far as written and flushed), or nothing when there
  // is no such file. Never fails.
  std::optional<std::string> Contents(std::string_view path) const;
  bool Exists(std::string_view path) const { return Contents(path).has_value(); }

  // Every open, create, lock or delete of `path` fails from now on. Never fails.
  void FailOn(std::string_view path);
  // Files created at `path` from now on take only `bytes` bytes; a write past them fails.
  void LimitWrites(std::string_view path, uint64_t bytes);
  // Files opened at `path` from now on read only their first `bytes` bytes, though their
  // size is the whole file's.
  void CutReads(std::string_view path, uint64_t bytes);

  // The absolute names created (and emptied) and deleted so far, in order. Never fail.
  const std::vector<std::string>& created() const { return created_; }
  const std::vector<std::string>& deleted() const { return deleted_; }

  // The absolute form of `path` from the working directory. Never fails.
  std::string Absolute(std::string_view path) const;

  std::unique_ptr<InputFile> OpenInput(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateOutput(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateScratch(std::string_view path) override;
  std::unique_ptr<LockedScratchFile> TakeScratch(std::string_view path) override;
  bool Delete(std::string_view path) override;
  bool Rename(std::string_view from, std::string_view to) override;
  FileKind KindOf(std::string_view path) override;
  // The absolute name of a file or directory of exactly that name.
  std::optional<std::string> ResolveExisting(std::string_view path) override;
  bool MakeDirectory(std::string_view path) override;
  // As the real one, but `created` is given the absolute names.
  bool MakeDirectories(std::string_view path, std::vector<std::string>* created) override;
  bool RemoveDirectory(std::string_view path) override;
  std::optional<std::string> CurrentDirectory() override { return directory_; }
  std::optional<SavedDirectory> SaveDirectory() override;
  bool RestoreDirectory(const SavedDirectory& saved) override;
  bool ChangeDirectory(std::string_view path) override;
  bool LockWorkingDirectory() override { return true; }
  bool SameExistingFile(std::string_view a, std::string_view b) override;

 private:
  bool IsDirectory(const std::string& absolute) const;
  // True when a file, or a file or directory, lies below the directory `absolute`.
  bool HoldsFile(const std::string& absolute) const;
  bool HoldsAnything(const std::string& absolute) const;

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> directories_ = {"/"};
  std::set<std::string> failing_;
  std::map<std::string, uint64_t> writeLimits_;
  std::map<std::string, uint64_t> readLimits_;
  std::vector<std::string> created_;
  std::vector<std::string> deleted_;
  std::string directory_ = "/";
};

}  // namespace tamrosk2::platform
