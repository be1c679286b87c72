// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_file_system.h"

#include <algorithm>

#include "platform/file.h"

namespace tamrosk2::platform {

// Keeps files as shared strings in a map keyed by absolute name: a path goes through Absolute
// first, and the lookups and the registered failures and limits use the result. A writer appends
// to the very string the map holds, so Contents sees what has been flushed, while a reader gets
// its bytes at the moment of opening. Relative names are resolved when a call is made, so a later
// ChangeDirectory does not move what was registered before.
std::string MemoryFileSystem::Absolute(std::string_view path) const {
  std::string whole(path);
  std::replace(whole.begin(), whole.end(), '\\', '/');
  if (whole.empty() || whole.front() != '/') whole = directory_ + "/" + whole;
  return ResolvedFromSlash(whole);
}

void MemoryFileSystem::Seed(std::string_view path, std::string_view bytes) {
  // A fresh string takes the place of the old one, so a writer still open on the old contents no
  // longer changes what the map shows.
  files_[Absolute(path)] = std::make_shared<std::string>(bytes);
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  while (absolute.size() > 1) {
    directories_.insert(absolute);
    // "/a/b" is cut to "/a"; there the last slash is at 0, and the minimum of 1 leaves "/", which
    // ends the loop.
    absolute.resize(std::max<size_t>(absolute.rfind('/'), 1));
  }
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  auto found = files_.find(Absolute(path));
  if (found == files_.end()) return std::nullopt;
  return *found->second;
}

void MemoryFileSystem::FailOn(std::string_view path) { failing_.insert(Absolute(path)); }

void MemoryFileSystem::LimitWrites(std::string_view path, uint64_t bytes) {
  writeLimits_[Absolute(path)] = bytes;
}

void MemoryFileSystem::CutReads(std::string_view path, uint64_t bytes) {
  readLimits_[Absolute(path)] = bytes;
}

bool MemoryFileSystem::IsDirectory(const std::string& absolute) const {
  if (directories_.count(absolute) != 0) return true;
  // A directory that holds a file.
  std::string prefix = absolute == "/" ? "/" : absolute + "/";
  // Keys are sorted, so the first one not below "/a/" is a file under "/a" if there is one. With
  // only "/ab" stored, the search lands on it and the prefix test rejects it.
  auto next = files_.lower_bound(prefix);
  return next != files_.end() && next->first.compare(0, prefix.size(), prefix) == 0;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenInput(std::string_view path) {
  std::string absolute = Absolute(path);
  auto found = files_.find(absolute);
  if (found == files_.end() || failing_.count(absolute) != 0) return nullptr;
  const std::string& bytes = *found->second;
  auto cut = readLimits_.find(absolute);
  if (cut == readLimits_.end()) return InputFile::FromBytes(bytes, path);
  return InputFile::FromBytes(std::string_view(bytes).substr(0, cut->second), path,
                              static_cast<int64_t>(bytes.size()));
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateOutput(std::string_view path) {
  std::string absolute = Absolute(path);
  if (failing_.count(absolute) != 0 || IsDirectory(absolute)) return nullptr;
  // For "/a" the last slash is at 0; keeping at least one character makes the parent "/" and not
  // an empty name.
  std::string parent = absolute.substr(0, std::max<size_t>(absolute.rfind('/'), 1));
  if (!IsDirectory(parent)) return nullptr;
  auto contents = std::make_shared<std::string>();
  files_[absolute] = contents;
  created_.push_back(absolute);
  auto limit = writeLimits_.find(absolute);
  return OutputFile::InMemory(std::move(contents), path,
                              limit == writeLimits_.end() ? UINT64_MAX : limit->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateScratch(std::string_view path) {
  return CreateOutput(path);
}

std::unique_ptr<LockedScratchFile> MemoryFileSystem::TakeScratch(std::string_view path) {
  // One run at a time uses a file system in memory: there is no other run to wait for.
  if (failing_.count(Absolute(path)) != 0) return nullptr;
  return LockedScratchFile::Unlocked(*this, path);
}

bool MemoryFileSystem::Delete(std::string_view path) {
  std::string absolute = Absolute(path);
  // The failure test comes before the erase, so a name set to fail keeps its file.
  if (failing_.count(absolute) != 0 || files_.erase(absolute) == 0) return false;
  deleted_.push_back(absolute);
  return true;
}

bool MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string source = Absolute(from), target = Absolute(to);
  auto found = files_.find(source);
  if (found == files_.end() || failing_.count(source) != 0 || failing_.count(target) != 0) {
    return false;
  }
  // The pointer is taken before the erase invalidates the iterator, and the target is set after
  // it, so renaming a file to itself keeps the file. A writer still open goes on filling it under
  // the new name.
  std::shared_ptr<std::string> contents = found->second;
  files_.erase(found);
  files_[target] = std::move(contents);
  return true;
}

std::optional<SavedDirectory> MemoryFileSystem::SaveDirectory() {
  return SavedDirectory::Named(directory_);
}

bool MemoryFileSystem::RestoreDirectory(const SavedDirectory& saved) {
  return ChangeDirectory(saved.path());
}

bool MemoryFileSystem::ChangeDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  // An empty path would resolve to the current directory and succeed, so it is refused by itself.
  if (path.empty() || failing_.count(absolute) != 0 || !IsDirectory(absolute)) return false;
  directory_ = absolute;
  return true;
}

bool MemoryFileSystem::SameExistingFile(std::string_view a, std::string_view b) {
  std::string first = Absolute(a);
  return first == Absolute(b) && files_.count(first) != 0;
}

}  // namespace tamrosk2::platform
