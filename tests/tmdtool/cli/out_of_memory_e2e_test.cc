// SPDX-License-Identifier: GPL-3.0-or-later
// Running out of memory, at every allocation of every command on a small TMD file: the test
// build of tmdtool (tests/support/failing_allocator.cc) is run once for each allocation the
// command makes, with that one failing, then with it and every later one failing, until a run
// makes fewer allocations than the one chosen. Each run either does exactly what a plain run
// does (a failure may be made up for) or ends with exit status 2, the one line "tmdtool: out of
// memory" on standard error, the beginning of the complete results on standard output and no file
// written, not even in part, nor a directory made; never a signal and never a sanitizer's report.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "support/test_support.h"
#include "tmdtool/image/png_codec.h"

namespace tamrosk2::tmdtool {
namespace {

using tamrosk2::testing::AllocationCount;
using tamrosk2::testing::FailingAllocationSetup;
using tamrosk2::testing::FilesUnder;
using tamrosk2::testing::RunResult;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

struct ToolCommand {
  std::vector<std::string> args;
  // A library that does not survive its own failed allocations, a fault no caller can mend:
  // Assimp 5.2 frees wild pointers when one fails in its OBJ reader or in aiMaterial::Clear,
  // and its Importer's constructor leaks what it took before; Debian's tinygltf, built with
  // assertions, aborts in nlohmann-json's invariant check; libimagequant 2.17 follows a null
  // pointer in liq_image_quantize. Its allocations are spared when a
  // single one fails (and when memory stays exhausted, unless `failsWhenExhausted`), and what
  // it leaks is not reported.
  const char* spared = nullptr;
  bool failsWhenExhausted = false;
};

// One line per command; a new command is one more line here.
const ToolCommand kCommands[] = {
    {{"help"}},
    {{"dump", "models.tmd"}},
    {{"dump", "--json", "models.tmd"}},
    {{"check", "models.tmd"}},
    {{"obj", "models.tmd", "out.obj"}},
    {{"render", "models.tmd", "out.png", "--tim", "cube.tim", "--tim", "marker.tim", "--size",
      "24x16", "--spread"}},
    {{"unlink", "models.tmd", "out/m", "--grouped", "--tim", "cube.tim", "--tim", "marker.tim"}},
    {{"import", "quad.obj", "out/quad.rsd"}, "libassimp", true},
    {{"gltf", "models.tmd", "out.glb", "--tim", "cube.tim", "--tim", "marker.tim"}, "libtinygltf"},
    {{"tim", "quad.png", "out.tim", "--depth", "4", "--dither", "--at", "640,0"}, "libimagequant"},
    {{"tim", "interlaced16.png", "out.tim", "--depth", "16"}},
    {{"png", "cube.tim", "out.png"}},
    {{"vram", "cube.tim", "marker.tim", "--png", "out.png"}},
};

// The command as typed, so that a test's name and its parameter read alike from run to run.
void PrintTo(const ToolCommand& command, std::ostream* out) {
  *out << "tmdtool";
  for (const std::string& arg : command.args) *out << ' ' << arg;
}

class ToolOutOfMemory : public ::testing::TestWithParam<ToolCommand> {};

TEST_P(ToolOutOfMemory, EveryAllocationMayFail) {
  const std::vector<std::string>& args = GetParam().args;
  TempDir dir;
  const std::string work = dir.Join("work");
  fs::create_directory(work);
  // Two textured example models, linked grouped; their TIM images beside the TMD file.
  for (const char* model : {"cube", "marker"}) {
    fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples" / model, fs::path(work) / model);
    fs::copy(fs::path(work) / model / (std::string(model) + ".tim"), fs::path(work));
  }
  ASSERT_EQ(tamrosk2::testing::RunTamrosk2(
                work, {"-g", "-o", "models.tmd", "cube\\cube", "marker\\marker"})
                .status,
            0);
  // A textured quadrilateral to import.
  WriteFile(work + "/quad.obj",
            "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
            "vt 0 1\nusemtl tex\nf 1/1 2/2 3/3 4/4\n");
  WriteFile(work + "/quad.mtl", "newmtl tex\nmap_Kd quad.png\n");
  Picture texture{8, 8, std::vector<uint8_t>(8 * 8 * 3)};
  for (size_t i = 0; i < texture.rgb.size(); ++i) texture.rgb[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> png = EncodePng(texture);
  WriteFile(work + "/quad.png", std::string(png.begin(), png.end()));
  // An interlaced 16-bit file, whose rows libpng's full interface reads.
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "tests/tmdtool/data/interlaced16.png", work);
  const std::map<std::string, std::string> inputs = FilesUnder(work);
  auto directoriesUnder = [&work] {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
      if (entry.is_directory()) names.insert(fs::relative(entry.path(), work).string());
    }
    return names;
  };
  const std::set<std::string> inputDirectories = directoriesUnder();
  const std::string count = dir.Join("count");
  const std::string suppressions = dir.Join("leaks.supp");
  if (GetParam().spared != nullptr) {
    WriteFile(suppressions, std::string("leak:") + GetParam().spared + "\n");
  }

