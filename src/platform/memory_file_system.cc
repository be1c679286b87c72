// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_file_system.h"

#include <algorithm>

#include "platform/file.h"

namespace tamrosk2::platform {

// The files, directories, failures and limits are all keyed by this form, so a path must pass
// through here before it is looked up. With the directory at "/a", "b\c" becomes "/a/b/c"; an
// empty path becomes the directory itself.
std::string MemoryFileSystem::Absolute(std::string_view path) const {
  std::string whole(path);
  std::replace(whole.begin(), whole.end(), '\\', '/');
  if (whole.empty() || whole.front() != '/') whole = directory_ + "/" + whole;
  return ResolvedFromSlash(whole);
}

// Puts a new string in place of an old one instead of changing it, so an output opened earlier
// keeps the string it had. The parents need no entry: IsDirectory finds them through the file.
void MemoryFileSystem::Seed(std::string_view path, std::string_view bytes) {
  files_[Absolute(path)] = std::make_shared<std::string>(bytes);
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  // "/a/b" enters "/a/b", then "/a"; the cut at the first slash leaves "/", of length 1, which
  // ends the loop without entering it.
  while (absolute.size() > 1) {
    directories_.insert(absolute);
    absolute.resize(std::max<size_t>(absolute.rfind('/'), 1));
  }
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  auto found = files_.find(Absolute(path));
  if (found == files_.end()) return std::nullopt;
  return *found->second;
}

// Holds for this exact path, not for what lies beneath it. Contents, Seed and KindOf pay it no
// heed.
void MemoryFileSystem::FailOn(std::string_view path) { failing_.insert(Absolute(path)); }

// CreateOutput looks the limit up as it opens the file, so it must be set before that.
void MemoryFileSystem::LimitWrites(std::string_view path, uint64_t bytes) {
  writeLimits_[Absolute(path)] = bytes;
}

void MemoryFileSystem::CutReads(std::string_view path, uint64_t bytes) {
  readLimits_[Absolute(path)] = bytes;
}

bool MemoryFileSystem::IsDirectory(const std::string& absolute) const {
  // One that was added, or one that holds a file.
  return directories_.count(absolute) != 0 || HoldsFile(absolute);
}

bool MemoryFileSystem::HoldsFile(const std::string& absolute) const {
  // The closing slash keeps "/ab/x" from counting as a file in "/a". In sorted order the first key
  // not below the prefix tells the answer.
  std::string prefix = absolute == "/" ? "/" : absolute + "/";
  auto next = files_.lower_bound(prefix);
  return next != files_.end() && next->first.starts_with(prefix);
}

bool MemoryFileSystem::HoldsAnything(const std::string& absolute) const {
  std::string prefix = absolute == "/" ? "/" : absolute + "/";
  // For the root the prefix is "/" itself, and upper_bound steps past such an entry, so that the
  // root does not count as its own content.
  auto next = directories_.upper_bound(prefix);
  return HoldsFile(absolute) || (next != directories_.end() && next->starts_with(prefix));
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenInput(std::string_view path) {
  std::string absolute = Absolute(path);
  auto found = files_.find(absolute);
  if (found == files_.end() || failing_.count(absolute) != 0) return nullptr;
  const std::string& bytes = *found->second;
  auto cut = readLimits_.find(absolute);
  if (cut == readLimits_.end()) return InputFile::FromBytes(bytes, path);
  // The whole size goes along with the shortened bytes: 100 bytes cut at 40 give 40 to read in a
  // file that still records a size of 100.
  return InputFile::FromBytes(std::string_view(bytes).substr(0, cut->second), path,
                              static_cast<int64_t>(bytes.size()));
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateOutput(std::string_view path) {
  std::string absolute = Absolute(path);
  if (failing_.count(absolute) != 0 || IsDirectory(absolute)) return nullptr;
  // For "/x" the last slash is at 0, and the minimum of 1 keeps "/" as the parent instead of an
  // empty string.
  std::string parent = absolute.substr(0, std::max<size_t>(absolute.rfind('/'), 1));
  if (!IsDirectory(parent)) return nullptr;
  // The map and the output share this string. An existing file gets a fresh, empty one, and its
  // path is noted as created again.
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
  // The failure test comes first, so a path set to fail keeps its file. A directory known only
  // through its files goes with the last of them.
  if (failing_.count(absolute) != 0 || files_.erase(absolute) == 0) return false;
  deleted_.push_back(absolute);
  return true;
}

bool MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string source = Absolute(from), target = Absolute(to);
  auto found = files_.find(source);
  // Only files can be moved. An existing file at the target is replaced, a directory there is not.
  if (found == files_.end() || failing_.count(source) != 0 || failing_.count(target) != 0 ||
      (files_.count(target) == 0 && IsDirectory(target))) {
    return false;
  }
  // Taken before the erase, which ends the iterator; this also lets a file be renamed to its own
  // name.
  std::shared_ptr<std::string> contents = found->second;
  files_.erase(found);
  files_[target] = std::move(contents);
  return true;
}

FileKind MemoryFileSystem::KindOf(std::string_view path) {
  std::string absolute = Absolute(path);
  if (files_.count(absolute) != 0) return FileKind::kRegular;
  return IsDirectory(absolute) ? FileKind::kDirectory : FileKind::kNone;
}

std::optional<std::string> MemoryFileSystem::ResolveExisting(std::string_view path) {
  if (KindOf(path) == FileKind::kNone) return std::nullopt;
  return Absolute(path);
}

bool MemoryFileSystem::MakeDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  std::string parent = absolute.substr(0, std::max<size_t>(absolute.rfind('/'), 1));
  if (failing_.count(absolute) != 0 || KindOf(absolute) != FileKind::kNone ||
      !IsDirectory(parent)) {
    return false;
  }
  directories_.insert(absolute);
  return true;
}

bool MemoryFileSystem::MakeDirectories(std::string_view path, std::vector<std::string>* created) {
  std::vector<std::string> names = ResolvedComponents(Absolute(path));
  std::string at;
  // Goes from the outermost directory inwards, as MakeDirectory needs the parent to exist. After a
  // failure those already made stay, and are listed in `created`.
  for (size_t i = 1; i < names.size(); ++i) {
    at += "/" + names[i];
    if (IsDirectory(at)) continue;
    if (!MakeDirectory(at)) return false;
    if (created != nullptr) created->push_back(at);
  }
  return true;
}

bool MemoryFileSystem::RemoveDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  if (failing_.count(absolute) != 0 || HoldsAnything(absolute)) return false;
  return absolute != "/" && directories_.erase(absolute) != 0;
}

std::optional<SavedDirectory> MemoryFileSystem::SaveDirectory() {
  return SavedDirectory::Named(directory_);
}

bool MemoryFileSystem::RestoreDirectory(const SavedDirectory& saved) {
  return ChangeDirectory(saved.path());
}

bool MemoryFileSystem::ChangeDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  // An empty path is refused by itself, since Absolute would turn it into the current directory
  // and the change would seem to succeed.
  if (path.empty() || failing_.count(absolute) != 0 || !IsDirectory(absolute)) return false;
  directory_ = absolute;
  return true;
}

bool MemoryFileSystem::SameExistingFile(std::string_view a, std::string_view b) {
  std::string first = Absolute(a);
  return first == Absolute(b) && files_.count(first) != 0;
}

}  // namespace tamrosk2::platform
