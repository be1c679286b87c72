// SPDX-License-Identifier: GPL-3.0-or-later
// The small models of the linker's own end-to-end tests, linked the ways those tests link
// them: tmdtool's tests run its commands over every file they make.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace tamrosk2::tmdtool::testing {

// The model of the linker's end-to-end tests, "three" in `directory` of `dir`: four vertices,
// two normals, three packets, and `grp` as its GRP file.
void WriteThree(const tamrosk2::testing::TempDir& dir, const std::string& directory,
                const std::string& grp);

struct LinkerCase {
  const char* name;
  std::vector<std::string> args;                            // the RSD names, and -g
  std::vector<std::pair<std::string, std::string>> models;  // directory, GRP text
  std::string findings = "";  // what tmdtool check says of the TMD file beyond its summary
};

// Every command line of those tests that writes a TMD file of its own kind. Never fails.
const std::vector<LinkerCase>& LinkerCases();

}  // namespace tamrosk2::tmdtool::testing
