// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out, for the commands: reads with a size limit, and writes that never
// leave a partial file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamrosk2::tmdtool {

// The bytes of the file. Returns nullopt with one line in `err` ("tmdtool: NAME: cannot be
// opened\n", or "tmdtool: NAME: larger than N bytes, more than this command reads\n" once more
// than `maxBytes` have come, so that a huge file is never held whole; `tooLarge` then tells
// the second case from the first).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& err,
                                                  uint64_t maxBytes = UINT64_MAX,
                                                  bool* tooLarge = nullptr);

// Writes the bytes under a temporary name beside `path` and gives the file that name once
// every byte is written and the file closed (platform::OutputFile::CreateReplacing); a device
// or a pipe is written in place. Returns false with one line in `err` ("tmdtool: NAME: cannot
// be created\n" or "...: cannot be written\n"), leaving no temporary file and `path` as it
// was.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& err);

}  // namespace tamrosk2::tmdtool
