// SPDX-License-Identifier: GPL-3.0-or-later
// The sentences the model readers share.
#include "tmdtool/import/reader_support.h"

#include <gtest/gtest.h>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// A reader's reason that quotes bytes of a damaged file stays one line of plain text.
TEST(ReaderSupport, AReasonQuotingTheFilesBytesStaysOneLine) {
  struct Case {
    std::string why, shown;
  };
  const Case cases[] = {
      {"unexpected type code: \n", "unexpected type code: \\x0a"},
      {"a\rb\x1b[2Jc\x7f", "a\\x0db\\x1b[2Jc\\x7f"},
      {std::string("nul \0 here", 10), "nul \\x00 here"},
      {"caf\xc3\xa9 stays", "caf\xc3\xa9 stays"},
  };
  for (const Case& c : cases) {
    try {
      NotReadable("m.fbx", c.why);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
      EXPECT_EQ(failure.sentence, "m.fbx: not a model file that can be read (" + c.shown + ")");
    }
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import
