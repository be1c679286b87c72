// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a private working directory, the split of one input into the
// files of a model, names kept inside that directory, and checks that end the process.
//
// A Fault is the expected way for the linker to refuse an input, so the targets catch it and
// carry on; only a broken check, a sanitizer report, a hang or a blown memory limit is a
// finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2::fuzz {

// Ends the process with `what` on standard error when `condition` is false, so that libFuzzer
// records the input as a crash.
#define TAMROSK2_FUZZ_CHECK(condition, what) \
  ::tamrosk2::fuzz::Check((condition), #condition, (what), __FILE__, __LINE__)
void Check(bool condition, const char* expression, std::string_view what, const char* file,
           int line);

// The one private temporary directory of this process, created on first use under TMPDIR
// (or /tmp) and removed when the process exits normally. Aborts when it cannot be made.
class PrivateDirectory {
 public:
  static PrivateDirectory& Get();

  const std::string& path() const { return path_; }

  // Makes the directory the working directory again, however a run left it, and removes
  // everything inside it. Aborts when either fails.
  void Reset();

  // Makes the directory the working directory again; a fault may leave the working directory
  // of a model behind. Aborts when that fails.
  void Enter() const;

  // Returns to the working directory the process started in, where libFuzzer keeps the
  // corpus and artifact paths it was given. Aborts when that fails.
  void Leave() const;

 private:
  PrivateDirectory();
  std::string path_;
  int handle_ = -1;
  int start_ = -1;
};

// One input's turn: a clean private directory as the working directory from construction,
// and the starting directory again on destruction.
class Iteration {
 public:
  Iteration() : directory_(PrivateDirectory::Get()) { directory_.Reset(); }
  ~Iteration() { directory_.Leave(); }
  Iteration(const Iteration&) = delete;
  Iteration& operator=(const Iteration&) = delete;

  PrivateDirectory& directory() { return directory_; }

 private:
  PrivateDirectory& directory_;
};

// Splits `data` at each separator line "%%" (the bytes "\n%%\n") into at most `parts` pieces;
// each piece keeps the line feed that ends its last line, and the last piece takes the rest,
// separators included. Missing pieces are empty. Cannot fail.
std::vector<std::string_view> SplitParts(const uint8_t* data, size_t size, size_t parts);

// A copy of the text of an RSD description in which every name stays inside the working
// directory: '/' becomes '_', a '.' after a '.' becomes '_', and a backslash survives only
// between two lower-case letters or digits (so no name starts at the root or climbs out).
// Cannot fail.
std::string KeepNamesInside(std::string_view text);

// Writes `bytes` to `path` (relative to the working directory). Aborts on failure.
void WriteBytes(const std::string& path, std::string_view bytes);

// Reads the whole file into `bytes`. Returns false, leaving `bytes` as it was, when the file
// cannot be opened.
bool ReadBytes(const std::string& path, std::string& bytes);

// True when something of that name exists (a dangling link included). Cannot fail.
bool Exists(const std::string& path);

// The little-endian 32-bit word at `offset`; the caller makes sure 4 bytes are there.
uint32_t Word(std::string_view bytes, size_t offset);

// True when `packets` holds exactly max(count, 0) primitive packets, each a header word whose
// second byte counts at most 10 body words behind it.
bool PacketsFill(std::string_view packets, int32_t count);

// True when `groups` holds exactly `groupCount` group lists (a count n, then n indices), every
// index below `packetCount`.
bool GroupListsFill(std::string_view groups, int32_t groupCount, int32_t packetCount);

}  // namespace tamrosk2::fuzz
