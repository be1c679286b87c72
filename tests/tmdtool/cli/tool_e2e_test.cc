// SPDX-License-Identifier: GPL-3.0-or-later
// The built programs on real files: tmdtool's exit statuses, standard output and standard
// error, its command line (help, version, usage errors, the forms of options), and tmdtool
// check over every kind of file tamrosk2 writes (the example models and the small models of
// the linker's own end-to-end tests).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"
#include "tmdtool/gltf_exports.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/inspect/checker.h"
#include "tmdtool/linker_cases.h"
#include "tmdtool/passes_tmd_check.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::FileExists;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

// Every finding of the checks on `path`, one line each; empty for a clean file.
std::string Findings(const std::string& path) {
  // Calls the checks directly instead of running the tool, so the text holds the findings alone,
  // without the summary line that tmdtool check prints. A failed comparison with "" therefore
  // shows just what was found.
  std::string bytes = ReadFile(path);
  std::string lines;
  for (const Finding& f : CheckTmd(AsBytes(bytes)).findings) lines += FormatFinding(f) + "\n";
  return lines;
}

// The examples copied into a fresh directory, linked as scripts/example links them.
class TmdtoolExamples : public ::testing::Test {
 protected:
  // Links the same three models twice, the second time with -g, so that each test finds both forms
  // ready. A fatal failure here keeps the test's body from running, so no test works on a file
  // that was not linked.
  void SetUp() override {
    fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples", dir_.path(), fs::copy_options::recursive);
    const std::vector<std::string> models = {"cube\\cube", "pyramid\\pyramid", "marker\\marker"};
    std::vector<std::string> args = {"-o", "models.tmd"};
    args.insert(args.end(), models.begin(), models.end());
    ASSERT_EQ(RunTamrosk2(dir_.path(), args).status, 0);
    args = {"-g", "-o", "models-grouped.tmd"};
    args.insert(args.end(), models.begin(), models.end());
    ASSERT_EQ(RunTamrosk2(dir_.path(), args).status, 0);
  }
  // GoogleTest builds a new fixture object for each test, so each has its own directory and sees
  // no file another test wrote.
  TempDir dir_;
};

