// SPDX-License-Identifier: GPL-3.0-or-later
// Files, directories and the working directory: the one place that talks to the operating
// system. The POSIX implementation lives in file_posix.cc; a Windows one can sit beside it
// behind this same header.
//
// Paths are handed over exactly as the user or a model file gave them. A backslash is a
// directory separator on every platform, and an existing file or directory that is not found
// by its exact name is looked up the way a case-insensitive file system would (see
// ResolveExisting).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrosk2::platform {

enum class SeekFrom { kStart, kCurrent };

// An input file opened for reading. All readers of one open file share its single read
// buffer, so one reader continues exactly where the previous one stopped while no read costs
// a system call per byte.
class InputFile {
 public:
  // Opens an existing regular file (or a pipe) for reading (other readers allowed). Returns
  // nullptr when the file does not exist, is a directory or a device (which may never end)
  // or cannot be opened. `path` is kept as the name that messages show.
  static std::unique_ptr<InputFile> Open(std::string_view path);

  // A file held in memory, for readers under test. With `size` (not below bytes.size())
  // it tells that size while only `bytes` can be read, like a disk whose reads fail there.
  // Never fails.
  static std::unique_ptr<InputFile> FromBytes(std::string_view bytes, std::string_view name = "",
                                              int64_t size = -1);

  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads one byte. Returns false at the end of the file or on a failed read; AtEnd() then
  // stays true until the next successful read.
  bool ReadByte(uint8_t& byte) {
    if (next_ < end_) {
      byte = buffer_[next_++];
      at_end_ = false;
      return true;
    }
    return Refill() && ReadByte(byte);
  }

  // The bytes already read ahead into the shared buffer from the read position on (none when
  // it is used up: ReadByte then refills it), so that a line reader can look for its line end
  // a block at a time. Skip(n) takes the first n of them, exactly as n ReadByte calls would;
  // n must not exceed their count. Cannot fail.
  const uint8_t* BufferedData() const { return buffer_.data() + next_; }
  size_t BufferedSize() const { return end_ - next_; }
  void Skip(size_t n) {
    next_ += n;
    if (n != 0) at_end_ = false;
  }

  // Reads up to `size` bytes; returns how many were read (fewer only at the end of the file
  // or on a failed read).
  size_t Read(void* destination, size_t size);

  // Moves the read position. Returns false (position unchanged) when the target lies before
  // the start of the file or the system refuses. Positions past the end are allowed; reads
  // there yield nothing.
  bool Seek(int64_t offset, SeekFrom from);

  // Seek(offset, SeekFrom::kStart) for a reader that goes on to read `bytes` bytes there: a
  // jump outside the buffer reads those (up to the buffer's size) with the jump, where Seek
  // reads a page. For runs of known length that lie apart (the packets of a group).
  bool SeekToRead(int64_t offset, size_t bytes);

  // The read position in bytes from the start of the file.
  int64_t Position() const { return buffer_start_ + static_cast<int64_t>(next_); }

  // The size of the file in bytes, or -1 when it cannot be told.
  int64_t Size() const;

  // True when the last read attempt found no byte.
  bool AtEnd() const { return at_end_; }

  const std::string& name() const { return name_; }
  // The name under which the file was really opened: the system's form of the name as given,
  // or the one found by ignoring case (see ResolveExisting); for a file in memory its name.
  const std::string& foundName() const { return found_name_; }

 private:
  friend class LockedScratchFile;
  InputFile(intptr_t handle, std::string name);
  bool Refill();
  // Positions the system's file at `target`, outside what the buffer holds, reading up to
  // `fill` bytes there where the system reads at a position in one call.
  bool SeekOutsideBuffer(int64_t target, size_t fill);
  bool SeekTo(int64_t target, size_t fill);

  static constexpr intptr_t kInMemory = -1;  // the handle of a file held in memory

  static constexpr size_t kBufferSize = 64 * 1024;

  intptr_t handle_;  // -1 for a file held in memory
  std::string name_;
  std::string found_name_;
  std::vector<uint8_t> buffer_;
  int64_t memorySize_ = 0;  // the size a file held in memory tells
  size_t next_ = 0;
  size_t end_ = 0;
  int64_t buffer_start_ = 0;  // file offset of buffer_[0]
  bool at_end_ = false;
};

