// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX implementation of the file layer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/file.h"
#include "platform/terminal.h"

namespace tamrosk2::platform {
namespace {

bool IsDirectory(const std::string& native) {
  struct stat info;
  return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& native) {
  struct stat info;
  return lstat(native.c_str(), &info) == 0;
}

// The entry of `directory` that `component` names when case is ignored: an exact match
// first, else the first match in byte order.
std::optional<std::string> MatchEntry(const std::string& directory, std::string_view component) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  // A directory that could not be read for want of memory is no missing file.
  if (dir == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == component) {
      best = std::string(name);
      break;
    }
    if (EqualIgnoringAsciiCase(name, component) && (!best || name < *best)) {
      best = std::string(name);
    }
  }
  closedir(dir);
  return best;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Waits for an exclusive lock on `fd`. Returns false when the file system offers none.
bool LockExclusive(int fd) {
  int locked;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

// Opens an existing regular file (or a pipe) for reading, by its exact native name. A
// device is refused like a directory: /dev/zero never ends and a terminal waits for a
// keyboard. A FIFO opens without waiting for a writer; with none it reads as empty.
int OpenForReading(const std::string& native) {
  int fd = OpenRetrying(native.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// The size of the first read after an open or a jump: one page.
constexpr size_t kFirstFill = 4096;

// Reads up to `size` bytes at `offset`. The position of `fd` plays no part for a file that
// can be read in place; a pipe, which cannot, reads straight on from where it is.
ssize_t ReadAt(int fd, uint8_t* data, size_t size, int64_t offset) {
  ssize_t got;
  do {
    got = pread(fd, data, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0 && errno == ESPIPE) {
    do {
      got = read(fd, data, size);
    } while (got < 0 && errno == EINTR);
  }
  return got;
}

}  // namespace

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::optional<std::string> ResolveExisting(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return std::nullopt;

  std::vector<std::string_view> components;
  std::string_view rest = native;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) components.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (components.empty()) return std::nullopt;

  std::string found = native.front() == '/' ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) {
    std::string_view component = components[i];
    if (i + 1 == components.size() && component != "." && component != "..") {
      // A case-insensitive file system ignores trailing blanks and dots of the last name.
      size_t keep = component.find_last_not_of(" .");
      if (keep != std::string_view::npos) component = component.substr(0, keep + 1);
    }
    std::string candidate = found + std::string(component);
    if (component == "." || component == ".." || Exists(candidate)) {
      found = candidate;
    } else {
      std::optional<std::string> match = MatchEntry(found, component);
      if (!match) return std::nullopt;
      found += *match;
    }
    if (i + 1 < components.size()) found += '/';
  }
  return found;
}

bool SameExistingFile(std::string_view a, std::string_view b) {
  struct stat first, second;
  if (stat(NativePath(a).c_str(), &first) != 0) return false;
  if (stat(NativePath(b).c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---------------------------------------------------------------------------------------------
// InputFile

InputFile::InputFile(intptr_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}

InputFile::~InputFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::unique_ptr<InputFile> InputFile::Open(std::string_view path) {
  std::string native = NativePath(path);
  int fd = native.empty() ? -1 : OpenForReading(native);
  if (fd < 0 && errno == ENOENT) {
    if (std::optional<std::string> resolved = ResolveExisting(path)) {
      fd = OpenForReading(*resolved);
      native = std::move(*resolved);
    }
  }
  if (fd < 0) return nullptr;
  std::unique_ptr<InputFile> file(new InputFile(fd, std::string(path)));
  file->found_name_ = std::move(native);
  file->buffer_.resize(kBufferSize);
  return file;
}

bool InputFile::Refill() {
  if (handle_ < 0) {
    at_end_ = true;
    return false;
  }
  // A buffer that starts empty or small follows an open or a jump to a place outside the
  // buffer: reading then starts with one page and doubles with every refill that goes on
  // from there, up to the whole buffer. So a reader that jumps about (packets in the order
  // their groups list them, polygon records in the order of the MAT lines) costs a page per
  // jump rather than 64 KiB, and one that reads straight on soon moves 64 KiB a call.
  // A jump that read only what its reader asked for goes on from a page as well.
  size_t fill = std::min(buffer_.size(), std::max(kFirstFill, 2 * end_));
  buffer_start_ += static_cast<int64_t>(end_);
  next_ = 0;
  end_ = 0;
  ssize_t got = ReadAt(static_cast<int>(handle_), buffer_.data(), std::min(fill, buffer_.size()),
                       buffer_start_);
  if (got <= 0) {
    at_end_ = true;
    return false;
  }
  end_ = static_cast<size_t>(got);
  return true;
}

bool InputFile::SeekOutsideBuffer(int64_t target, size_t fill) {
  // The first page at the target (or what the reader asked for) comes with the jump itself:
  // one call, not a positioning and a read.
  if (fill == 0) fill = kFirstFill;
  ssize_t got;
  do {
    got = pread(static_cast<int>(handle_), buffer_.data(), std::min(fill, buffer_.size()),
                static_cast<off_t>(target));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // A file that cannot be read in place is positioned as it always was, or refuses.
    if (lseek(static_cast<int>(handle_), static_cast<off_t>(target), SEEK_SET) < 0) return false;
    got = 0;
  }
  buffer_start_ = target;
  next_ = 0;
  end_ = static_cast<size_t>(got);
  return true;
}

int64_t InputFile::Size() const {
  if (handle_ < 0) return memorySize_;
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

// ---------------------------------------------------------------------------------------------
// OutputFile

std::unique_ptr<OutputFile> OutputFile::Create(std::string_view path) {
  return CreateWithFlags(path, 0);
}

std::unique_ptr<OutputFile> OutputFile::CreateScratch(std::string_view path) {
  return CreateWithFlags(path, O_NOFOLLOW);
}

std::unique_ptr<OutputFile> OutputFile::CreateWithFlags(std::string_view path, int flags) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  // The memory comes first: running out of it must not leave an empty file behind.
  std::unique_ptr<OutputFile> file(new OutputFile(-1, std::string(path)));
  int fd = OpenRetrying(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | flags, 0666);
  if (fd < 0) return nullptr;
  file->handle_ = fd;
  return file;
}

bool OutputFile::WriteToSystem(const uint8_t* data, size_t size) {
  return WriteToDescriptor(static_cast<int>(handle_),
                           std::string_view(reinterpret_cast<const char*>(data), size));
}

bool OutputFile::CloseSystemFile() { return close(static_cast<int>(handle_)) == 0; }

// ---------------------------------------------------------------------------------------------
// LockedScratchFile

std::unique_ptr<LockedScratchFile> LockedScratchFile::Take(std::string_view path) {
  // The lock is on the file itself: an flock on the directory would be that directory's own
  // lock, which a run started there holds for its whole length. The file is opened without
  // emptying it, since the run that holds it may still be reading it back.
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  for (;;) {
    int fd = OpenRetrying(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (fd < 0) return nullptr;
    bool locked = LockExclusive(fd);
    std::unique_ptr<LockedScratchFile> file(new LockedScratchFile(fd, std::string(path)));
    // Without lock support the run goes on unlocked.
    if (!locked) return file;
    // The run that held the file deletes it before it lets go: the descriptor may name a
    // file that no longer has this name, and a run that came later may have made a new one.
    // Only the file that still bears the name is the one to hold.
    struct stat held, named;
    if (fstat(fd, &held) != 0) return file;
    if (lstat(native.c_str(), &named) == 0) {
      if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) return file;
    } else if (errno != ENOENT) {
      return file;
    }
  }
}

void LockedScratchFile::Release() {
  // The lock goes with the last descriptor of the open file: those of the writer and the
  // reader share it, so it cannot be released while either is open.
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::unique_ptr<OutputFile> LockedScratchFile::CreateSystemWriter() {
  int fd = static_cast<int>(handle_);
  // Only a file that holds something is emptied: some file systems take emptying a file as
  // the first step of replacing it and, when it is closed, write it all out at once, even
  // after it has been deleted. On ext4 that close took 6 ms of a run; bench/run --compare at
  // scale 1 with the file always emptied: 133.0 instead of 118.8 ms ungrouped, 149.9 instead
  // of 137.7 grouped (the same instructions).
  struct stat info;
  if (fstat(fd, &info) != 0 || (info.st_size != 0 && ftruncate(fd, 0) != 0) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    return nullptr;
  }
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  return std::unique_ptr<OutputFile>(new OutputFile(copy, path_));
}

std::unique_ptr<InputFile> LockedScratchFile::OpenSystemReader() {
  // The reader reads in place from offset 0, whatever the shared position.
  int copy = fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::unique_ptr<InputFile> file(new InputFile(copy, path_));
  file->buffer_.resize(InputFile::kBufferSize);
  return file;
}

// ---------------------------------------------------------------------------------------------
// Deleting and directories

namespace {

// The native form of a name in a buffer of its own, so that deleting and renaming take no
// memory and still work when none is left (cleaning up after running out of it). The system
// refuses a longer name anyway.
class NativeName {
 public:
  explicit NativeName(std::string_view path) {
    fits_ = path.size() < sizeof text_ && path.find('\0') == std::string_view::npos;
    if (!fits_) return;
    std::replace_copy(path.begin(), path.end(), text_, '\\', '/');
    text_[path.size()] = '\0';
  }
  // Nothing when the name does not fit: the system call is then not made.
  const char* get() const { return fits_ ? text_ : nullptr; }

 private:
  char text_[PATH_MAX];
  bool fits_ = false;
};

}  // namespace

bool DeleteFile(std::string_view path) {
  NativeName name(path);
  return name.get() != nullptr && unlink(name.get()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
  NativeName source(from), target(to);
  return source.get() != nullptr && target.get() != nullptr &&
         rename(source.get(), target.get()) == 0;
}

FileKind KindOf(std::string_view path) {
  struct stat info;
  if (path.empty() || lstat(NativePath(path).c_str(), &info) != 0) return FileKind::kNone;
  if (S_ISREG(info.st_mode)) return FileKind::kRegular;
  return S_ISDIR(info.st_mode) ? FileKind::kDirectory : FileKind::kOther;
}

bool MakeDirectory(std::string_view path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool RemoveDirectory(std::string_view path) {
  NativeName name(path);
  return name.get() != nullptr && rmdir(name.get()) == 0;
}

bool IsExistingDirectory(const std::string& native) { return IsDirectory(native); }

std::optional<std::string> CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<SavedDirectory> SavedDirectory::Save() {
  // A descriptor needs no path and so has no length limit; a directory that may not be read
  // is remembered by name instead.
  int fd = OpenRetrying(".", O_RDONLY | O_DIRECTORY);
  if (fd >= 0) return SavedDirectory(fd, "");
  std::optional<std::string> path = CurrentDirectory();
  if (!path) return std::nullopt;
  return SavedDirectory(-1, std::move(*path));
}

SavedDirectory::~SavedDirectory() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool SavedDirectory::Restore() const {
  if (handle_ >= 0) return fchdir(static_cast<int>(handle_)) == 0;
  return chdir(path_.c_str()) == 0;
}

bool ChangeDirectory(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  if (chdir(native.c_str()) == 0) return true;
  if (errno != ENOENT) return false;
  std::optional<std::string> resolved = ResolveExisting(path);
  return resolved && IsDirectory(*resolved) && chdir(resolved->c_str()) == 0;
}

bool LockWorkingDirectory() {
  // An flock on a second descriptor of a directory this process has locked already would
  // wait for ourselves; such a repeated lock (several runs in one process) is already held.
  // The locked descriptors stay open, so no other directory can take over their inodes.
  static std::mutex mutex;
  static std::vector<std::pair<dev_t, ino_t>> held;
  std::lock_guard<std::mutex> guard(mutex);
  int fd = OpenRetrying(".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  struct stat info;
  bool known = fstat(fd, &info) == 0;
  if (known &&
      std::find(held.begin(), held.end(), std::pair(info.st_dev, info.st_ino)) != held.end()) {
    close(fd);
    return true;
  }
  if (!LockExclusive(fd)) {
    close(fd);
    return false;
  }
  // The descriptor stays open on purpose: the lock lasts until the process ends, whether the
  // run completes or stops on a fault.
  if (known) held.emplace_back(info.st_dev, info.st_ino);
  return true;
}

}  // namespace tamrosk2::platform