// Checks the two files of all the models, then each model alone in both forms. The single links
// write over the same one.tmd, so the status of each link must be asserted before its findings are
// read: otherwise the file of the link before could pass in its place.
TEST_F(TmdtoolExamples, EveryLinkedExamplePassesTheChecksWithoutAWarning) {
  EXPECT_EQ(Findings(dir_.Join("models.tmd")), "");
  EXPECT_EQ(Findings(dir_.Join("models-grouped.tmd")), "");
  for (const char* model : {"cube\\cube", "pyramid\\pyramid", "marker\\marker"}) {
    for (bool grouped : {false, true}) {
      std::vector<std::string> args = {"-o", "one.tmd", model};
      if (grouped) args.insert(args.begin(), "-g");
      ASSERT_EQ(RunTamrosk2(dir_.path(), args).status, 0) << model;
      EXPECT_EQ(Findings(dir_.Join("one.tmd")), "") << model << (grouped ? " -g" : "");
    }
  }
  // The same check through the program, to fix its summary line and the silent standard error. The
  // grouped link of the three models has 6 objects, where the plain link has 3, as the dump in the
  // next test shows.
  ToolRun run = RunTmdtool(dir_.path(), {"check", "models-grouped.tmd"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "models-grouped.tmd: 6 objects, 15 packets: 0 errors, 0 warnings\n");
  EXPECT_EQ(run.err, "");
}

// Runs the writing commands on the plain link and looks at the key parts of each result; the exact
// notes on standard error are part of what is checked.
TEST_F(TmdtoolExamples, DumpObjAndRenderWriteTheirResults) {
  ToolRun dump = RunTmdtool(dir_.path(), {"dump", "models.tmd"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  // rfind with position 0 can match only at the very beginning, so a result of 0 means that the
  // output starts with this text. The tests below use the same idiom.
  EXPECT_EQ(dump.out.rfind("file: models.tmd, 672 bytes\nheader: identifier 0x41, flags 0, "
                           "3 objects\n",
                           0),
            0u)
      << dump.out;
  ToolRun json = RunTmdtool(dir_.path(), {"dump", "--json", "models-grouped.tmd"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\n  \"file\": \"models-grouped.tmd\",", 0), 0u);

  // obj does not make the directory of its output: the first run fails with the status of an I/O
  // error, and the same command succeeds once out/ exists.
  ToolRun obj = RunTmdtool(dir_.path(), {"obj", "models.tmd", "out/models.obj"});
  EXPECT_EQ(obj.status, 2) << "out/ does not exist yet";
  fs::create_directory(dir_.Join("out"));
  obj = RunTmdtool(dir_.path(), {"obj", "models.tmd", "out/models.obj"});
  EXPECT_EQ(obj.status, 0) << obj.err;
  // Joining the two streams checks with one comparison that both are empty.
  EXPECT_EQ(obj.out + obj.err, "");
  std::string text = ReadFile(dir_.Join("out/models.obj"));
  // The material file is named without its directory, as an OBJ reader looks for it beside the OBJ
  // file, although the command was given out/models.obj.
  EXPECT_NE(text.find("mtllib models.mtl\no object_0\n"), std::string::npos);
  EXPECT_NE(text.find("o object_2\n"), std::string::npos);
  EXPECT_NE(ReadFile(dir_.Join("out/models.mtl")).find("newmtl "), std::string::npos);

  ToolRun render =
      RunTmdtool(dir_.path(), {"render", "models.tmd", "models.png", "--tim", "cube/cube.tim",
                               "--tim", "marker/marker.tim", "--size", "96x64", "--spread"});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.out + render.err, "");
  // Decodes the picture rather than comparing bytes, since only its size matters here: --size
  // 96x64 means width first.
  std::string png = ReadFile(dir_.Join("models.png"));
  Picture picture = DecodePng(AsBytes(png));
  EXPECT_EQ(picture.width, 96);
  EXPECT_EQ(picture.height, 64);

  // Missing textures are no error. The picture is still drawn with status 0, and the note goes to
  // standard error.
  ToolRun untextured = RunTmdtool(dir_.path(), {"render", "models.tmd", "plain.png"});
  EXPECT_EQ(untextured.status, 0);
  EXPECT_EQ(untextured.err,
            "tmdtool: note: no TIM image given (--tim): textured packets are drawn in their "
            "colours\n");
}

// Exports both links in both containers, then without textures, then to places and with options
// that must be refused. The order matters: the search for leftovers further down expects the
// models.glb and models.gltf of the first loop to be there.
TEST_F(TmdtoolExamples, GltfOfEveryLinkedExampleInBothForms) {
  const std::string sprites =
      "tmdtool: note: 2 sprites become quadrilaterals facing the default view (+Z), a texel a "
      "model unit\n";
  for (const char* model : {"models", "models-grouped"}) {
    for (const char* suffix : {".glb", ".gltf"}) {
      std::string out = std::string(model) + suffix;
      ToolRun run = RunTmdtool(
          dir_.path(), {"gltf", std::string(model) + ".tmd", out, "--tim", "cube/cube.tim", "--tim",
                        "marker/marker.tim", "--scale", "0.01"});
      EXPECT_EQ(run.status, 0) << out << ": " << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, sprites) << out;
      std::string bytes = ReadFile(dir_.Join(out));
      // Compares two truth values: the file must start with the binary container's magic "glTF"
      // exactly when its name ends in .glb. A .gltf file that came out binary fails as surely as a
      // .glb file that came out as JSON.
      EXPECT_EQ(bytes.substr(0, 4) == "glTF", std::string(suffix) == ".glb") << out;
      KeepForValidator("examples_" + out, bytes);
    }
  }
  ToolRun plain = RunTmdtool(dir_.path(), {"gltf", "models.tmd", "plain.glb"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // With no TIM image the note about colours comes first and the one about sprites after it; the
  // comparison fixes that order.
  EXPECT_EQ(plain.err,
            "tmdtool: note: no TIM image given (--tim): textured packets are given their "
            "colours\n" +
                sprites);
  KeepForValidator("examples_plain.glb", ReadFile(dir_.Join("plain.glb")));

  // A file that cannot be written leaves nothing behind: not the file, not its temporary copy.
  fs::create_directory(dir_.Join("taken.glb"));
  // A directory already holds the output's name, so the file cannot be put there, whatever rights
  // the user running the test has.
  ToolRun taken = RunTmdtool(dir_.path(), {"gltf", "models.tmd", "taken.glb"});
  EXPECT_EQ(taken.status, 2);
  // The notes about colours and sprites may come before the error, so the comparison starts where
  // the error does and runs to the end, which shows that nothing follows it.
  EXPECT_EQ(taken.err.substr(taken.err.find("tmdtool: taken.glb")),
            "tmdtool: taken.glb: cannot be created\n");
  EXPECT_TRUE(fs::is_directory(dir_.Join("taken.glb")));
  // Looks for leftovers by prefix: a temporary copy whose name starts with that of its output is
  // caught. Only the directory itself may start with "taken.glb", and "models.gl" is the common
  // beginning of the two good outputs, which are the only names allowed to have it.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "taken.glb" || !name.starts_with("taken.glb")) << name;
    EXPECT_TRUE(!name.starts_with("models.gl") || name == "models.glb" || name == "models.gltf")
        << name;
  }
  // In turn: an output name with the wrong ending, a scale of zero, a scale that is not a number,
  // and an option that belongs to render. All are usage errors, hence status 2.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"gltf", "models.tmd", "models.obj"},
                                             {"gltf", "models.tmd", "m.glb", "--scale", "0"},
                                             {"gltf", "models.tmd", "m.glb", "--scale", "nan"},
                                             {"gltf", "models.tmd", "m.glb", "--size", "9"}}) {
    ToolRun refused = RunTmdtool(dir_.path(), args);
    EXPECT_EQ(refused.status, 2) << ::testing::PrintToString(args);
  }
  // Runs the first of them again for its exact sentence, which names both accepted endings and the
  // word that was given.
  EXPECT_EQ(
      RunTmdtool(dir_.path(), {"gltf", "models.tmd", "models.obj"}).err,
      "tmdtool: gltf writes OUT.glb or OUT.gltf, not \"models.obj\"; see tmdtool gltf --help\n");
}