  // Runs the command with `failAt` failing; `added` receives the files it wrote and `made` the
  // directories it made, which are then removed for the next run.
  std::set<std::string> made;
  auto run = [&](const std::string& failAt, std::map<std::string, std::string>& added) {
    tamrosk2::testing::RunSetup setup =
        FailingAllocationSetup(TMDTOOL_FAILING_ALLOC_BINARY, failAt, count);
    if (const char* spared = GetParam().spared) {
      if (!failAt.ends_with("+") || !GetParam().failsWhenExhausted) {
        setup.environment.push_back(std::string("TAMROSK2_SPARE_CALLERS=") + spared);
      }
      setup.environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions);
    }
    RunResult result = tamrosk2::testing::RunTamrosk2With(work, args, setup);
    added.clear();
    for (auto& [name, bytes] : FilesUnder(work)) {
      auto input = inputs.find(name);
      if (input == inputs.end()) {
        added[name] = bytes;
        fs::remove(fs::path(work) / name);
      } else {
        EXPECT_EQ(bytes, input->second) << name << " is an input and must stay as it was";
      }
    }
    made.clear();
    for (const std::string& name : directoriesUnder()) {
      if (!inputDirectories.count(name)) made.insert(name);
    }
    for (auto name = made.rbegin(); name != made.rend(); ++name) fs::remove(fs::path(work) / *name);
    return result;
  };

  std::map<std::string, std::string> written;
  const RunResult complete = run("0", written);
  const std::set<std::string> madeByComplete = made;
  const uint64_t allocations = AllocationCount(count);
  EXPECT_EQ(complete.status, 0) << complete.errors;
  for (const std::string& arg : args) {
    if (arg.starts_with("out.")) {
      EXPECT_TRUE(written.count(arg)) << arg;
    }
  }

  for (const char* mode : {"", "+"}) {
    for (uint64_t k = 1;; ++k) {
      const std::string failAt = std::to_string(k) + mode;
      SCOPED_TRACE("allocation " + failAt);
      std::map<std::string, std::string> added;
      RunResult result = run(failAt, added);
      const bool reached = AllocationCount(count) >= k;
      if (!reached || result.status != 2) {
        // A complete run: the chosen allocation was never reached, or its failure was made
        // up for (standard output written unbuffered, say).
        EXPECT_EQ(result.status, complete.status);
        EXPECT_EQ(result.output, complete.output);
        EXPECT_EQ(result.errors, complete.errors);
        EXPECT_EQ(added, written);
        EXPECT_EQ(made, madeByComplete);
        if (!reached || HasFailure()) break;
        continue;
      }
      EXPECT_EQ(result.errors, "tmdtool: out of memory\n");
      EXPECT_EQ(complete.output.substr(0, result.output.size()), result.output)
          << "not the beginning of the complete results";
      EXPECT_TRUE(added.empty()) << "a file was left: " << added.begin()->first;
      EXPECT_TRUE(made.empty()) << "a directory was left: " << *made.begin();
      if (HasFailure()) return;
    }
  }
  RecordProperty("allocations", static_cast<int>(allocations));
  std::printf("tmdtool %s made %llu allocations\n", args[0].c_str(),
              static_cast<unsigned long long>(allocations));
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolOutOfMemory, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<ToolCommand>& command) {
                           std::string name;
                           for (const std::string& arg : command.param.args) {
                             for (char c : arg) {
                               if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             if (name.size() > 12) break;
                           }
                           return std::to_string(command.index) + "_" + name;
                         });

}  // namespace
}  // namespace tamrosk2::tmdtool
