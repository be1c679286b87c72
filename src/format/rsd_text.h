// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of RSD text: the RSD, PLY, MAT and GRP files of an RSD set, in the forms the
// linker reads, and the names of the files of several sets written under one name. Every
// number written is an integer, or for a normal component the exact decimal of a multiple of
// 1/4096 ("0.5", "-0.999755859375"), so that the linker's x 4096 gives it back: under 20
// characters, a digit before the point, no exponent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "format/rsd_set.h"

namespace tamrosk2 {

// Takes text in pieces, in order: a file being written, or a string.
using TextSink = std::function<void(std::string_view)>;

// The files of one RSD set.
enum class RsdFile { kPly, kMat, kGrp, kRsd };

// The order in which a set's files are made to appear: the RSD file, which names the others,
// last, so that a set whose RSD file is there is whole.
inline constexpr std::array<RsdFile, 4> kRsdFilesInOrder = {RsdFile::kPly, RsdFile::kMat,
                                                            RsdFile::kGrp, RsdFile::kRsd};

// ".ply", ".mat", ".grp" or ".rsd". Never fails.
std::string_view RsdFileExtension(RsdFile file);

// The set's stem with the file's extension, as the RSD file's lines name it. Never fails.
std::string RsdFileName(const RsdSet& set, RsdFile file);

// Writes `file` of `set` to `sink` in pieces of about 64 KiB. The RSD file's TEX lines give
// timNames[set.textures[i]], an empty name where `timNames` holds no such entry; the other
// files ignore `timNames`. Comment text has each character below 0x20 written as '_', so that
// it stays on its line. Never fails; `sink` may throw, and the throw goes through.
void WriteRsdFile(RsdFile file, const RsdSet& set, std::span<const std::string> timNames,
                  const TextSink& sink);

// The text WriteRsdFile writes, as one string. Never fails.
std::string RsdFileText(RsdFile file, const RsdSet& set,
                        std::span<const std::string> timNames = {});

// A 12-bit fixed-point value (a normal component) as the exact decimal of value / 4096
// ("0.5", "-0.000244140625", "-8"): the linker multiplies it by 4096 and truncates, which
// gives the value back. Never fails.
std::string FixedPointText(int32_t value);

// `index` with leading zeros to as many digits as `count` - 1 needs, two at least ("07",
// "042" of 101). Never fails.
std::string NumberSuffix(size_t index, size_t count);

// What set `index` of `count` written under one name adds to the name: nothing for a lone
// set, else '_' and NumberSuffix ("_00", "_01", ...). Never fails.
std::string SetSuffix(size_t index, size_t count);

}  // namespace tamrosk2
