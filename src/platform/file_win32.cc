// SPDX-License-Identifier: GPL-3.0-or-later
// Windows implementation of the file layer, on the kernel's own calls: CreateFileA, ReadFile,
// WriteFile, SetFilePointer, CloseHandle, DeleteFileA, MoveFileExA, GetCurrentDirectoryA and
// SetCurrentDirectoryA. The file system already treats backslash and slash as separators,
// ignores the case of names and drops trailing blanks and dots, so names go to it as given.
//
// The ANSI calls take no name whose full path reaches MAX_PATH (260 characters), while a run's
// 512-byte buffers allow 511. Such a name goes to the wide-character form of the same call,
// as "\\?\" and its full path, which has no such limit.
#include "platform/ascii_case.h"
#include "platform/file.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> maps DeleteFile and RemoveDirectory to their A forms; the layer's own functions
// must keep their names.
#undef DeleteFile
#undef RemoveDirectory

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tamrosk2::platform {
namespace {

constexpr intptr_t kNoHandle = -1;  // also what INVALID_HANDLE_VALUE converts to

intptr_t ToInt(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }
HANDLE ToHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A single ReadFile or WriteFile moves at most a DWORD of bytes; 1 GiB keeps every request
// well inside that on 32- and 64-bit builds alike.
constexpr size_t kMaxTransfer = size_t{1} << 30;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteAll(HANDLE handle, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

UINT FileCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

std::wstring Widen(const std::string& text) {
  int length = MultiByteToWideChar(FileCodePage(), 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(FileCodePage(), 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  int length =
      WideCharToMultiByte(FileCodePage(), 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(FileCodePage(), 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
  text.resize(static_cast<size_t>(length - 1));
  return text;
}

// What `call(buffer, size)` writes to a buffer of `initial` characters or, when that is too
// small, to one of the size it asks for: the calls that name a path answer too small a buffer
// with the size needed, the terminating zero included, and 0 on failure. Returns nothing when
// the call fails.
template <typename Char, typename Call>
std::optional<std::basic_string<Char>> GrowingCall(size_t initial, Call call) {
  std::basic_string<Char> buffer(initial, Char(0));
  for (;;) {
    DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

// The full path of `path` as the system resolves it ("." and "..", trailing dots and blanks),
// or an empty string.
std::wstring FullPathWide(const std::wstring& path) {
  return GrowingCall<wchar_t>(MAX_PATH,
                              [&](wchar_t* buffer, DWORD size) {
                                return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
                              })
      .value_or(L"");
}

// The working directory in wide characters, of any length, or nothing when it cannot be told.
std::optional<std::wstring> CurrentDirectoryWide() {
  return GrowingCall<wchar_t>(
      MAX_PATH, [](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

// True when the ANSI calls take `native`: its full path, the current directory included, is
// shorter than MAX_PATH.
bool FitsAnsiCalls(const std::string& native) {
  if (native.size() >= MAX_PATH) return false;
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(native.c_str(), MAX_PATH, full, nullptr);
  return length != 0 && length < MAX_PATH;
}

// "\\?\" and the full path of `native` (a share as "\\?\UNC\server\share"), or an
// empty string. The prefix turns the system's own resolving of the name off, so the full path
// is resolved first.
std::wstring LongForm(const std::string& native) {
  std::wstring full = FullPathWide(Widen(native));
  if (full.empty() || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
    return full;
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The attributes of `native`, by the ANSI call where the name fits it; INVALID_FILE_ATTRIBUTES
// when there is no such name.
DWORD AttributesOf(const std::string& native) {
  return FitsAnsiCalls(native) ? GetFileAttributesA(native.c_str())
                               : GetFileAttributesW(LongForm(native).c_str());
}

// The ANSI call `ansi` with the native form of `path` where it fits, else the wide call `wide`
// with its long form. Returns false for an empty name or a call that fails (returns 0).
template <typename Ansi, typename Wide>
bool CallByName(std::string_view path, Ansi ansi, Wide wide) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  if (FitsAnsiCalls(native)) return ansi(native.c_str()) != 0;
  std::wstring longForm = LongForm(native);
  return !longForm.empty() && wide(longForm.c_str()) != 0;
}

HANDLE OpenByName(const std::string& native, DWORD access, DWORD share, DWORD creation,
                  DWORD flags) {
  if (FitsAnsiCalls(native)) {
    return CreateFileA(native.c_str(), access, share, nullptr, creation, flags, nullptr);
  }
  std::wstring wide = LongForm(native);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), access, share, nullptr, creation, flags, nullptr);
}

// Waits until this thread owns the named mutex `name`; one left abandoned by a run that ended
// without releasing it is handed over owned. Returns nullptr, owning nothing, when the mutex
// can be neither made nor waited for.
HANDLE TakeNamedMutex(const std::string& name) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return nullptr;
  DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
  CloseHandle(mutex);
  return nullptr;
}

// FNV-1a over the bytes: 64 bits make two directories that share a lock name as unlikely as
// two runs ever need; a shared name would only make them take turns.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// Where a path's root ends: after "C:" or "C:\", after "\\server\share", after a leading
// separator, or 0 for a relative path.
size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      if (part == 0 && end < path.size()) ++end;
    }
    return end;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// The root in one spelling: lower case, slashes, no trailing separator ("c:", "//srv/share").
std::string FoldedRoot(std::string_view root) {
  std::string folded;
  for (char c : root) folded.push_back(IsSeparator(c) ? '/' : LowerAscii(c));
  while (folded.size() > 2 && folded.back() == '/') folded.pop_back();
  if (folded == "/") folded.clear();
  return folded;
}

// The name of a lock on the working directory: `prefix` and a hash of the directory's full
// path, so that one directory has one name however it is spelt. Returns nothing when the
// directory cannot be told.
std::optional<std::string> WorkingDirectoryLockName(const char* prefix) {
  // One directory has one lock name however it is spelt: long names for 8.3 ones, one case,
  // no trailing separator. The wide calls tell a directory of any length.
  std::optional<std::wstring> current = CurrentDirectoryWide();
  if (!current) return std::nullopt;
  // Where the long name cannot be had, the path is kept as it is.
  std::wstring full =
      GrowingCall<wchar_t>(current->size() + MAX_PATH, [&](wchar_t* buffer, DWORD size) {
        return GetLongPathNameW(current->c_str(), buffer, size);
      }).value_or(*current);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  std::string key;
  for (wchar_t c : full) {
    if (c == L'/') c = L'\\';
    c = LowerAscii(c);
    key.push_back(static_cast<char>(c & 0xFF));
    key.push_back(static_cast<char>((c >> 8) & 0xFF));
  }

  // A backslash may not appear in the name after its namespace, so the path goes in hashed.
  char name[64];
  std::snprintf(name, sizeof name, "Local\\%s%016llx", prefix,
                static_cast<unsigned long long>(Fnv1a(key)));
  return std::string(name);
}

}  // namespace

std::string NativePath(std::string_view path) { return std::string(path); }

std::optional<std::string> ResolveExisting(std::string_view path) {
  // The file system itself ignores case and trailing blanks and dots: a name that exists in
  // any of those spellings is found by its own name.
  if (KindOf(path) == FileKind::kNone) return std::nullopt;
  return NativePath(path);
}

bool SameExistingFile(std::string_view a, std::string_view b) {
  // Volume serial number and file index name one file, whatever the spelling of its path.
  auto identify = [](std::string_view path, BY_HANDLE_FILE_INFORMATION& info) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    // No access is asked for: querying the identity needs none and disturbs no other user.
    HANDLE handle = OpenByName(native, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!identify(a, first) || !identify(b, second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::string LexicalAbsolute(std::string_view directory, std::string_view path) {
  // Windows compares names ignoring case and drops the trailing blanks and dots of each name,
  // so the result is folded to one spelling: lower case ASCII, slashes, "c:/dir/name".
  std::string_view base = directory;
  std::string_view baseRoot = base.substr(0, RootLength(base));
  std::string root;
  std::string whole;
  size_t pathRoot = RootLength(path);
  std::string_view rest = path.substr(pathRoot);
  if (pathRoot == 0) {
    root = FoldedRoot(baseRoot);
    whole = std::string(base.substr(baseRoot.size())) + "/" + std::string(rest);
  } else if (pathRoot == 1) {
    // "\name" is rooted on the drive (or share) of the directory.
    root = FoldedRoot(baseRoot);
    whole = std::string(rest);
  } else if (pathRoot == 2 && path[1] == ':' &&
             FoldedRoot(path.substr(0, 2)) == FoldedRoot(baseRoot)) {
    // "C:name" is relative to the directory when it lies on that drive.
    root = FoldedRoot(baseRoot);
    whole = std::string(base.substr(baseRoot.size())) + "/" + std::string(rest);
  } else {
    root = FoldedRoot(path.substr(0, pathRoot));
    whole = std::string(rest);
  }

  // Each name loses one trailing dot, the last name every trailing dot and blank; "..." is a
  // name like any other.
  std::vector<std::string> kept;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = start;
    while (end < whole.size() && !IsSeparator(whole[end])) ++end;
    std::string part = whole.substr(start, end - start);
    bool last = end == whole.size();
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (part != "." && !part.empty()) {
      if (last) {
        size_t keep = part.find_last_not_of(" .");
        part.resize(keep == std::string::npos ? 0 : keep + 1);
      } else if (part.back() == '.' && part.find_first_not_of('.') != std::string::npos) {
        part.pop_back();
      }
      for (char& c : part) c = LowerAscii(c);
      if (!part.empty()) kept.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string result = root;
  for (const std::string& part : kept) result += "/" + part;
  return kept.empty() ? result + "/" : result;
}

// ---------------------------------------------------------------------------------------------
// InputFile

InputFile::InputFile(intptr_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) CloseHandle(ToHandle(handle_));
}

std::unique_ptr<InputFile> InputFile::Open(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  // Reading only, other readers allowed, the file must exist.
  HANDLE handle =
      OpenByName(native, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Only a file on a disk or a pipe is read. A device is refused like a directory: NUL never
  // ends and CON waits for a keyboard. The system refuses a directory opened this way
  // already; a file system that lets one through must still not hand it to a reader.
  DWORD type = GetFileType(handle);
  if ((type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) || IsDirectoryHandle(handle)) {
    CloseHandle(handle);
    return nullptr;
  }
  std::unique_ptr<InputFile> file(new InputFile(ToInt(handle), std::string(path)));
  // The file system found it by this very name, whatever the case of its letters.
  file->found_name_ = native;
  file->buffer_.resize(kBufferSize);
  return file;
}

bool InputFile::Refill() {
  if (handle_ == kNoHandle) {
    at_end_ = true;
    return false;
  }
  buffer_start_ += static_cast<int64_t>(end_);
  next_ = 0;
  end_ = 0;
  DWORD got = 0;
  if (!ReadFile(ToHandle(handle_), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got,
                nullptr) ||
      got == 0) {
    at_end_ = true;
    return false;
  }
  end_ = got;
  return true;
}

bool InputFile::SeekOutsideBuffer(int64_t target, size_t) {
  // SetFilePointer takes the 64-bit position as two halves; the low half alone can equal
  // INVALID_SET_FILE_POINTER for a valid position, so only the error code tells a failure.
  LONG high = static_cast<LONG>(target >> 32);
  SetLastError(NO_ERROR);
  DWORD low =
      SetFilePointer(ToHandle(handle_), static_cast<LONG>(target & 0xFFFFFFFF), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  buffer_start_ = target;
  next_ = end_ = 0;
  return true;
}

int64_t InputFile::Size() const {
  if (handle_ == kNoHandle) return memorySize_;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(ToHandle(handle_), &size)) return -1;
  return static_cast<int64_t>(size.QuadPart);
}

// ---------------------------------------------------------------------------------------------
// OutputFile

std::unique_ptr<OutputFile> OutputFile::Create(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  // The memory comes first: running out of it must not leave an empty file behind.
  std::unique_ptr<OutputFile> file(new OutputFile(kNoHandle, std::string(path)));
  // Writing only, other writers allowed, always a new empty file (an old one is truncated).
  HANDLE handle =
      OpenByName(native, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  file->handle_ = ToInt(handle);
  return file;
}

std::unique_ptr<OutputFile> OutputFile::CreateScratch(std::string_view path) {
  // A symbolic link or junction of the scratch file's name is refused, not followed.
  DWORD attributes = GetFileAttributesA(NativePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return nullptr;
  }
  return Create(path);
}

bool OutputFile::WriteToSystem(const uint8_t* data, size_t size) {
  return WriteAll(ToHandle(handle_), data, size);
}

bool OutputFile::CloseSystemFile() { return CloseHandle(ToHandle(handle_)) != 0; }

// ---------------------------------------------------------------------------------------------
// LockedScratchFile

std::unique_ptr<LockedScratchFile> LockedScratchFile::Take(std::string_view path) {
  // A named mutex of the working directory, apart from the directory's own lock. A thread
  // owns a mutex and releases it at the end of the same packet pass, so a run in another
  // thread of this process waits like one in another process.
  // Without a lock the run goes on unlocked.
  intptr_t handle = kNoHandle;
  if (std::optional<std::string> name = WorkingDirectoryLockName("tamrosk2-scratch-")) {
    if (HANDLE mutex = TakeNamedMutex(*name)) handle = ToInt(mutex);
  }
  return std::unique_ptr<LockedScratchFile>(new LockedScratchFile(handle, std::string(path)));
}

void LockedScratchFile::Release() {
  if (handle_ == kNoHandle) return;
  ReleaseMutex(ToHandle(handle_));
  CloseHandle(ToHandle(handle_));
}

std::unique_ptr<OutputFile> LockedScratchFile::CreateSystemWriter() {
  return OutputFile::CreateScratch(path_);
}

std::unique_ptr<InputFile> LockedScratchFile::OpenSystemReader() { return InputFile::Open(path_); }

// ---------------------------------------------------------------------------------------------
// Deleting and directories

bool DeleteFile(std::string_view path) { return CallByName(path, DeleteFileA, DeleteFileW); }

bool RenameFile(std::string_view from, std::string_view to) {
  std::string nativeFrom = NativePath(from), nativeTo = NativePath(to);
  if (nativeFrom.empty() || nativeTo.empty()) return false;
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING;
  if (FitsAnsiCalls(nativeFrom) && FitsAnsiCalls(nativeTo)) {
    return MoveFileExA(nativeFrom.c_str(), nativeTo.c_str(), kReplace) != 0;
  }
  std::wstring wideFrom = LongForm(nativeFrom), wideTo = LongForm(nativeTo);
  return !wideFrom.empty() && !wideTo.empty() &&
         MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kReplace) != 0;
}

FileKind KindOf(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return FileKind::kNone;
  DWORD attributes = AttributesOf(native);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kNone;
  if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return FileKind::kOther;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory : FileKind::kRegular;
}

bool MakeDirectory(std::string_view path) {
  return CallByName(
      path, [](const char* name) { return CreateDirectoryA(name, nullptr); },
      [](const wchar_t* name) { return CreateDirectoryW(name, nullptr); });
}

bool RemoveDirectory(std::string_view path) {
  return CallByName(path, RemoveDirectoryA, RemoveDirectoryW);
}

bool IsExistingDirectory(const std::string& native) {
  DWORD attributes = AttributesOf(native);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> CurrentDirectory() {
  std::optional<std::string> ansi = GrowingCall<char>(
      MAX_PATH + 1, [](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); });
  if (ansi) return ansi;
  // The ANSI call may refuse a directory of MAX_PATH characters or more; the wide one tells.
  std::optional<std::wstring> wide = CurrentDirectoryWide();
  if (!wide) return std::nullopt;
  std::string narrow = Narrow(*wide);
  if (narrow.empty()) return std::nullopt;
  return narrow;
}

std::optional<SavedDirectory> SavedDirectory::Save() {
  // The working directory of a Windows process is a path: it is remembered by name.
  std::optional<std::string> path = CurrentDirectory();
  if (!path) return std::nullopt;
  return SavedDirectory(kNoHandle, std::move(*path));
}

SavedDirectory::~SavedDirectory() = default;

bool SavedDirectory::Restore() const { return ChangeDirectory(path_); }

bool ChangeDirectory(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  if (FitsAnsiCalls(native)) return SetCurrentDirectoryA(native.c_str()) != 0;
  // A working directory is never given with the "\\?\" prefix; whether one this long is
  // taken at all is the system's choice (Windows 10 with long paths enabled does).
  std::wstring full = FullPathWide(Widen(native));
  return !full.empty() && SetCurrentDirectoryW(full.c_str()) != 0;
}

bool LockWorkingDirectory() {
  std::optional<std::string> name = WorkingDirectoryLockName("tamrosk2-");
  if (!name) return false;

  // Another thread of this process would wait for ever on a mutex that this process owns and
  // never releases: a directory locked once is held for every later run in the process.
  static std::mutex guard;
  static std::vector<std::string> held;
  std::lock_guard<std::mutex> lock(guard);
  if (std::find(held.begin(), held.end(), *name) != held.end()) return true;

  if (TakeNamedMutex(*name) == nullptr) return false;
  held.push_back(*name);
  // The handle stays open and the mutex owned on purpose: the lock lasts until the process
  // ends, whether the run completes or stops on a fault.
  return true;
}

}  // namespace tamrosk2::platform
