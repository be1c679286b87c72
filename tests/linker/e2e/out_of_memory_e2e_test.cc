// SPDX-License-Identifier: GPL-3.0-or-later
// Running out of memory, at every allocation of a small link: the test build of the program
// (support/failing_allocator.cc) is run once for each allocation it makes, with that one
// failing, then with it and every later one failing, until a run makes fewer allocations than
// the one chosen. Each run either completes exactly as a plain run does (a failure may be made
// up for) or ends with the memory message as its one message, exit status 1, and the files a
// fault leaves: the scratch files, each holding at least what the stages it finished wrote,
// and output files that are the beginnings of the complete ones. Never a signal, never a word on
// standard error (where a sanitizer build reports).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "linker/run/messages.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::FilesUnder;
using testing::RunResult;
using testing::TempDir;

namespace fs = std::filesystem;

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << 8 * i;
  return value;
}

std::string Words(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t value : values) bytes += testing::U32(value);
  return bytes;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The stage lines of a console output, progress counters dropped.
std::vector<std::string> StageLines(std::string_view output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) break;
    std::string_view line = output.substr(start, end - start);
    size_t cr = line.rfind('\r');
    lines.emplace_back(cr == std::string_view::npos ? line : line.substr(cr + 1));
    start = end + 1;
  }
  return lines;
}

// What a scratch file holds after each model's stage, taken from the complete ungrouped link
// of the same models: its primitive, vertex and normal sections are the three scratch files
// one after the other, and its object table tells where each model's part ends.
struct ModelSections {
  std::vector<size_t> primitiveEnds, vertexEnds, normalEnds;  // cumulative bytes, per model
  std::string primitives, vertices, normals;
};

