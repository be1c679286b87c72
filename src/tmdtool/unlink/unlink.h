// SPDX-License-Identifier: GPL-3.0-or-later
// A TMD file turned back into RSD sets that the linker turns into the same bytes: one set per
// object, or with `grouped` one set per run of objects that share their vertices and normals
// (the groups of one RSD file, as the linker's grouped mode writes them). Whatever the sets
// cannot say is found by building the file again from them with the linker's own packet
// encoder and comparing bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/unlink/rsd_set.h"
#include "tmdtool/unlink/texture_choice.h"

namespace tamrosk2::tmdtool {

struct UnlinkOptions {
  std::string stem;  // the base name of the sets ("ship" gives ship.rsd or ship_00.rsd, ...)
  std::vector<TimInput> tims;
  bool grouped = false;
};

struct UnlinkResult {
  std::vector<RsdSet> sets;
  std::vector<SetTim> tims;
  std::vector<std::string> unusedTims;  // --tim images that no packet's ids name, as given
  // What the sets cannot express, one sentence each with the place it concerns; empty when
  // the linker makes the input file again from the sets.
  std::vector<std::string> differences;
  std::vector<uint8_t> relinked;  // the file the linker makes from the sets
  // Some objects share one vertex and normal section, as the linker's grouped mode writes
  // them: without --grouped each set gets a copy of its own.
  bool sharedSections = false;
};

// The sets of `tmd`, with what they cannot say in the result's differences. Throws Failure
// (util/failure.h) for a file that cannot be unlinked at all: status 1 for one cut short or no
// TMD file (and for sets that do not link, a fault of tmdtool), 2 when the fault lies in the
// names or images given (a name an RSD line cannot hold, two files under one name, a --tim
// file that is no TIM image).
UnlinkResult Unlink(std::span<const uint8_t> tmd, const UnlinkOptions& options);

}  // namespace tamrosk2::tmdtool
