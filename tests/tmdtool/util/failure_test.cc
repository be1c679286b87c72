// SPDX-License-Identifier: GPL-3.0-or-later
// The one Failure of tmdtool: the lines it prints, and a sentence given the context of its
// caller.
#include "tmdtool/util/failure.h"

#include <gtest/gtest.h>

#include "tmdtool/failure_of.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::FailureOf;

TEST(TmdtoolFailure, EveryLineOfASentenceIsOneMessage) {
  EXPECT_EQ(MessageLines("a.tim: cannot be opened"), "tmdtool: a.tim: cannot be opened\n");
  EXPECT_EQ(MessageLines("a: one\nb: two"), "tmdtool: a: one\ntmdtool: b: two\n");
  std::string err = "before\n";
  AddNote(err, "2 sprites become quadrilaterals");
  EXPECT_EQ(err, "before\ntmdtool: note: 2 sprites become quadrilaterals\n");
}

TEST(TmdtoolFailure, TheCallerPutsItsContextAroundTheSentence) {
  auto fails = [] { throw Failure{kExitFailedCheck, "its identifier is not 0x10"}; };
  Failure failure = FailureOf([&] { WithContext("b.tim: not a TIM image: ", "; stop", fails); });
  EXPECT_EQ(failure.sentence, "b.tim: not a TIM image: its identifier is not 0x10; stop");
  EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
  EXPECT_EQ(WithContext("unused: ", "", [] { return 7; }), 7);
}

}  // namespace
}  // namespace tamrosk2::tmdtool
