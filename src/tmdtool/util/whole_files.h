// SPDX-License-Identifier: GPL-3.0-or-later
// util/file_io's whole-file reads and writes for the commands that report through Failure:
// the same files and the same sentences, thrown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {

// The bytes of the file (ReadWholeFile). Throws Failure: status 2 for a file that cannot be
// opened, 1 for one of more than `maxBytes`.
std::vector<uint8_t> ReadInputFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);

// Writes the file whole or not at all (WriteFileAtomically). Throws Failure (status 2) for a
// file that cannot be created or written.
void WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes);

// Writes the files together, all or none (WriteFilesAtomically). Throws Failure (status 2)
// naming the file that could not be created, or each one that could not be written.
void WriteOutputFiles(std::span<const OutputBytes> outputs);

}  // namespace tamrosk2::tmdtool
