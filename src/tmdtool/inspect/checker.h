// SPDX-License-Identifier: GPL-3.0-or-later
// The structural checks of a TMD file: everything a loader relies on, each finding naming
// the object, the packet and the file offset where it was made. Usable from any test:
// CheckTmd(bytes).Passed() is true for a file a loader can take as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamrosk2::tmdtool {

// The one error of a file whose offsets are addresses that no one base can read.
inline constexpr const char* kUnresolvedAddresses =
    "flags bit 0 is set (the offsets are addresses), but no one base puts every object's "
    "sections inside the file: the file cannot be read";

enum class Severity : uint8_t { kError, kWarning };

struct Finding {
  Severity severity = Severity::kError;
  std::optional<uint32_t> object;
  std::optional<uint32_t> packet;
  std::optional<uint64_t> fileOffset;
  std::string text;
};

struct CheckReport {
  std::vector<Finding> findings;  // in file order of the checks: header, objects, layout
  uint32_t objects = 0;           // objects whose table entry could be read
  uint64_t packets = 0;           // packets read
  // The number of errors and of warnings; Passed() when there is no error. Never fail.
  size_t Errors() const;
  size_t Warnings() const;
  bool Passed() const { return Errors() == 0; }
};

// Checks the whole file. Never fails: a file that cannot be read any further (shorter than
// its header, a table past its end) ends the checks with an error saying so.
CheckReport CheckTmd(std::span<const uint8_t> bytes);

// One line without its newline: "error: object 1, packet 3 at file offset 420: vertex index 9
// is not below the object's vertex count 5". Never fails.
std::string FormatFinding(const Finding& finding);

// All findings, one line each, then a summary line. Never fails.
std::string FormatReport(const CheckReport& report);

}  // namespace tamrosk2::tmdtool
