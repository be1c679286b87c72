// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of OutputFile and LockedScratchFile that need no system call of their own: the
// write buffer, files held in memory, scratch files held through a file system by name, and
// making a path's directories. The system's side is in file_posix.cc
// and file_win32.cc.
#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/file_system.h"

namespace tamrosk2::platform {

// ---------------------------------------------------------------------------------------------
// OutputFile

OutputFile::OutputFile(intptr_t handle, std::string name)
    : handle_(handle), name_(std::move(name)), buffer_(kBufferSize) {}

std::unique_ptr<OutputFile> OutputFile::InMemory(std::shared_ptr<std::string> contents,
                                                 std::string_view name, uint64_t limit) {
  std::unique_ptr<OutputFile> file(new OutputFile(-1, std::string(name)));
  file->memory_ = std::move(contents);
  file->memoryLimit_ = limit;
  return file;
}

bool OutputFile::WriteOut(const uint8_t* data, size_t size) {
  if (!memory_) return WriteToSystem(data, size);
  uint64_t room = memoryLimit_ - std::min<uint64_t>(memoryLimit_, memory_->size());
  size_t take = static_cast<size_t>(std::min<uint64_t>(room, size));
  memory_->append(reinterpret_cast<const char*>(data), take);
  return take == size;
}

void OutputFile::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size >= kBufferSize) {
    Flush();
    if (!WriteOut(bytes, size)) failed_ = true;
    return;
  }
  if (used_ + size > kBufferSize) Flush();
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

bool OutputFile::Flush() {
  if (used_ > 0 && (handle_ != -1 || memory_)) {
    if (!WriteOut(buffer_.data(), used_)) failed_ = true;
    used_ = 0;
  }
  return !failed_;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Close() {
  if (handle_ == -1 && !memory_) return !failed_;
  Flush();
  if (memory_) {
    memory_.reset();
  } else {
    if (!CloseSystemFile()) failed_ = true;
    handle_ = -1;
  }
  return !failed_;
}

// ---------------------------------------------------------------------------------------------
// LockedScratchFile

std::unique_ptr<LockedScratchFile> LockedScratchFile::Unlocked(FileSystem& files,
                                                               std::string_view path) {
  std::unique_ptr<LockedScratchFile> file(new LockedScratchFile(-1, std::string(path)));
  file->files_ = &files;
  return file;
}

LockedScratchFile::~LockedScratchFile() {
  if (files_ == nullptr) Release();
}

std::unique_ptr<OutputFile> LockedScratchFile::CreateWriter() {
  return files_ != nullptr ? files_->CreateScratch(path_) : CreateSystemWriter();
}

std::unique_ptr<InputFile> LockedScratchFile::OpenReader() {
  return files_ != nullptr ? files_->OpenInput(path_) : OpenSystemReader();
}

bool LockedScratchFile::Delete() {
  return files_ != nullptr ? files_->Delete(path_) : DeleteFile(path_);
}

// ---------------------------------------------------------------------------------------------
// Directories

bool MakeDirectories(std::string_view path, std::vector<std::string>* created) {
  std::string native = NativePath(path);
  // Room for every name first, so that no directory is made and then not told.
  if (created != nullptr) {
    created->reserve(created->size() +
                     static_cast<size_t>(std::count(native.begin(), native.end(), '\\') +
                                         std::count(native.begin(), native.end(), '/')) +
                     1);
  }
  // Each directory from the top down; one that exists already or appears meanwhile is fine.
  for (size_t slash = native.find_first_of("\\/", 1);;
       slash = native.find_first_of("\\/", slash + 1)) {
    std::string part = native.substr(0, slash);
#if defined(_WIN32)
    bool drive = part.size() == 2 && part[1] == ':';
#else
    bool drive = false;
#endif
    if (!part.empty() && !drive && !IsExistingDirectory(part)) {
      if (MakeDirectory(part)) {
        if (created != nullptr) created->push_back(part);
      } else if (!IsExistingDirectory(part)) {
        return false;
      }
    }
    if (slash == std::string::npos) break;
  }
  return IsExistingDirectory(native);
}

}  // namespace tamrosk2::platform
