// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/hints.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"

namespace tamrosk2 {
namespace {

TEST(ShellWord, QuotesWhatAShellWouldChange) {
  struct Case {
    const char* word;
    const char* typed;
  } cases[] = {
      {"car.tmd", "car.tmd"},
      {"-o", "-o"},
      {"a/b,c:d=e@f%g+h_i", "a/b,c:d=e@f%g+h_i"},
      {"out\\duck", "'out\\duck'"},
      {"my model.tmd", "'my model.tmd'"},
      {"it's", "'it'\\''s'"},
      {"", "''"},
      {"~x", "'~x'"},
      {"$HOME", "'$HOME'"},
      {"a*", "'a*'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellWord(c.word), c.typed) << c.word;
  EXPECT_EQ(ShellCommand({"-o", "duck.tmd", "out\\duck"}), "tamrosk2 -o duck.tmd 'out\\duck'");
}

// The hint appears only where the name with backslashes would find the file that was not
// found: the files of the models lie under /work/out.
TEST(AddBackslashHint, NamesTheCommandThatFindsTheFile) {
  platform::MemoryFileSystem files;
  files.Seed("/work/out/duck.ply", "");
  files.Seed("/work/out/duck.tim", "");
  files.Seed("/work/out/deep/duck.ply", "");
  struct Case {
    std::vector<std::string> args;
    Msg id;
    std::string file;
    std::string command;  // empty: no hint
  } cases[] = {
      {{"-o", "duck.tmd", "out/duck"},
       Msg::kModelFileCannotOpen,
       "duck.ply",
       "tamrosk2 -o duck.tmd 'out\\duck'"},
      {{"a", "out/duck.rsd"}, Msg::kTimCannotOpen, "duck.tim", "tamrosk2 a 'out\\duck.rsd'"},
      {{"out\\deep/duck"}, Msg::kModelFileCannotOpen, "duck.ply", "tamrosk2 'out\\deep\\duck'"},
      // No '/', another fault, a name from the root, a file not there either.
      {{"out\\duck"}, Msg::kModelFileCannotOpen, "duck.ply", ""},
      {{"out/duck"}, Msg::kRsdCannotOpen, "out/duck.rsd", ""},
      {{"out/duck"}, Msg::kModelFileCannotOpen, "/work/out/duck.ply", ""},
      {{"out/duck"}, Msg::kModelFileCannotOpen, "duck.mat", ""},
      // The directory the backslashes name is the one already searched.
      {{"/work/out\\duck"}, Msg::kModelFileCannotOpen, "duck.ply", ""},
      {{"out/../out\\duck"}, Msg::kModelFileCannotOpen, "duck.ply", ""},
  };
  for (const Case& c : cases) {
    std::string where = ::testing::PrintToString(c.args) + " " + c.file;
    Fault fault(c.id, {c.file, "PLY"});
    AddBackslashHint(fault, c.args, c.args.size() - 1, "/work", files);
    std::string expected =
        c.command.empty()
            ? ""
            : "Hint: an RSD name separates its directories with '\\', not '/'; try: " + c.command +
                  "\n";
    EXPECT_EQ(fault.HintText(Texts::kEnglish), expected) << where;
  }
}

}  // namespace
}  // namespace tamrosk2
