// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/linker_cases.h"

namespace tamrosk2::tmdtool::testing {

using tamrosk2::testing::WriteFile;

// Supplies a small three-polygon model as four text files and a table of cases for linking it.
// WriteThree writes the same model each time and varies just the directory and the group file, and
// the pairs in the table have the form of those two arguments. LinkerCases builds its table on the
// first call and hands out the same one afterwards.
void WriteThree(const tamrosk2::testing::TempDir& dir, const std::string& directory,
                const std::string& grp) {
  std::string base = directory.empty() ? "" : directory + "/";
  WriteFile(dir.Join(base + "three.rsd"),
            "@RSD940102\nPLY=three.ply\nMAT=three.mat\nGRP=three.grp\nNTEX=0\n");
  // The counts 4 2 3 are vertices, normals and polygons and must match the rows below. The
  // coordinates include halves and values beyond the signed 16-bit range.
  WriteFile(dir.Join(base + "three.ply"),
            "@PLY940102\n4 2 3\n0 0 0\n100.5 0 -0.5\n0 -100.5 2.4999\n-2.5 65535 32767.5\n"
            "0 0 -1\n0.5 -0.25 1.0\n"
            "0 0 1 2 0 0 0 0 0\n1 0 1 2 3 1 0 0 0\n0 1 3 2 0 1 0 0 0\n");
  WriteFile(dir.Join(base + "three.mat"),
            "@MAT940102\n3\n0 0 F C 255 0 0\n1 0 F C 0 255 0\n2 2 F G 1 2 3 4 5 6 7 8 9\n");
  WriteFile(dir.Join(base + "three.grp"), grp);
}

const std::vector<LinkerCase>& LinkerCases() {
  // After the number of groups, each gives its name, its number of list lines and its number of
  // polygons: g0 has one line with the two polygons 0 and 2. It stands before the table, which
  // uses it.
  static const std::string kGroups = "2\ng0 1 2\n0,2\ng1 1 1\n1\n";
  static const std::vector<LinkerCase> cases = {
      {"one RSD file", {"three"}, {{"", kGroups}}},
      {"two RSD files", {"a\\three", "b\\three"}, {{"a", kGroups}, {"b", kGroups}}},
      {"grouped", {"-g", "three"}, {{"", kGroups}}},
      {"grouped with an empty group", {"-g", "three"}, {{"", "3\na 1 2\n0,2\nb 0 0\nc 1 1\n1\n"}}},
      // The model without groups keeps its vertices and normals: 32 bytes after the packets
      // and 16 after b's vertices, whole entries that no object names.
      {"grouped, an RSD file without groups",
       {"-g", "a\\three", "b\\three"},
       {{"a", "0\n"}, {"b", "1\ng 1 3\n0-2\n"}},
       "warning: file offset 100: 32 bytes behind the packets (4 entries of 8 bytes) "
       "belong to no object's vertices or normals\n"
       "warning: file offset 164: 16 bytes behind the packets (2 entries of 8 bytes) "
       "belong to no object's vertices or normals\n"},
      {"grouped, two RSD files",
       {"-g", "a\\three", "b\\three"},
       {{"a", "1\ng 1 1\n2\n"}, {"b", "2\ng 1 1\n1\nh 1 2\n2,0\n"}}},
      {"a packet listed twice and one left out", {"-g", "three"}, {{"", "1\ng 2 3\n1\n1,0\n"}}},
  };
  return cases;
}

}  // namespace tamrosk2::tmdtool::testing
