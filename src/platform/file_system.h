// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as a program sees it: every operation that opens, creates, deletes or looks
// up a file, makes or removes a directory, changes or saves the working directory, or takes
// one of the run's locks goes through this one small interface, which the linker's RunContext
// carries. The real one
// (RealFiles) is the file layer of file.h; MemoryFileSystem (memory_file_system.h) holds
// files in memory for tests, with failures on demand.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace tamrosk2::platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // An existing file for reading, as InputFile::Open; nullptr when it cannot be opened.
  virtual std::unique_ptr<InputFile> OpenInput(std::string_view path) = 0;

  // A new empty file, as OutputFile::Create; nullptr when it cannot be created.
  virtual std::unique_ptr<OutputFile> CreateOutput(std::string_view path) = 0;

  // A new empty scratch file, as OutputFile::CreateScratch; nullptr when it cannot be
  // created or its name is a symbolic link.
  virtual std::unique_ptr<OutputFile> CreateScratch(std::string_view path) = 0;

  // The scratch file `path` of the working directory, held as LockedScratchFile::Take holds
  // it (waiting for another run that holds it); nullptr when it cannot be opened or created.
  virtual std::unique_ptr<LockedScratchFile> TakeScratch(std::string_view path) = 0;

  // Deletes a file; false when it could not be deleted.
  virtual bool Delete(std::string_view path) = 0;

  // Gives the file `from` the name `to` in one step, replacing a file of that name, as
  // RenameFile; false when that fails.
  virtual bool Rename(std::string_view from, std::string_view to) = 0;

  // What `path` stands for, as KindOf tells it; kNone when it cannot be looked at.
  virtual FileKind KindOf(std::string_view path) = 0;

  // The name under which an existing file or directory of that name is found, as
  // ResolveExisting finds it (ignoring case where the exact name does not exist); nothing when
  // there is none.
  virtual std::optional<std::string> ResolveExisting(std::string_view path) = 0;

  // Creates the directory `path` (its parent must exist), as MakeDirectory; false when that
  // fails, an existing directory of that name included.
  virtual bool MakeDirectory(std::string_view path) = 0;

  // Creates `path` and every directory missing above it, as MakeDirectories, appending the
  // names made to `created` (the topmost first) where one is given; false when it is not a
  // directory afterwards.
  virtual bool MakeDirectories(std::string_view path, std::vector<std::string>* created) = 0;

  // Removes the empty directory `path`; false when it could not be removed, one that holds
  // anything included.
  virtual bool RemoveDirectory(std::string_view path) = 0;

  // The working directory, or nothing when it cannot be told.
  virtual std::optional<std::string> CurrentDirectory() = 0;

  // Remembers the working directory, and makes it the working directory again; nothing, or
  // false, on failure.
  virtual std::optional<SavedDirectory> SaveDirectory() = 0;
  virtual bool RestoreDirectory(const SavedDirectory& saved) = 0;

  // Makes `path` the working directory; false when that fails.
  virtual bool ChangeDirectory(std::string_view path) = 0;

  // Locks the working directory for the rest of the process, as LockWorkingDirectory; false,
  // holding nothing, where no lock can be had.
  virtual bool LockWorkingDirectory() = 0;

  // True when both names lead to one existing file.
  virtual bool SameExistingFile(std::string_view a, std::string_view b) = 0;
};

// The operating system's file system, through the file layer. One for the whole process;
// never fails.
FileSystem& RealFiles();

}  // namespace tamrosk2::platform
