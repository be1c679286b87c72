// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of every example model cut after each of its lines: every line of these files is
// needed, so each cut ends the run with the message of its file kind, in bounded time, and
// only the whole file (with or without its last line feed) gives the example's TMD file.
#include <algorithm>
#include <filesystem>

#include "linker/e2e/bad_input.h"

namespace tamrosk2::testing {
namespace {

namespace fs = std::filesystem;

// The first `lines` lines of `text`, each with its line feed.
std::string FirstLines(const std::string& text, size_t lines) {
  size_t end = 0;
  for (size_t i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct FileKind {
  const char* extension;
  bool grouped;             // read only in grouped mode
  const char* messageTail;  // after the file's name; empty: the RSD message alone
};

const FileKind kKinds[] = {
    {"rsd", false, ""},
    {"ply", false, ":ﾌｧｲﾙが途中で終わっています.\n"},
    {"mat", false, ":ﾌｧｲﾙが途中で終わっています.\n"},
    {"grp", true, ":ﾌｧｲﾙが途中で終わっています.\n"},
};

class TruncatedExample : public ::testing::TestWithParam<const char*> {};

TEST_P(TruncatedExample, EndsWithTheMessageOfTheCutFileAtEveryLineBoundary) {
  const std::string model = GetParam();
  const fs::path source = fs::path(TAMROSK2_SOURCE_DIR) / "examples" / model;
  TempDir dir;
  fs::copy(source, dir.Join(model));
  const std::vector<std::string> args = {"-g", model + "\\" + model};

  RunResult whole = RunLimited(dir.path(), args, {});
  ASSERT_EQ(whole.status, 0) << whole.output;
  const std::string wholeTmd = ReadFile(dir.Join("a.tmd"));
  ASSERT_FALSE(wholeTmd.empty());

  for (const FileKind& kind : kKinds) {
    const std::string name = model + "." + kind.extension;
    const std::string path = dir.Join(model + "/" + name);
    const std::string text = ReadFile((source / name).string());
    const size_t lines = LineCount(text);
    ASSERT_GT(lines, 0u) << name;
    const std::string message = *kind.messageTail == '\0'
                                    ? std::string("RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n")
                                    : name + kind.messageTail;
    for (size_t kept = 0; kept < lines; ++kept) {
      SCOPED_TRACE(name + " cut after " + std::to_string(kept) + " of " + std::to_string(lines) +
                   " lines");
      WriteFile(path, FirstLines(text, kept));
      fs::remove(dir.Join("a.tmd"));
      RunResult cut = RunLimited(dir.path(), args, {});
      EXPECT_TRUE(EndsWithMessage(cut, message));
      EXPECT_FALSE(FileExists(dir.Join("a.tmd")));
      // Ungrouped the GRP file is opened but never read: any cut of it links.
      if (kind.grouped) {
        RunResult ungrouped = RunLimited(dir.path(), {model + "\\" + model}, {});
        EXPECT_EQ(ungrouped.status, 0) << ungrouped.output;
      }
    }
    // The last line needs no line feed.
    WriteFile(path, text.substr(0, text.size() - 1));
    RunResult unended = RunLimited(dir.path(), args, {});
    EXPECT_EQ(unended.status, 0) << name << unended.output;
    EXPECT_EQ(ReadFile(dir.Join("a.tmd")), wholeTmd) << name;
    WriteFile(path, text);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TruncatedExample,
                         ::testing::Values("cube", "pyramid", "marker"));

}  // namespace
}  // namespace tamrosk2::testing
