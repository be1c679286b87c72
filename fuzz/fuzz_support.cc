// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tamrosk2::fuzz {
namespace {

namespace fs = std::filesystem;

// Both line feeds belong to the separator, so a "%%" line at the very start of the input does not
// split it.
constexpr std::string_view kSeparator = "\n%%\n";

bool IsLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Aborting skips the atexit handler, so the private directory stays for inspection.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "fuzz support: %s\n", what.c_str());
  std::abort();
}

}  // namespace

void Check(bool condition, const char* expression, std::string_view what, const char* file,
           int line) {
  if (condition) return;
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %.*s\n", file, line, expression,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

PrivateDirectory& PrivateDirectory::Get() {
  // Never deleted on purpose: the constructor registers an atexit handler that calls Get(), and a
  // plain static object would be destroyed before that handler runs.
  static PrivateDirectory* directory = new PrivateDirectory();
  return *directory;
}

PrivateDirectory::PrivateDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tamrosk2-fuzz-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) Die("cannot make " + pattern);
  path_ = pattern;
  handle_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // This must run before anything changes the working directory, because Leave() returns to
  // whatever "." is now.
  start_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0 || start_ < 0) Die("cannot open " + path_ + " or the starting directory");
  // A process that ends normally leaves nothing behind; after a crash the directory stays,
  // with the files of the input that caused it.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Get().path(), ignored);
  });
}

void PrivateDirectory::Leave() const {
  if (fchdir(start_) != 0) Die("cannot return to the starting directory");
}

void PrivateDirectory::Enter() const {
  if (fchdir(handle_) != 0) Die("cannot enter " + path_);
}

void PrivateDirectory::Reset() {
  Enter();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_, error)) {
    // A run may leave a directory its owner cannot list or write, which could not be emptied. A
    // failure here is overwritten by the result of remove_all, which is the one that counts.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(entry.path(), error);
    if (error) Die("cannot clean " + path_ + ": " + error.message());
  }
  // When the directory cannot be opened the loop runs zero times, and only this test notices.
  if (error) Die("cannot list " + path_ + ": " + error.message());
}

std::vector<std::string_view> SplitParts(const uint8_t* data, size_t size, size_t parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  // One place is kept for the rest: "a\n%%\nb\n%%\nc" in 2 parts gives "a\n" and "b\n%%\nc"; in 4
  // parts it gives "a\n", "b\n", "c" and an empty piece. The pieces are views into the caller's
  // data.
  while (pieces.size() + 1 < parts) {
    size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, at + 1));  // the line feed ends the piece's last line
    rest.remove_prefix(at + kSeparator.size());
  }
  pieces.push_back(rest);
  while (pieces.size() < parts) pieces.emplace_back();
  return pieces;
}

std::string KeepNamesInside(std::string_view text) {
  std::string kept(text);
  // Neighbours are read from the untouched text, not from the copy, so earlier replacements do not
  // hide a match: "..." becomes ".__", not "._.".
  for (size_t i = 0; i < kept.size(); ++i) {
    char& c = kept[i];
    if (c == '/') {
      c = '_';
    } else if (c == '.' && i > 0 && text[i - 1] == '.') {
      c = '_';
    } else if (c == '\\') {
      bool between = i > 0 && i + 1 < kept.size() && IsLowerOrDigit(text[i - 1]) &&
                     IsLowerOrDigit(text[i + 1]);
      if (!between) c = '_';
    }
  }
  return kept;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first brings errors in the last buffered bytes into the state tested next.
  out.close();
  if (!out) Die("cannot write " + path);
}

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  // An empty file sets the fail bit of content, which does no harm: str() is still empty and the
  // result is true.
  content << in.rdbuf();
  bytes = content.str();
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is examined; following it would miss a dangling one.
  return fs::exists(fs::symlink_status(path, ignored));
}

uint32_t Word(std::string_view bytes, size_t offset) {
  // Going through uint8_t stops a byte such as 0x80 from being sign-extended over the higher
  // bytes.
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  return byte(offset) | (byte(offset + 1) << 8) | (byte(offset + 2) << 16) |
         (byte(offset + 3) << 24);
}

bool PacketsFill(std::string_view packets, int32_t count) {
  size_t at = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (packets.size() - at < 4) return false;
    size_t ilen = static_cast<uint8_t>(packets[at + 1]);
    // The header check above keeps this subtraction from wrapping. A packet with ilen 3 takes 4 +
    // 12 = 16 bytes.
    if (ilen > 10 || packets.size() - at - 4 < 4 * ilen) return false;
    at += 4 + 4 * ilen;
  }
  return at == packets.size();
}

bool GroupListsFill(std::string_view groups, int32_t groupCount, int32_t packetCount) {
  size_t at = 0;
  for (int32_t g = 0; g < groupCount; ++g) {
    if (groups.size() - at < 4) return false;
    uint64_t n = Word(groups, at);
    at += 4;
    // Dividing the bytes left, rather than multiplying n, bounds the count before any index is
    // read: 12 bytes left allow at most 3.
    if ((groups.size() - at) / 4 < n) return false;
    for (uint64_t i = 0; i < n; ++i, at += 4) {
      // A negative packetCount becomes a limit of 0, which refuses every index, rather than a huge
      // unsigned one. Repeated indices are accepted.
      if (Word(groups, at) >= static_cast<uint32_t>(std::max(packetCount, 0))) return false;
    }
  }
  return at == groups.size();
}

}  // namespace tamrosk2::fuzz