// Builds each case from its model files, links it with the case's own arguments and checks the
// result in two ways: by the list of findings and by PassesTmdCheck. The directory is new for each
// case, so an out.tmd of an earlier case cannot be checked by mistake.
TEST(TmdtoolLinked, EveryFileOfTheLinkersEndToEndCasesPassesTheChecks) {
  for (const LinkerCase& c : LinkerCases()) {
    TempDir dir;
    for (const auto& [directory, grp] : c.models) WriteThree(dir, directory, grp);
    std::vector<std::string> args = c.args;
    // The output option goes in front, which leaves the order of the case's own arguments, and so
    // of its models, as it was.
    args.insert(args.begin(), {"-o", "out.tmd"});
    ASSERT_EQ(RunTamrosk2(dir.path(), args).status, 0) << c.name;
    // Compared with the text the case itself carries, not with "", so a case can state findings
    // that it expects. A new linker case has to fill that field to match.
    EXPECT_EQ(Findings(dir.Join("out.tmd")), c.findings) << c.name;
    EXPECT_TRUE(PassesTmdCheck(ReadFile(dir.Join("out.tmd")))) << c.name;
  }
}

// The statuses fall into three classes: 0 for success, 1 for a file that was read but whose
// contents are at fault, 2 for a wrong command line or a file that cannot be opened. Results and
// findings of check go to standard output, all other complaints to standard error.
TEST(TmdtoolTool, ExitStatusesAndWhereMessagesGo) {
  TempDir dir;
  WriteFile(dir.Join("good.tmd"), TwoObjects());
  std::string bad = TwoObjects();
  // The first byte of a packet is its olen. Packet 0 starts right after the 12-byte header and the
  // two 28-byte table entries, 12 + 56 = 68, the offset named in the messages below. Mode 0x28
  // needs 5, so 6 is a fault that leaves the rest readable: dump still shows the file, while obj
  // and render refuse it.
  bad[at::kPacket0] = 6;
  WriteFile(dir.Join("bad.tmd"), bad);
  std::string id42 = TwoObjects();
  SetU32(id42, at::kIdentifier, 0x42);
  WriteFile(dir.Join("id42.tmd"), id42);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // standard output begins with it
    std::string errStart;  // standard error begins with it
  };
  // Where only the beginning of a message is given, the rest is left open. A TMD file given to
  // --tim counts as bad contents, status 1, but a missing one as an I/O error, status 2.
  const Case cases[] = {
      {{}, 2, "", "tmdtool: no command given; see tmdtool --help\n"},
      {{"--help"}, 0, "usage: tmdtool COMMAND", ""},
      {{"render", "good.tmd", "x.png", "--size", "0"}, 2, "", "tmdtool: --size takes N or WxH"},
      {{"check", "missing.tmd"}, 2, "", "tmdtool: missing.tmd: cannot be opened\n"},
      {{"check", "good.tmd"}, 0, "good.tmd: 2 objects, 4 packets: 0 errors, 0 warnings\n", ""},
      {{"check", "bad.tmd"},
       1,
       "bad.tmd: error: object 0, packet 0 at file offset 68: olen is 6, but mode 0x28 (flat "
       "quadrilateral, lit) has olen 5\n2 objects, 4 packets: 1 error, 0 warnings\n",
       ""},
      {{"dump", "good.tmd"}, 0, "file: good.tmd, 212 bytes\n", ""},
      // Another identifier over a structure that can be read: a TMD file with one fault.
      {{"check", "id42.tmd"},
       1,
       "id42.tmd: error: file offset 0: the identifier is 0x42, not 0x41\n2 objects, 4 packets: "
       "1 error, 0 warnings\n",
       ""},
      {{"dump", "id42.tmd"}, 0, "file: id42.tmd, 212 bytes\nheader: identifier 0x42, ", ""},
      {{"dump", "bad.tmd"}, 0, "file: bad.tmd, 212 bytes\n", ""},
      {{"obj", "bad.tmd", "bad.obj"},
       1,
       "",
       "bad.tmd: error: object 0, packet 0 at file offset 68: olen is 6"},
      {{"render", "bad.tmd", "bad.png"}, 1, "", "bad.tmd: error: object 0, packet 0"},
      {{"render", "good.tmd", "x.png", "--tim", "missing.tim"},
       2,
       "",
       "tmdtool: missing.tim: cannot be opened\n"},
      {{"render", "good.tmd", "x.png", "--tim", "good.tmd"},
       1,
       "",
       "tmdtool: good.tmd: not a TIM image that can be loaded: its identifier is not 0x10\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTmdtool(dir.path(), c.args);
    std::string name = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << name << "\n" << run.err;
    EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << name;
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << name;
    // An empty beginning matches any output, so the comparison above would prove nothing for it.
    // Here empty means that the stream must be silent.
    if (c.outStart.empty()) {
      EXPECT_EQ(run.out, "") << name;
    }
    if (c.errStart.empty()) {
      EXPECT_EQ(run.err, "") << name;
    }
  }
  // The refused commands must not leave an output behind. x.png is named by three cases: the bad
  // --size, the missing TIM image and the TMD file given as one.
  EXPECT_FALSE(FileExists(dir.Join("bad.obj")));
  EXPECT_FALSE(FileExists(dir.Join("bad.png")));
  EXPECT_FALSE(FileExists(dir.Join("x.png")));
}