// An output file, created empty (replacing any file of that name). Writes are buffered; the
// first failed write or flush is remembered, and Close() reports it.
class OutputFile {
 public:
  // Creates the file by its name as given (backslashes being separators). Returns nullptr
  // when it cannot be created. Without the memory for it, throws std::bad_alloc before the
  // file exists.
  static std::unique_ptr<OutputFile> Create(std::string_view path);

  // Creates a scratch file like Create, but never through a symbolic link of that name: a
  // link planted in a model's directory must not make a run overwrite the file it points to.
  // Returns nullptr for such a link.
  static std::unique_ptr<OutputFile> CreateScratch(std::string_view path);

  // A file held in memory, for tests: what is flushed is appended to `contents`, and a write
  // beyond `limit` bytes in all fails like one to a full disk. Never fails.
  static std::unique_ptr<OutputFile> InMemory(std::shared_ptr<std::string> contents,
                                              std::string_view name, uint64_t limit);

  // Flushes and closes; a file that is destroyed without Close() is still flushed, so that
  // what a run wrote before a fault is in the file it leaves behind.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t size);

  // Writes the buffer out. Returns false when this or any earlier write failed.
  bool Flush();

  // Flushes and closes the file. Returns false when any write, the flush or the close failed.
  bool Close();

  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }

 private:
  friend class LockedScratchFile;
  OutputFile(intptr_t handle, std::string name);
  // Create with extra flags of the system's open call (POSIX).
  static std::unique_ptr<OutputFile> CreateWithFlags(std::string_view path, int flags);

  // Writes all `size` bytes to the file, in memory or through the system's write call.
  // Returns false when any is not written.
  bool WriteOut(const uint8_t* data, size_t size);
  // The system's part: its write call, and its close. Return false on failure.
  bool WriteToSystem(const uint8_t* data, size_t size);
  bool CloseSystemFile();
  static constexpr size_t kBufferSize = 64 * 1024;

  intptr_t handle_;
  std::string name_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
  std::shared_ptr<std::string> memory_;  // the contents of a file held in memory
  uint64_t memoryLimit_ = 0;
};

// A scratch file of the working directory that runs take turns with: from before it is
// emptied until after it is deleted, one run at a time holds it. The lock is a leaf: a run
// that holds it waits for no other lock, so no two runs can wait for each other, and it is
// not the working directory's own lock (LockWorkingDirectory), which a run whose starting
// directory this is holds for its whole length.
class FileSystem;

class LockedScratchFile {
 public:
  // Waits until no other run holds the file `path` of the working directory, then holds it.
  // A file that another run deleted while this one waited is opened anew. Returns nullptr
  // when the file cannot be opened or created, or its name is a symbolic link. Where the file
  // system offers no lock the file is held unlocked, as the working directory is.
  static std::unique_ptr<LockedScratchFile> Take(std::string_view path);

  // The file `path` of `files`, held without a lock: for a file system that one run alone
  // uses (files held in memory). Never fails.
  static std::unique_ptr<LockedScratchFile> Unlocked(FileSystem& files, std::string_view path);

  // Releases the lock; a file not deleted stays, with everything written to it. The files of
  // CreateWriter and OpenReader must be gone first.
  ~LockedScratchFile();
  LockedScratchFile(const LockedScratchFile&) = delete;
  LockedScratchFile& operator=(const LockedScratchFile&) = delete;

  // The file emptied, for writing from its start. Returns nullptr when it cannot be emptied.
  std::unique_ptr<OutputFile> CreateWriter();

  // The file for reading from its start. Returns nullptr when it cannot be opened.
  std::unique_ptr<InputFile> OpenReader();

  // Deletes the file while it is still held. Returns false when it could not be deleted.
  bool Delete();

