// SPDX-License-Identifier: GPL-3.0-or-later
// The one Failure of tmdtool: the lines it prints, the messages of the parts that still write
// their own turned back into one, and a sentence given the context of its caller.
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

TEST(TmdtoolFailure, MessagesWrittenElsewhereComeBackAsTheSameLines) {
  for (const char* messages :
       {"tmdtool: a.obj: cannot be written\n",
        "tmdtool: a.obj: cannot be written\ntmdtool: a.mtl: cannot be written\n"}) {
    Failure failure = FailureFromMessages(kExitUsageOrIo, messages);
    EXPECT_EQ(failure.exitStatus, kExitUsageOrIo);
    EXPECT_EQ(MessageLines(failure.sentence), messages);
  }
  EXPECT_EQ(FailureFromMessages(kExitFailedCheck, "tmdtool: x.glb: cannot be created\n").sentence,
            "x.glb: cannot be created");
}

TEST(TmdtoolFailure, TheCallerPutsItsContextAroundTheSentence) {
  auto fails = [] { throw Failure{kExitFailedCheck, "its identifier is not 0x10"}; };
  Failure failure = FailureOf([&] { WithContext("b.tim: not a TIM image: ", "; stop", fails); });
  EXPECT_EQ(failure.sentence, "b.tim: not a TIM image: its identifier is not 0x10; stop");
  EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
  EXPECT_EQ(WithContext("unused: ", "", [] { return 7; }), 7);

  std::string sentence;
  EXPECT_EQ(SentenceOnFailure(sentence, [] { return 7; }), 7);
  EXPECT_EQ(sentence, "");
  EXPECT_EQ(SentenceOnFailure(sentence,
                              [&] {
                                fails();
                                return 7;
                              }),
            std::nullopt);
  EXPECT_EQ(sentence, "its identifier is not 0x10");
}

}  // namespace
}  // namespace tamrosk2::tmdtool