// Crosses two files that are no TMD file with every listed form of command, and expects one and
// the same sentence each time, on standard error and with nothing on standard output.
TEST(TmdtoolTool, EveryCommandThatReadsATmdFileNamesOneThatIsNoneInOneLine) {
  TempDir dir;
  WriteFile(dir.Join("photo.tim"),
            Tim(8, {0, 480, 16, 1, std::vector<uint16_t>(16, 0)}, {640, 0, 4, 4, {}}));
  // The first four bytes are 7B 22 61 73, that is {"as, which read as a little-endian word give
  // the 0x7361227b expected below.
  WriteFile(dir.Join("model.gltf"), "{\"asset\":{\"version\":\"2.0\"}}");
  const std::pair<std::string, std::string> files[] = {
      {"photo.tim", "not a TMD file but a TIM image (it starts with 0x00000010"},
      {"model.gltf", "not a TMD file but JSON, such as a glTF file (it starts with 0x7361227b"},
  };
  // Each entry is the command without its input file, which the loop puts in second place: {"obj",
  // "out.obj"} becomes obj photo.tim out.obj.
  const std::vector<std::string> commands[] = {
      {"dump"},
      {"dump", "--json"},
      {"check"},
      {"obj", "out.obj"},
      {"render", "out.png"},
      {"gltf", "out.glb"},
      {"unlink", "out/m"},
  };
  for (const auto& [file, sentence] : files) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> args = command;
      args.insert(args.begin() + 1, file);  // options go anywhere
      std::string name = ::testing::PrintToString(args);
      ToolRun run = RunTmdtool(dir.path(), args);
      EXPECT_EQ(run.status, 1) << name;
      EXPECT_EQ(run.out, "") << name;
      EXPECT_EQ(run.err, "tmdtool: " + file + ": " + sentence + ", a TMD file with 0x00000041)\n")
          << name;
    }
  }
  // After all the runs the directory must hold its two inputs and nothing else: no output file, no
  // temporary copy and no out directory from unlink. Directory iteration has no fixed order, hence
  // the sort before the comparison.
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"model.gltf", "photo.tim"}));
}

// Gives three images of which the packets use one, and expects a note for each of the others, in
// the order of the command line. The notes do not change the status.
TEST(TmdtoolTool, RenderAndGltfNoteEachTimImageThatNoPacketUses) {
  TempDir dir;
  WriteFile(dir.Join("two.tmd"), TwoObjects());
  // Four words wide and 16 rows high, so 64 words of pixels, at x 640. A texture page is 64 words
  // wide: 640 / 64 = 10, page 0x000a.
  const TimBlock image{640, 0, 4, 16, std::vector<uint16_t>(64, 0x1111)};
  const std::vector<uint16_t> colours(16, 0x7FFF);
  // Packet 1's page 0x000a and CLUT 0x7800; the same page with the next CLUT; a 16-bit page.
  WriteFile(dir.Join("used.tim"), Tim(8, {0, 480, 16, 1, colours}, image));
  // x 660 still lies in page 10, since 660 / 64 rounds down to 10, so the page matches a packet's
  // and only the CLUT tells the image apart. A CLUT id is y * 64 + x / 16: 480 * 64 + 1 = 0x7801,
  // against 0x7800 for the used one.
  WriteFile(dir.Join("stray.tim"),
            Tim(8, {16, 480, 16, 1, colours}, {660, 20, 4, 16, image.words}));
  // A 16-bit image has no CLUT, so its note names the page alone. 900 / 64 gives 14, y 300 lies in
  // the lower half and adds 0x10, and 16-bit colour adds 0x100: together 0x011e.
  WriteFile(dir.Join("direct.tim"), Tim(2, {}, {900, 300, 4, 4, std::vector<uint16_t>(16, 31)}));
  const std::string unused =
      "tmdtool: note: stray.tim (page id 0x000a, CLUT id 0x7801) is used by no packet\n"
      "tmdtool: note: direct.tim (page id 0x011e) is used by no packet\n";
  // gltf says more than render: after the same two notes it tells of the sprite and of the page
  // that no image fills. Page 0x008b is the column at x 704 in 8-bit mode, where none of the three
  // images lies.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"render", "two.tmd", "two.png"}, unused},
      {{"gltf", "two.tmd", "two.glb"},
       unused + "tmdtool: note: 1 sprite becomes a quadrilateral facing the default view (+Z), a "
                "texel a model unit\n"
                "tmdtool: note: no TIM image given fills texture page 0x008b (CLUT 0x7840): its 1 "
                "packet keeps its colours only\n"},
  };
  for (const auto& [command, err] : cases) {
    std::vector<std::string> args = command;
    for (const char* tim : {"used.tim", "stray.tim", "direct.tim"}) {
      args.insert(args.end(), {"--tim", tim});
    }
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, 0) << command[0] << run.err;
    EXPECT_EQ(run.out, "") << command[0];
    EXPECT_EQ(run.err, err) << command[0];
  }
}