 private:
  LockedScratchFile(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  // The system's part of CreateWriter, OpenReader and the destructor.
  std::unique_ptr<OutputFile> CreateSystemWriter();
  std::unique_ptr<InputFile> OpenSystemReader();
  void Release();

  intptr_t handle_;              // POSIX: the locked descriptor; Windows: the mutex held, or -1
  std::string path_;             // the name as given
  FileSystem* files_ = nullptr;  // when held through a file system by name
};

// Deletes a file by its name as given. Returns false when it could not be deleted. Takes no
// memory on POSIX, so that it serves to clean up after running out of it.
bool DeleteFile(std::string_view path);

// Gives the file `from` the name `to`, replacing any file of that name in one step, so that a
// reader sees either the old file or the whole new one. Both names as given. Returns false
// when it could not be renamed (the file then keeps its old name). Takes no memory on POSIX.
bool RenameFile(std::string_view from, std::string_view to);

// What a name stands for, as the name itself shows it: a symbolic link is not followed.
enum class FileKind {
  kNone,       // nothing of that name (or it cannot be looked at)
  kRegular,    // a regular file
  kDirectory,  // a directory
  kOther,      // a device, a pipe, a socket or a symbolic link (Windows: a reparse point)
};

// The kind of `path` (its name as given). Cannot fail: what cannot be looked at is kNone.
FileKind KindOf(std::string_view path);

// Creates the directory `path` (its parent must exist). Returns false when it could not be
// created, an existing directory of that name included.
bool MakeDirectory(std::string_view path);

// Creates the directory `path` and any missing directory above it. Returns true when it
// exists as a directory afterwards. With `created`, the names of the directories it made are
// appended to it, the topmost first (even when it fails further down).
bool MakeDirectories(std::string_view path, std::vector<std::string>* created = nullptr);

// True when the native name `native` is an existing directory (or leads to one).
bool IsExistingDirectory(const std::string& native);

// Removes the empty directory `path` (its name as given). Returns false when it could not be
// removed, a directory that holds anything included. Takes no memory on POSIX.
bool RemoveDirectory(std::string_view path);

// The current working directory, or nothing when it cannot be told. There is no length limit.
std::optional<std::string> CurrentDirectory();

// A working directory kept to return to later, however long its path.
class SavedDirectory {
 public:
  // Remembers the current working directory. Returns nothing when it can be neither opened
  // nor named.
  static std::optional<SavedDirectory> Save();

  // A directory remembered by its name alone, for file systems other than the system's.
  // Never fails.
  static SavedDirectory Named(std::string path) { return SavedDirectory(-1, std::move(path)); }
  const std::string& path() const { return path_; }

  // The handle goes with the move; the one moved from keeps none. Never fail.
  SavedDirectory(SavedDirectory&& other) noexcept
      : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
  SavedDirectory& operator=(SavedDirectory&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(path_, other.path_);
    return *this;
  }
  ~SavedDirectory();

  // Makes the remembered directory the working directory again. Returns false on failure.
  bool Restore() const;

 private:
  SavedDirectory(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_;   // an open handle on the directory, or -1
  std::string path_;  // its name, when no handle could be had
};

// Makes `path` (relative to the current directory, or absolute) the working directory.
// Returns false when that fails.
bool ChangeDirectory(std::string_view path);

// Takes an exclusive advisory lock on the current working directory, held until the process
// ends, so that runs sharing a directory take turns with its scratch files; waits while another
// process holds it; a directory this process has locked already is not locked again. Adds no
// file. Returns false, holding nothing, when the file system offers no such lock: the caller
// then goes on unlocked.
bool LockWorkingDirectory();

// The name as the system sees it: every backslash becomes the system's separator.
std::string NativePath(std::string_view path);

// Looks up an existing file or directory whose exact name does not exist: trailing blanks and
// dots of the last component are dropped, and each component is matched against its
// directory's entries ignoring the case of ASCII letters (an exact match first, else the
// first match in byte order). Returns the native name found, or nothing.
std::optional<std::string> ResolveExisting(std::string_view path);

// True when both names lead to one existing file.
bool SameExistingFile(std::string_view a, std::string_view b);

// The absolute form of `path` seen from `directory`, with backslashes as separators and "."
// and ".." resolved by name (symbolic links are not followed). On Windows it is folded the way
// the file system compares names: ASCII letters in lower case, a drive or share as the root,
// trailing dots and blanks dropped.
std::string LexicalAbsolute(std::string_view directory, std::string_view path);

// `path` split at its separators ('/' or '\\') into its root, all before the first separator
// ("" for "/a", "C:" for "C:/a"), and the names after it, "." and ".." resolved by name: ".."
// removes the name before it but never the root.
std::vector<std::string> ResolvedComponents(std::string_view path);

// `path`, which begins with a separator, as "/a/b" with "." and ".." resolved by name; "/" for
// the root itself.
std::string ResolvedFromSlash(std::string_view path);

}  // namespace tamrosk2::platform