ModelSections SplitSections(const std::string& tmd) {
  ModelSections sections;
  const size_t objects = U32At(tmd, 8);
  const size_t table = 12;
  auto field = [&](size_t object, size_t word) {
    return U32At(tmd, table + object * 28 + word * 4);
  };
  const size_t primitiveStart = field(0, 4), vertexStart = field(0, 0), normalStart = field(0, 2);
  for (size_t r = 0; r < objects; ++r) {
    size_t primitiveEnd = r + 1 < objects ? field(r + 1, 4) : vertexStart;
    sections.primitiveEnds.push_back(primitiveEnd - primitiveStart);
    sections.vertexEnds.push_back(field(r, 0) - vertexStart + field(r, 1) * 8);
    sections.normalEnds.push_back(field(r, 2) - normalStart + field(r, 3) * 8);
  }
  sections.primitives = tmd.substr(table + primitiveStart, vertexStart - primitiveStart);
  sections.vertices = tmd.substr(table + vertexStart, normalStart - vertexStart);
  sections.normals = tmd.substr(table + normalStart);
  return sections;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another build of the program (TAMROSK2_TEST_BINARY) has no such test build beside it.
    const char* other = std::getenv("TAMROSK2_TEST_BINARY");
    if (other != nullptr && *other != '\0') GTEST_SKIP() << "runs the native test build only";
  }

  // A fresh copy of two textured example models in subdirectories of their own.
  static void LayModels(const std::string& directory) {
    for (const char* model : {"cube", "marker"}) {
      fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples" / model, fs::path(directory) / model);
    }
  }

  struct Outcome {
    RunResult run;
    std::map<std::string, std::string> files;  // what the run added to its directory
    uint64_t allocations = 0;
  };

  static Outcome Link(const std::vector<std::string>& args, const std::string& failAt) {
    TempDir dir;
    std::string work = dir.Join("work");
    fs::create_directory(work);
    LayModels(work);
    std::map<std::string, std::string> inputs = FilesUnder(work);
    Outcome outcome;
    outcome.run = testing::RunTamrosk2With(
        work, args,
        testing::FailingAllocationSetup(TAMROSK2_FAILING_ALLOC_BINARY, failAt, dir.Join("count")));
    for (auto& [name, bytes] : FilesUnder(work)) {
      auto input = inputs.find(name);
      if (input == inputs.end()) {
        outcome.files[name] = bytes;
      } else {
        EXPECT_EQ(bytes, input->second) << name << " is an input and must stay as it was";
      }
    }
    outcome.allocations = testing::AllocationCount(dir.Join("count"));
    return outcome;
  }

  // Runs the link with every allocation failing in turn; `allocations` receives the number of
  // allocations of a complete run.
  static void FailEveryAllocation(bool grouped, uint64_t& allocations) {
    std::vector<std::string> args = {"-o", "out.tmd", "-p",         "prim.bin",
                                     "-n", "vn.bin",  "cube\\cube", "marker\\marker"};
    if (grouped) args.insert(args.begin(), "-g");
    const Outcome complete = Link(args, "0");
    allocations = complete.allocations;
    EXPECT_EQ(complete.run.status, 0) << complete.run.output;
    EXPECT_EQ(complete.run.errors, "");
    const std::set<std::string> outputs = {"out.tmd", "prim.bin", "vn.bin"};
    std::set<std::string> written;
    for (const auto& [name, bytes] : complete.files) written.insert(name);
    EXPECT_EQ(written, outputs);

    std::vector<std::string> ungroupedArgs(args.begin() + (grouped ? 1 : 0), args.end());
    const ModelSections sections = SplitSections(
        grouped ? Link(ungroupedArgs, "0").files.at("out.tmd") : complete.files.at("out.tmd"));
    // The group lists as the GRP files give them: count, then indices.
    const std::string groupLists =
        grouped ? Words({2, 0, 1, 4, 2, 3, 4, 5, 2, 0, 1, 2, 2, 3}) : std::string();

    const std::string memoryMessage(MessageBytes(Msg::kOutOfMemory));
    for (const char* mode : {"", "+"}) {
      for (uint64_t k = 1;; ++k) {
        const std::string failAt = std::to_string(k) + mode;
        SCOPED_TRACE("allocation " + failAt + (grouped ? " of the grouped link" : ""));
        Outcome outcome = Link(args, failAt);
        const RunResult& run = outcome.run;
        EXPECT_EQ(run.errors, "");
        const bool reached = outcome.allocations >= k;
        if (!reached || run.status == 0) {
          // A complete run: the chosen allocation was never reached, or its failure was made
          // up for.
          EXPECT_EQ(run.status, 0);
          EXPECT_EQ(run.output, complete.run.output);
          EXPECT_EQ(outcome.files, complete.files);
          if (!reached) {
            EXPECT_EQ(outcome.allocations, complete.allocations);
          }
          if (!reached || ::testing::Test::HasFailure()) break;
          continue;
        }
        ASSERT_EQ(run.status, 1) << run.output;
        ASSERT_GE(run.output.size(), memoryMessage.size());
        const std::string before = run.output.substr(0, run.output.size() - memoryMessage.size());
        EXPECT_EQ(run.output.substr(before.size()), memoryMessage);
        EXPECT_TRUE(StartsWith(complete.run.output, before)) << "another message: " << run.output;
        CheckFilesLeft(outcome.files, complete.files, before, sections, groupLists);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }

  // The files of a run that ran out of memory after printing `before`.
  static void CheckFilesLeft(const std::map<std::string, std::string>& files,
                             const std::map<std::string, std::string>& complete,
                             const std::string& before, const ModelSections& sections,
                             const std::string& groupLists) {
    // A stage's data is in its scratch file once the line of the next stage has been printed.
    size_t models = 0, vertexDone = 0, normalDone = 0, primitiveDone = 0;
    bool assembling = false;
    std::string previous;
    for (const std::string& line : StageLines(before)) {
      if (models > 0) {
        if (previous == "Reading Vertex data") vertexDone = sections.vertexEnds[models - 1];
        if (previous == "Reading Normal data") normalDone = sections.normalEnds[models - 1];
        if (previous == "Reading Primitive data") {
          primitiveDone = sections.primitiveEnds[models - 1];
        }
      }
      if (StartsWith(line, "Read RSD file [")) ++models;
      if (StartsWith(line, "Create TMD file [")) assembling = true;
      previous = line;
    }
    struct Scratch {
      const char* name;
      const std::string& complete;
      size_t atLeast;
    };
    const Scratch scratch[] = {
        {"~prim.tmp", sections.primitives, assembling ? sections.primitives.size() : primitiveDone},
        {"~vert.tmp", sections.vertices, assembling ? sections.vertices.size() : vertexDone},
        {"~noml.tmp", sections.normals, assembling ? sections.normals.size() : normalDone},
        {"~grp.tmp", groupLists, assembling ? groupLists.size() : 0}};
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      if (name == "cube/~ply.tmp" || name == "marker/~ply.tmp") continue;
      const Scratch* match = nullptr;
      for (const Scratch& s : scratch) {
        if (name == s.name) match = &s;
      }
      if (match != nullptr) {
        EXPECT_TRUE(StartsWith(match->complete, bytes)) << "not what the stages wrote";
        EXPECT_GE(bytes.size(), match->atLeast) << "lost what was written before the fault";
        continue;
      }
      auto full = complete.find(name);
      ASSERT_NE(full, complete.end()) << "a file a complete run does not write";
      EXPECT_TRUE(StartsWith(full->second, bytes)) << "not the beginning of the complete file";
    }
    // The scratch files are made before the first RSD file is read and never deleted.
    if (models > 0) {
      for (const Scratch& s : scratch) EXPECT_TRUE(files.count(s.name)) << s.name;
    }
    if (assembling) {
      // Every word that the progress counter showed is in the TMD file.
      size_t shown = 12;
      size_t at = before.rfind(" byte\r");
      if (at != std::string::npos) {
        size_t slash = before.rfind('/', at);
        size_t start = before.find_last_not_of("0123456789", slash - 1) + 1;
        shown = std::stoul(before.substr(start, slash - start));
      }
      ASSERT_TRUE(files.count("out.tmd"));
      EXPECT_GE(files.at("out.tmd").size(), shown);
    }
  }
};

TEST_F(OutOfMemory, EveryAllocationOfAnUngroupedLinkWithSideFilesMayFail) {
  uint64_t allocations = 0;
  FailEveryAllocation(false, allocations);
  RecordProperty("allocations", static_cast<int>(allocations));
  std::printf("an ungrouped link of two textured models made %llu allocations\n",
              static_cast<unsigned long long>(allocations));
}

TEST_F(OutOfMemory, EveryAllocationOfAGroupedLinkWithSideFilesMayFail) {
  uint64_t allocations = 0;
  FailEveryAllocation(true, allocations);
  RecordProperty("allocations", static_cast<int>(allocations));
  std::printf("a grouped link of two textured models made %llu allocations\n",
              static_cast<unsigned long long>(allocations));
}

}  // namespace
}  // namespace tamrosk2