// The whole of standard error is compared, so each mistake gives exactly one line, which ends with
// the help that applies: the tool's own while no command is known, the command's after that.
TEST(TmdtoolCommandLine, AUsageErrorNamesTheWrongWordAndTheHelpThatTellsMore) {
  TempDir dir;
  WriteFile(dir.Join("good.tmd"), TwoObjects());
  const std::string size =
      "--size takes N or WxH, each from 1 to 4096 and 16777216 pixels at most, not ";
  // Several rows name files that do not exist, such as a.tmd and m.obj, and still get a usage
  // error: the command line is judged before a file is opened. The first word is taken as the
  // command, so --json in front of dump is an unknown command. When an option is repeated its
  // later value is checked too, as "9x0" after a good "8" shows.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"frobnicate", "good.tmd"}, "unknown command \"frobnicate\"; see tmdtool --help"},
      {{"--json", "dump", "good.tmd"}, "unknown command \"--json\"; see tmdtool --help"},
      {{"check"}, "check takes one file, not 0; see tmdtool check --help"},
      {{"check", "a.tmd", "b.tmd"}, "check takes one file, not 2; see tmdtool check --help"},
      {{"obj", "good.tmd"}, "obj takes two files, not 1; see tmdtool obj --help"},
      {{"vram"}, "vram takes one TIM file or more, not 0; see tmdtool vram --help"},
      {{"check", "--json", "good.tmd"},
       "unknown option --json for check; see tmdtool check --help"},
      {{"dump", "good.tmd", "--jso"}, "unknown option --jso for dump; see tmdtool dump --help"},
      {{"render", "good.tmd", "x.png", "--size", "0"}, size + "\"0\"; see tmdtool render --help"},
      {{"render", "good.tmd", "x.png", "--size=5000"},
       size + "\"5000\"; see tmdtool render --help"},
      {{"render", "good.tmd", "x.png", "--size", "8", "--size", "9x0"},
       size + "\"9x0\"; see tmdtool render --help"},
      {{"render", "good.tmd", "x.png", "--view", "back"},
       "--view takes front, side, top or iso, not \"back\"; see tmdtool render --help"},
      {{"render", "good.tmd", "x.png", "--tim"}, "--tim needs a value; see tmdtool render --help"},
      {{"render", "good.tmd", "x.png", "--tim="}, "--tim needs a value; see tmdtool render --help"},
      {{"gltf", "good.tmd", "m.glb", "--scale=-1"},
       "--scale takes a number above 0, such as 0.01, not \"-1\"; see tmdtool gltf --help"},
      {{"import", "m.obj", "m.rsd", "--vram", "0,0,1025,1"},
       "--vram takes X,Y,W,H inside the 1024 x 512 frame buffer, not \"0,0,1025,1\"; see "
       "tmdtool import --help"},
      {{"import", "m.obj", "m.rsd", "--reader-memory", "0"},
       "--reader-memory takes a number of MiB from 1 to 1048576, not \"0\"; see tmdtool import "
       "--help"},
      {{"import", "m.obj", "m.rsd", "--reader-time=2m"},
       "--reader-time takes a number of seconds from 1 to 86400, not \"2m\"; see tmdtool import "
       "--help"},
  };
  for (const auto& [args, sentence] : cases) {
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, 2) << sentence;
    EXPECT_EQ(run.out, "") << sentence;
    EXPECT_EQ(run.err, "tmdtool: " + sentence + "\n");
  }
}

