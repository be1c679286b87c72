// SPDX-License-Identifier: GPL-3.0-or-later
// The outline of OBJ text: where objects, groups and material runs begin, the faces' sizes,
// the lines and points, and the statements it refuses.
#include "tmdtool/import/obj_outline.h"

#include <gtest/gtest.h>

#include "tmdtool/failure_of.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

using tmdtool::testing::FailureOf;

// Each run as "section/mesh/material: faces+lines+points".
std::vector<std::string> Runs(const ObjOutline& outline) {
  std::vector<std::string> runs;
  for (const ObjRun& run : outline.runs) {
    runs.push_back(outline.sections[run.section] + "/" + run.mesh + "/" + run.material + ": " +
                   std::to_string(run.faces) + "+" + std::to_string(run.lines.size() / 2) + "+" +
                   std::to_string(run.points));
  }
  return runs;
}

TEST(ObjOutline, ObjectsGroupsAndMaterialsMakeRuns) {
  ObjOutline outline = OutlineObj(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "f 1 2 3\n"                    // before any object: in "defaultobject"
      "usemtl red\nf 1 2 3\n"        // a new run, the one before having a face
      "o ship hull\nf 1 2 3 1\n"     // an object's name is its first word
      "usemtl blue\nusemtl green\n"  // an empty run takes the material last named
      "f 1 2 3\nusemtl  green \n"    // the same material: the run goes on
      "g wing  \nl 1 2 3\n"          // a group's name is the rest of its line
      "g wing  \np 1 2\n"            // the same group goes on
      "o\n"                          // no name: no object
      "g\nf 1 2 3\n",                // a group without a name begins one
      "m.obj");
  EXPECT_EQ(Runs(outline), (std::vector<std::string>{
                               "defaultobject/defaultobject/: 1+0+0",
                               "defaultobject/red/red: 1+0+0",
                               "ship/ship/red: 1+0+0",
                               "ship/blue/green: 1+0+0",
                               "wing  /wing  /green: 0+2+2",
                               "/"
                               "/green: 1+0+0",
                           }));
  EXPECT_EQ(outline.faceCorners, (std::vector<uint32_t>{3, 3, 4, 3, 3}));
  EXPECT_EQ(outline.runs[4].lines, (std::vector<uint32_t>{0, 1, 1, 2}));
}

TEST(ObjOutline, VerticesWithSixNumbersGiveTheirColours) {
  ObjOutline outline = OutlineObj(
      "v 0 0 0\r\nv 0 0 0 1 0.5 0\r\nv 0 0 0 1\rv 0 0 0 1 1 # no colour\n  v 0 0 0 .5 -1 +2e1\n"
      "vx 1 2 3\nv 0 0 0\0 1 1 1\n",
      "m.obj");
  EXPECT_EQ(outline.coloured, (std::vector<bool>{false, true, false, false, true, false}));
}

TEST(ObjOutline, RelativeIndicesOfLinesAndPointsCountBack) {
  ObjOutline outline =
      OutlineObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nl -1 -3/1 2\nv 0 0 1\nl 4 -1\n", "m.obj");
  ASSERT_EQ(outline.runs.size(), 1u);
  EXPECT_EQ(outline.runs[0].lines, (std::vector<uint32_t>{2, 0, 0, 1, 3, 3}));
}

TEST(ObjOutline, StatementsThatCannotBeReadAreRefusedByTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"v 0 0 0\nv nan 1 0\n", "m.obj: line 2: the coordinate \"nan\" is not a finite number"},
      {"vn 0 inf 0\n", "m.obj: line 1: the coordinate \"inf\" is not a finite number"},
      {"vt 0.5 x\n", "m.obj: line 1: the coordinate \"x\" is not a finite number"},
      {"v 1e 0 0\n", "m.obj: line 1: the coordinate \"1e\" is not a finite number"},
      {"v 0 0\n", "m.obj: line 1: \"v\" needs three numbers"},
      {"vn 0 0 # z\n", "m.obj: line 1: \"vn\" needs three numbers"},
      {"vt \n", "m.obj: line 1: \"vt\" needs a number"},
      {"v 0 0 0\nf 1 1\n", "m.obj: line 2: a face needs three corners"},
      {"v 0 0 0\nl 1 0\n", "m.obj: line 2: \"0\" is no vertex index"},
      {"v 0 0 0\np x\n", "m.obj: line 2: \"x\" is no vertex index"},
      {"v 0 0 0\nl 1 -2\n", "m.obj: line 2: \"-2\" names a vertex the file does not have"},
      {"v 0 0 0\nl 1 2\n", "m.obj: a line or a point names a vertex the file does not have"},
      {"v 0 0 0\np 99999999999\n",
       "m.obj: line 2: \"99999999999\" names a vertex the file does not have"},
  };
  for (const auto& [text, sentence] : cases) {
    std::string_view obj = text;
    Failure failure = FailureOf([&] { OutlineObj(obj, "m.obj"); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << text;
    EXPECT_EQ(failure.sentence, sentence) << text;
  }
  // A line's forward index is fine once the vertex comes.
  EXPECT_NO_THROW(OutlineObj("v 0 0 0\nl 1 2\nv 1 0 0\n", "m.obj"));
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import
