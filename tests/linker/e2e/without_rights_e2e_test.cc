// SPDX-License-Identifier: GPL-3.0-or-later
// Files and directories the run may not read or write: scratch files in a directory without
// write permission, outputs that cannot be created, inputs that cannot be read. Root may do
// all of it, so as root the program runs as user and group 65534; where that cannot be
// arranged the tests are skipped, saying why.
#include <filesystem>

#include "linker/e2e/bad_input.h"

namespace tamrosk2::testing {
namespace {

namespace fs = std::filesystem;
using fs::perms;

class WithoutRights : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::optional<std::string> why = WhyNoRunWithoutRights()) GTEST_SKIP() << *why;
    OpenToAll(dir.path());
    Model().WriteTo(dir.path());
  }

  // Whoever runs the tests may remove what they made.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir.path(), perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path(), ignored)) {
      if (entry.is_directory(ignored)) {
        fs::permissions(entry.path(), perms::owner_all, fs::perm_options::add, ignored);
      }
    }
  }

  RunResult Run(const std::vector<std::string>& args) {
    return RunLimited(dir.path(), args, {.withoutRights = true});
  }

  // Read-only for everyone, the owner included: a run without rights may be the owner.
  static constexpr perms kReadOnly = perms::owner_read | perms::group_read | perms::others_read;
  static constexpr perms kReadOnlyDirectory =
      kReadOnly | perms::owner_exec | perms::group_exec | perms::others_exec;

  void Protect(const std::string& name, perms permissions) {
    fs::permissions(dir.Join(name), permissions);
  }

  TempDir dir;
};

TEST_F(WithoutRights, ScratchFilesThatCannotBeCreatedAreNamed) {
  // The starting directory: the first scratch file.
  Protect(".", kReadOnlyDirectory);
  EXPECT_TRUE(EndsWithMessage(Run({"m"}), "~prim.tmp:作業ﾌｧｲﾙを作成できません.\n"));
  EXPECT_FALSE(FileExists(dir.Join("~prim.tmp")));
  OpenToAll(dir.path());

  // A scratch file of that name that may not be replaced.
  WriteFile(dir.Join("~grp.tmp"), "old");
  Protect("~grp.tmp", kReadOnly);
  EXPECT_TRUE(EndsWithMessage(Run({"m"}), "~grp.tmp:作業ﾌｧｲﾙを作成できません.\n"));
  EXPECT_EQ(ReadFile(dir.Join("~grp.tmp")), "old");
  fs::remove(dir.Join("~grp.tmp"));

  // The description's directory, where the polygon scratch file lives.
  Model().WriteTo(dir.Join("sub"));
  Protect("sub", kReadOnlyDirectory);
  EXPECT_TRUE(EndsWithMessage(Run({"sub\\m"}), "~ply.tmp:作業ﾌｧｲﾙを作成できません.\n"));
  EXPECT_FALSE(FileExists(dir.Join("sub/~ply.tmp")));
}

TEST_F(WithoutRights, OutputsThatCannotBeCreatedAreNamed) {
  fs::create_directory(dir.Join("ro"));
  Protect("ro", kReadOnlyDirectory);
  EXPECT_TRUE(
      EndsWithMessage(Run({"-o", "ro/out.tmd", "m"}), "ro/out.tmd:指定のTMDﾌｧｲﾙを開けません.\n"));

  WriteFile(dir.Join("old.tmd"), "old");
  Protect("old.tmd", kReadOnly);
  EXPECT_TRUE(EndsWithMessage(Run({"-o", "old.tmd", "m"}), "old.tmd:指定のTMDﾌｧｲﾙを開けません.\n"));
  EXPECT_EQ(ReadFile(dir.Join("old.tmd")), "old");

  // A side file: the TMD file is still written in full.
  EXPECT_TRUE(EndsWithMessage(Run({"-p", "ro/p.bin", "m"}), "ro/p.bin:ﾌｧｲﾙに書き込めません.\n"));
  EXPECT_EQ(ReadFile(dir.Join("a.tmd")), ModelTmd());
}

TEST_F(WithoutRights, InputsThatCannotBeReadAreNamed) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"m.rsd", "m.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      {"m.ply", "m.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"m.mat", "m.mat:指定のMATﾌｧｲﾙを開けません.\n"},
      {"m.grp", "m.grp:指定のGRPﾌｧｲﾙを開けません.\n"},
      {"m.tim", "m.tim:指定のTIMﾌｧｲﾙを開けません.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Protect(c.file, perms::none);
    EXPECT_TRUE(EndsWithMessage(Run({"m"}), c.message));
    Protect(c.file, kReadOnly);
  }
  EXPECT_EQ(Run({"m"}).status, 0) << "readable again";
}

}  // namespace
}  // namespace tamrosk2::testing