// Help is a result, not an error: it goes to standard output with status 0, however it is asked
// for.
TEST(TmdtoolCommandLine, HelpForTheToolAndForEachCommandAndTheVersion) {
  TempDir dir;
  const std::string list = RunTmdtool(dir.path(), {"--help"}).out;
  EXPECT_EQ(list.rfind("usage: tmdtool COMMAND FILE... [OPTIONS]\ncommands:\n", 0), 0u) << list;
  // Asking for help on an unknown command falls back to the list with status 0, whereas the same
  // word used as a command is a usage error.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"help"}, {"help", "frobnicate"}}) {
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, list) << args.back();
    EXPECT_EQ(run.err, "");
  }
  for (const char* command :
       {"dump", "check", "obj", "render", "unlink", "import", "gltf", "tim", "png", "vram"}) {
    // The blank after the name keeps a command from being found through a longer word that starts
    // with it.
    EXPECT_NE(list.find(std::string("\n  tmdtool ") + command + " "), std::string::npos) << command;
    ToolRun help = RunTmdtool(dir.path(), {command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.err, "") << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: tmdtool ") + command + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\nOptions:\n  -h,--help "), std::string::npos) << help.out;
    // Whatever else the command line holds, and before or after it.
    EXPECT_EQ(RunTmdtool(dir.path(), {command, "a", "-h", "--frobnicate"}).out, help.out);
    EXPECT_EQ(RunTmdtool(dir.path(), {"help", command}).out, help.out);
  }
  std::string render = RunTmdtool(dir.path(), {"render", "--help"}).out;
  EXPECT_NE(render.find("\n  --size N|WxH "), std::string::npos) << render;
  ToolRun version = RunTmdtool(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  // "tmdtool 1.2\n"
  const std::string& v = version.out;
  // Position 8 is the first character after "tmdtool ". From there on the first character that is
  // neither a digit nor a point must be the last one, the line's end. In the example above the
  // size is 12 and that character is at 11. A size above 9 asks for at least one character of
  // version, so the test needs no change when the version does.
  EXPECT_TRUE(v.starts_with("tmdtool ") && v.size() > 9 && v.back() == '\n' &&
              v.find_first_not_of("0123456789.", 8) == v.size() - 1)
      << v;
  EXPECT_EQ(version.err, "");
}

// Draws the same picture from two spellings of one command line and compares the files byte for
// byte, so a difference in any option's value that changes the picture shows up.
TEST_F(TmdtoolExamples, OptionsTakeTheirValuesAfterAnEqualsSignAndGoAnywhere) {
  const std::vector<std::string> spaced = {"render", "models.tmd",    "spaced.png",
                                           "--tim",  "cube/cube.tim", "--size",
                                           "48x32",  "--view",        "front"};
  ASSERT_EQ(RunTmdtool(dir_.path(), spaced).status, 0);
  // --size is given twice on purpose: the pictures can agree only if the later 48x32 replaces the
  // 9. Options also stand before, between and after the two file names, whose own order still
  // decides which is the input.
  const std::vector<std::string> joined = {"render",    "--view=front", "--tim=cube/cube.tim",
                                           "--size=9",  "models.tmd",   "--size=48x32",
                                           "joined.png"};
  ToolRun run = RunTmdtool(dir_.path(), joined);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.Join("joined.png")), ReadFile(dir_.Join("spaced.png")));
  // After "--" a name that begins with '-' is a file.
  fs::copy(dir_.Join("models.tmd"), dir_.Join("-models.tmd"));
  // Without the "--" the name would be taken for an option. The summary must show the name with
  // its dash, as it was given.
  run = RunTmdtool(dir_.path(), {"check", "--", "-models.tmd"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("-models.tmd: 3 objects", 0), 0u) << run.out;
}

// TwoObjects() with every offset of a section that has entries turned into an address, the
// object table at `base`, and flags bit 0 set.
std::string WithAddresses(uint32_t base) {
  std::string file = TwoObjects();
  SetU32(file, at::kFlags, 1);
  // In a 28-byte table entry the words at 0, 8 and 16 place the vertices, the normals and the
  // packets. Object 1's word at 8 is left out: it has no normals, and an offset of an empty
  // section stays as it is.
  for (size_t word :
       {at::kObject0, at::kObject0 + 8, at::kObject0 + 16, at::kObject1, at::kObject1 + 16}) {
    // One byte holds the whole offset, because the file has only 212 bytes. The cast to an
    // unsigned byte matters: where char is signed, an offset of 128 or more would otherwise be
    // added as a negative number.
    SetU32(file, word, base + static_cast<uint8_t>(file[word]));
  }
  return file;
}

