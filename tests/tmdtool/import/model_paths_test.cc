// SPDX-License-Identifier: GPL-3.0-or-later
// Which names of a model file open a file, and which one.
#include "tmdtool/import/model_paths.h"

#include <gtest/gtest.h>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Checks how a name written in a model file is sorted by its text and turned into a path beside
// the model. FormOf gives the kind of name, PartPath accepts a buffer's name inside the folder and
// refuses the others tried here, and TexturePath is more lenient, keeping the last part of an
// absolute name. The cases work on strings alone, so no model has to exist.
TEST(ModelPaths, FormOfEachKindOfName) {
  struct Case {
    const char* name;
    NameForm form;
  };
  // Either slash separates parts, and a part climbs when it is exactly "..": "a..b.png" and "..."
  // stay inside, while "tex\.." counts as climbing although it ends in the folder itself. A drive
  // letter makes a name absolute even without a slash after it.
  const Case cases[] = {
      {"bricks.png", NameForm::kInFolder},
      {"tex/bricks.png", NameForm::kInFolder},
      {"tex\\bricks.png", NameForm::kInFolder},
      {"./bricks.png", NameForm::kInFolder},
      {"a..b.png", NameForm::kInFolder},
      {"...", NameForm::kInFolder},
      {"/etc/passwd", NameForm::kAbsolute},
      {"\\server\\share\\x.png", NameForm::kAbsolute},
      {"C:\\work\\bricks.png", NameForm::kAbsolute},
      {"c:bricks.png", NameForm::kAbsolute},
      {"../x.bin", NameForm::kClimbs},
      {"tex/../../x.bin", NameForm::kClimbs},
      {"tex\\..", NameForm::kClimbs},
      {"..", NameForm::kClimbs},
      {"file:///etc/passwd", NameForm::kScheme},
      {"http://example.invalid/x.bin", NameForm::kScheme},
      {"data:application/octet-stream;base64,AAAA", NameForm::kData},
      {"", NameForm::kEmpty},
  };
  for (const Case& c : cases) EXPECT_EQ(FormOf(c.name), c.form) << c.name;
}

TEST(ModelPaths, PartsOpenOnlyInTheFolder) {
  EXPECT_EQ(PartPath("models/", "models/ship.gltf", "buffer", "ship.bin"), "models/ship.bin");
  for (const char* name : {"/etc/passwd", "../ship.bin", "file:///x", "C:\\x.bin", ""}) {
    try {
      PartPath("models/", "models/ship.gltf", "buffer", name);
      // Reached when PartPath returns instead of throwing; the failure is not fatal, so the
      // remaining names are still tried.
      ADD_FAILURE() << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
      EXPECT_EQ(failure.sentence, std::string("models/ship.gltf: buffer \"") + name +
                                      "\" lies outside the model's folder");
    }
  }
}

TEST(ModelPaths, TexturesFromTheAuthorsMachineAreLookedUpBesideTheModel) {
  EXPECT_EQ(TexturePath("m/", "m/a.obj", "tex/b.png"), "m/tex/b.png");
  EXPECT_EQ(TexturePath("m/", "m/a.obj", "C:\\work\\b.png"), "m/b.png");
  EXPECT_EQ(TexturePath("", "a.obj", "/home/a/b.png"), "b.png");
  // "/" is absolute but has no last part to look up, and a climbing name is refused rather than
  // cut down to "b.png".
  for (const char* name : {"../b.png", "/", "http://x/b.png", ""}) {
    EXPECT_THROW(TexturePath("m/", "m/a.obj", name), Failure) << name;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import