// Writes one model with offsets and once more with addresses, and expects the same contents from
// both through check, dump and render. Then one address is spoiled so that no common base is left,
// and every command must refuse the file.
TEST(TmdtoolTool, FilesWhoseOffsetsAreAddressesReadFromTheirOneBase) {
  TempDir dir;
  WriteFile(dir.Join("offsets.tmd"), TwoObjects());
  WriteFile(dir.Join("addresses.tmd"), WithAddresses(0x80012340));
  ToolRun check = RunTmdtool(dir.path(), {"check", "addresses.tmd"});
  // A warning alone leaves the status at 0; only an error makes it 1.
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out,
            "addresses.tmd: warning: file offset 4: flags bit 0 is set: the offsets are "
            "addresses, read here as offsets from the object table at address 0x80012340; a "
            "loader takes them as they stand, so the file works only loaded there\n"
            "2 objects, 4 packets: 0 errors, 1 warning\n");
  ToolRun dump = RunTmdtool(dir.path(), {"dump", "addresses.tmd"});
  ToolRun plain = RunTmdtool(dir.path(), {"dump", "offsets.tmd"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  const std::string note =
      "offsets: the file holds addresses (flags bit 0); shown here counted from the object "
      "table at address 0x80012340\n";
  // The note must follow the table's line directly, and that line still counts from the start of
  // the file: the table is at 12, right after the header, with 2 * 28 = 56 bytes.
  EXPECT_NE(dump.out.find("flags 1, 2 objects\nobject table: file offset 12, 56 bytes (28 an "
                          "object)\n" +
                          note),
            std::string::npos)
      << dump.out;
  // Past the header the dump is that of the same file with offsets.
  EXPECT_EQ(dump.out.substr(dump.out.find("\nobject 0")),
            plain.out.substr(plain.out.find("\nobject 0")));
  // Neither run is given a TIM image, so both are drawn in plain colours and the pictures can
  // differ only through the geometry that was read.
  for (const char* name : {"offsets", "addresses"}) {
    ToolRun render =
        RunTmdtool(dir.path(), {"render", std::string(name) + ".tmd", std::string(name) + ".png"});
    EXPECT_EQ(render.status, 0) << render.err;
  }
  EXPECT_EQ(ReadFile(dir.Join("addresses.png")), ReadFile(dir.Join("offsets.png")));

  // Object 1's packets further than any base can put them: one error, nothing more.
  std::string broken = WithAddresses(0x80012340);
  // Counted from the base, the packets would begin at 204, which is file offset 12 + 204 = 216,
  // past the end of the 212 bytes.
  SetU32(broken, at::kObject1 + 16, 0x80012340 + 104 + 100);
  WriteFile(dir.Join("broken.tmd"), broken);
  const std::string error =
      "flags bit 0 is set (the offsets are addresses), but no one base puts every object's "
      "sections inside the file: the file cannot be read";
  ToolRun brokenDump = RunTmdtool(dir.path(), {"dump", "broken.tmd"});
  EXPECT_EQ(brokenDump.status, 1);
  EXPECT_EQ(brokenDump.out, "");
  EXPECT_EQ(brokenDump.err, "tmdtool: broken.tmd: " + error + "\n");
  // The same sentence takes another way out for each command: check reports it as a finding on
  // standard output, with counts of 0 because no object could be read, while dump and render put
  // it on standard error.
  ToolRun brokenCheck = RunTmdtool(dir.path(), {"check", "broken.tmd"});
  EXPECT_EQ(brokenCheck.status, 1);
  EXPECT_EQ(brokenCheck.out, "broken.tmd: error: file offset 4: " + error +
                                 "\n0 objects, 0 packets: 1 error, 0 warnings\n");
  ToolRun brokenRender = RunTmdtool(dir.path(), {"render", "broken.tmd", "broken.png"});
  EXPECT_EQ(brokenRender.status, 1);
  // Only the first line is compared, newline included, so that render may add a line of its own
  // after the finding.
  EXPECT_EQ(brokenRender.err.substr(0, brokenRender.err.find('\n') + 1),
            "broken.tmd: error: file offset 4: " + error + "\n");
  EXPECT_FALSE(FileExists(dir.Join("broken.png")));
}

// `objects` objects over one list of 2 * `objects` vertices (the last one unused), object i
// using entries i to i + objects - 1, with one flat unlit triangle of its first three.
std::string ManyObjectsOverOneList(uint32_t objects) {
  // Sizes in bytes: 28 for a table entry, 16 for a packet. Offsets count from the table, so the
  // packets start at `table` and the vertices, 8 bytes each, at `table + packets`.
  uint32_t table = 28 * objects, packets = 16 * objects;
  std::string file = Header(objects);
  for (uint32_t i = 0; i < objects; ++i) {
    // Each object starts one vertex later than the one before and takes `objects` of them, so
    // neighbouring ranges overlap in all but one entry. The last object ends at entry 2 * objects
    // - 2, which leaves the final vertex unused.
    file += Words({table + packets + 8 * i, objects, 0, 0, table + 16 * i, 1, 0});
  }
  for (uint32_t i = 0; i < objects; ++i) {
    // A 4-byte head, whose ilen of 3 announces three words: the colour and two pairs of vertex
    // numbers. The fourth number is filler, as a triangle has three corners.
    file += Bytes({4, 3, 1, 0x21}) + Bytes({200, 100, 50, 0x21}) + Pair(0, 1) + Pair(2, 0);
  }
  for (uint32_t k = 0; k < 2 * objects; ++k) {
    // Counting in rows of 100 gives every vertex its own position, so entries cannot be confused
    // with one another.
    file += Vector(static_cast<int>(k % 100), static_cast<int>(k / 100), 0);
  }
  return file;
}

// The file has 12 + 140000 + 80000 + 80000 = 300012 bytes, while its objects together claim 25
// million vertices. The dump must therefore print the shared list once and let each object refer
// to its part of it; the limits on output and memory fail if it does not.
TEST(TmdtoolTool, DumpOfThousandsOfObjectsOverOneListStaysInProportionToTheFile) {
  constexpr uint32_t kObjects = 5000;
  TempDir dir;
  std::string file = ManyObjectsOverOneList(kObjects);
  WriteFile(dir.Join("shared.tmd"), file);
  for (const char* format : {"text", "json"}) {
    std::vector<std::string> args = {"dump", "shared.tmd"};
    if (std::string(format) == "json") args.insert(args.begin() + 1, "--json");
    ToolRun run = RunTmdtool(dir.path(), args);
    rusage usage{};
    // Covers children that have ended and been waited for, so it must come after the run. On Linux
    // ru_maxrss is in KiB, which makes the limit below 160 MiB.
    getrusage(RUSAGE_CHILDREN, &usage);
    ASSERT_EQ(run.status, 0) << run.err;
    // Each object in full would be 5000 x 5000 vertices, hundreds of megabytes.
    EXPECT_LT(run.out.size(), 20 * file.size()) << format;
    // The largest child so far: the whole file, buffers, the plan of the lists.
    EXPECT_LT(usage.ru_maxrss, 160 * 1024) << format;
    std::printf("dump %s: file %zu bytes, %u objects, output %zu bytes, peak memory %ld KiB\n",
                format, file.size(), kObjects, run.out.size(), usage.ru_maxrss);
    if (std::string(format) == "json") {
      // The first and the last place found are the same, so the list is not written twice.
      EXPECT_EQ(run.out.find("\"vertexList\""), run.out.rfind("\"vertexList\""));
      continue;
    }
    // 9999 entries, not 10000: the unused vertex belongs to no object's range. The list starts at
    // 12 + 140000 + 80000 = 220012.
    EXPECT_NE(run.out.find("  vertex list 0: file offset 220012, 9999 entries, used by objects 0 "
                           "to 4999\n"),
              std::string::npos);
    EXPECT_EQ(run.out.find("vertex list 1"), std::string::npos);
    // The last object shows that the sums hold at the far end: its entry is at 12 + 28 * 4999 =
    // 139984, and its vertices start at 220000 + 8 * 4999 = 259992 from the table.
    EXPECT_NE(run.out.find("object 4999: table entry at file offset 139984\n"
                           "  vertices: offset 259992 (file offset 260004), 5000 entries, "
                           "entries 4999 to 9998 of vertex list 0\n"),
              std::string::npos);
  }
}

// Takes the last 12 of the 212 bytes away, which leaves the header and the object table whole. The
// dump goes on with what can be read and names each gap where it occurs.
TEST(TmdtoolTool, DumpOfACutShortFileSaysWhatIsLeftOut) {
  TempDir dir;
  std::string cut = TwoObjects();
  cut.resize(200);
  WriteFile(dir.Join("cut.tmd"), cut);
  ToolRun run = RunTmdtool(dir.path(), {"dump", "cut.tmd"});
  // Status 1 although a dump was printed, so a script can tell a partial dump from a full one. The
  // count in the message on standard error covers all the parts left out, of which the text
  // checked here is one.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("not shown: object 1: vertices 2 to 2 lie outside the file\n"),
            std::string::npos);
  EXPECT_EQ(run.err,
            "tmdtool: cut.tmd: parts of it lie outside the file and are not shown (2); tmdtool "
            "check tells why\n");
}

// /dev/full can be opened, but every write to it fails for want of space. This reaches the failure
// of writing, whose message differs from the "cannot be created" of an output that cannot be made.
TEST(TmdtoolTool, AFailedWriteIsAnIoError) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  TempDir dir;
  WriteFile(dir.Join("good.tmd"), TwoObjects());
  ToolRun run = RunTmdtool(dir.path(), {"render", "good.tmd", "/dev/full"});
  EXPECT_EQ(run.status, 2);
  const std::string tail = "tmdtool: /dev/full: cannot be written\n";
  // Must be asserted first: with a shorter text the unsigned subtraction below would wrap round
  // and substr would throw. Only the end is compared, because the note about the missing TIM image
  // may come before the error.
  ASSERT_GE(run.err.size(), tail.size());
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
}

}  // namespace
}  // namespace tamrosk2::tmdtool
