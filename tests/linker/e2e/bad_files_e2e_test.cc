// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile files: binary garbage in each file kind, TIM files cut inside each header, missing
// files, directories and devices where a file is expected, names of 511 and 512 bytes and
// outputs in directories that do not exist. Each run ends in bounded time with the TMD file
// written out here or with its one message and status 1.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "linker/e2e/bad_input.h"

namespace tamrosk2::testing {
namespace {

namespace fs = std::filesystem;

// `size` bytes of a fixed pseudo-random sequence, every byte of `excluded` turned into one
// with bit 7 flipped, so the garbage cannot hold a number or a keyword by chance.
std::string Garbage(size_t size, uint32_t seed, std::string_view excluded) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    char c = static_cast<char>(seed >> 16);
    if (excluded.find(c) != std::string_view::npos) c = static_cast<char>(c ^ 0x80);
    bytes.push_back(c);
  }
  return bytes;
}

constexpr std::string_view kNumberStarts = "0123456789-";

struct Case {
  const char* name;
  std::function<void(Model&, const TempDir&)> prepare;
  std::string message = {};  // readable; empty: the run completes with `tmd`
  std::string tmd = {};
  std::vector<std::string> args = {"m"};
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Model model;
    c.prepare(model, dir);
    RunResult result = RunLimited(dir.path(), c.args, {});
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << Tail(result.output);
      EXPECT_EQ(ReadFile(dir.Join("a.tmd")), c.tmd);
    } else {
      EXPECT_TRUE(EndsWithMessage(result, c.message));
    }
  }
}

// Writes the model with `edit` applied, then runs `after` in the directory.
std::function<void(Model&, const TempDir&)> With(std::function<void(Model&)> edit,
                                                 std::function<void(const TempDir&)> after = {}) {
  return [=](Model& m, const TempDir& dir) {
    edit(m);
    m.WriteTo(dir.path());
    if (after) after(dir);
  };
}

TEST(BadFiles, BinaryGarbageInEachFileKind) {
  RunCases({
      {"an RSD file of garbage", With([](Model& m) { m.rsd = Garbage(2000, 1, "P"); }),
       "RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n"},
      {"a PLY file of garbage", With([](Model& m) { m.ply = Garbage(4000, 2, kNumberStarts); }),
       "m.ply:ﾌｧｲﾙが途中で終わっています.\n"},
      {"a PLY file that is a TIM image", With([](Model& m) { m.ply = m.tim; }),
       "m.ply:ﾌｧｲﾙが途中で終わっています.\n"},
      {"a MAT file of garbage", With([](Model& m) { m.mat = Garbage(4000, 3, kNumberStarts); }),
       "m.mat:ﾌｧｲﾙが途中で終わっています.\n"},
      {"a GRP file of garbage, grouped",
       With([](Model& m) { m.grp = Garbage(4000, 4, kNumberStarts); }),
       "m.grp:ﾌｧｲﾙが途中で終わっています.\n",
       "",
       {"-g", "m"}},
      {"a GRP file of garbage, ungrouped: never read",
       With([](Model& m) { m.grp = Garbage(4000, 4, kNumberStarts); }), "", ModelTmd()},
      // Not a TIM image: the ids are what its bytes give. Flag word 0xFFFFFFF7 (no CLUT block,
      // pixel mode 3), image at X 0x1234, Y 0xFFFF: page id 3 << 7 | 1 << 4 | 0x48 & 15, and
      // the image 0x34 texels (mode 3 is sampled as 16-bit) and 255 lines into its page.
      {"a TIM file of garbage", With([](Model& m) {
         m.tim = Garbage(4, 5, "") + U32(0xFFFFFFF7) + Garbage(4, 6, "") + U16(0x1234) +
                 U16(0xFFFF) + Garbage(40, 7, "");
       }),
       "", ModelTmd(0x198, 0, kModelPacket0, 0x34, 255)},
      // A CLUT block of 65535 x 65535 entries lies far past the end of the file.
      {"a TIM file of garbage with a huge CLUT", With([](Model& m) {
         m.tim = Garbage(4, 8, "") + U32(8) + Garbage(8, 9, "") + U16(0xFFFF) + U16(0xFFFF) +
                 Garbage(200, 10, "");
       }),
       "m.tim:TIMﾌｧｲﾙのﾍｯﾀﾞが足りません.\n"},
  });
}

TEST(BadFiles, ATimFileCutInsideItsHeaders) {
  // With a CLUT block of 16 entries the headers take 8 + 12 + 32 + 12 = 64 bytes; without
  // one, 8 + 12.
  const std::string withClut = TimBytes({});
  const std::string direct = TimBytes({.flags = 2, .imageX = 960, .imageY = 256});
  struct Tim {
    std::string bytes;
    size_t headerBytes;
    std::string tmd;
  } tims[] = {{withClut, 64, ModelTmd()}, {direct, 20, ModelTmd(0x11F, 0)}};
  for (const Tim& tim : tims) {
    TempDir dir;
    Model model;
    model.WriteTo(dir.path());
    for (size_t length = 0; length <= tim.headerBytes; ++length) {
      SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(tim.bytes.size()) +
                   " bytes");
      WriteFile(dir.Join("m.tim"), tim.bytes.substr(0, length));
      fs::remove(dir.Join("a.tmd"));
      RunResult result = RunLimited(dir.path(), {"m"}, {});
      if (length < tim.headerBytes) {
        EXPECT_TRUE(EndsWithMessage(result, "m.tim:TIMﾌｧｲﾙのﾍｯﾀﾞが足りません.\n"));
      } else {
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(ReadFile(dir.Join("a.tmd")), tim.tmd);
      }
    }
  }
}

// A CLUT at Y 1023 from X 1008 on makes the CLUT id 0xFFFF, which is the no-entry value: the
// line fills no slot of the texture table, and the next TEX line fills it.
TEST(BadFiles, ATimFileWhoseIdIsTheNoEntryValueFillsNoSlot) {
  const std::string noEntry = TimBytes({.clutX = 1008, .clutY = 1023, .imageX = 320});
  RunCases({
      {"passed over",
       With(
           [](Model& m) {
             m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=1\nTEX[0]=x.tim\nTEX[1]=m.tim\n";
           },
           [=](const TempDir& dir) { WriteFile(dir.Join("x.tim"), noEntry); }),
       "", ModelTmd()},
      {"the only TEX line",
       With([](Model& m) { m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=1\nTEX[0]=x.tim\n"; },
            [=](const TempDir& dir) { WriteFile(dir.Join("x.tim"), noEntry); }),
       "RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n"},
  });
}

TEST(BadFiles, MissingFilesDirectoriesAndDevices) {
  auto remove = [](const char* name) {
    return [=](const TempDir& dir) { fs::remove(dir.Join(name)); };
  };
  auto directory = [](const char* name) {
    return [=](const TempDir& dir) {
      fs::remove(dir.Join(name));
      fs::create_directory(dir.Join(name));
    };
  };
  auto keep = [](Model&) {};
  RunCases({
      {"no RSD file", With(keep, remove("m.rsd")), "m.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      {"no PLY file", With(keep, remove("m.ply")), "m.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"no MAT file", With(keep, remove("m.mat")), "m.mat:指定のMATﾌｧｲﾙを開けません.\n"},
      {"no GRP file, ungrouped", With(keep, remove("m.grp")), "m.grp:指定のGRPﾌｧｲﾙを開けません.\n"},
      {"no TIM file", With(keep, remove("m.tim")), "m.tim:指定のTIMﾌｧｲﾙを開けません.\n"},
      {"an RSD file in a directory that does not exist",
       With(keep),
       "nowhere\\m.rsd:指定のRSDﾌｧｲﾙを開けません.\n",
       "",
       {"nowhere\\m"}},
      {"an RSD file that is a directory", With(keep, directory("m.rsd")),
       "m.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      {"a PLY file that is a directory", With(keep, directory("m.ply")),
       "m.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"a TIM file that is a directory", With(keep, directory("m.tim")),
       "m.tim:指定のTIMﾌｧｲﾙを開けません.\n"},
      {"an RSD directory that is a file",
       With(keep, [](const TempDir& dir) { WriteFile(dir.Join("sub"), "PLY=m.ply\n"); }),
       "sub\\m.rsd:指定のRSDﾌｧｲﾙを開けません.\n",
       "",
       {"sub\\m"}},
      // A device never ends or waits for a keyboard: it is no file to read.
      {"a PLY file that is /dev/zero",
       With([](Model& m) { m.rsd = "PLY=/dev/zero\nMAT=m.mat\nGRP=m.grp\nNTEX=0\n"; }),
       "/dev/zero:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"a TIM file that is /dev/zero", With([](Model& m) {
         m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=1\nTEX[0]=/dev/zero\n";
       }),
       "/dev/zero:指定のTIMﾌｧｲﾙを開けません.\n"},
      {"an RSD file that leads to /dev/zero",
       With(keep,
            [](const TempDir& dir) {
              fs::remove(dir.Join("m.rsd"));
              fs::create_symlink("/dev/zero", dir.Join("m.rsd"));
            }),
       "m.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      // A FIFO that no one writes reads as empty instead of waiting for a writer.
      {"a PLY file that is a FIFO without a writer",
       With(keep,
            [](const TempDir& dir) {
              fs::remove(dir.Join("m.ply"));
              ASSERT_EQ(mkfifo(dir.Join("m.ply").c_str(), 0666), 0);
            }),
       "m.ply:ﾌｧｲﾙが途中で終わっています.\n"},
      {"a TMD file that is a directory",
       With(keep, directory("out")),
       "out:指定のTMDﾌｧｲﾙを開けません.\n",
       "",
       {"-o", "out", "m"}},
      {"a TMD file in a directory that does not exist",
       With(keep),
       "nowhere/a.tmd:指定のTMDﾌｧｲﾙを開けません.\n",
       "",
       {"-o", "nowhere/a.tmd", "m"}},
      {"an empty TMD name", With(keep), ":指定のTMDﾌｧｲﾙを開けません.\n", "", {"-o", "", "m"}},
      {"an empty RSD name", With(keep), ".rsd:指定のRSDﾌｧｲﾙを開けません.\n", "", {""}},
      {"a name that holds conversion directives",
       With([](Model& m) { m.rsd = "PLY=%s%n%d%%.ply\n"; }),
       "%s%n%d%%.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"a side file the TMD file",
       With(keep),
       ".\\a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n",
       "",
       {"-p", ".\\a.tmd", "m"}},
      {"a side file named like a scratch file",
       With(keep),
       "~noml.tmp:作業ﾌｧｲﾙと同じ名前です.\n",
       "",
       {"-n", "~noml.tmp", "m"}},
  });
}

// A side file that cannot be created does not stop the others: the TMD file is written in
// full, the console is that of a complete run, and one message names the side file.
TEST(BadFiles, ASideFileThatCannotBeCreatedIsNamedAfterTheRun) {
  struct SideCase {
    const char* option;
    const char* path;  // cannot be created
    std::string sideBytes;
  } cases[] = {
      {"-p", "nowhere\\p.bin", kModelPacket0 + ModelPacket1()},
      {"-v", "nowhere/v.bin", kModelVertices},
      {"-n", "dir", kModelVertices + kModelNormals},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.option);
    const bool primitive = std::string(c.option) == "-p";
    TempDir dir;
    Model().WriteTo(dir.path());
    fs::create_directory(dir.Join("dir"));
    // Beside a -v or -n side file, a -p side file that can be written.
    std::vector<std::string> others =
        primitive ? std::vector<std::string>{} : std::vector<std::string>{"-p", "p.bin"};
    std::vector<std::string> args = others;
    args.insert(args.end(), {c.option, "side.bin", "m"});
    RunResult good = RunLimited(dir.path(), args, {});
    ASSERT_EQ(good.status, 0);
    EXPECT_EQ(ReadFile(dir.Join("side.bin")), c.sideBytes);
    fs::remove(dir.Join("a.tmd"));
    fs::remove(dir.Join("p.bin"));

    args = others;
    args.insert(args.end(), {c.option, c.path, "m"});
    RunResult bad = RunLimited(dir.path(), args, {});
    const std::string message = std::string(c.path) + ":ﾌｧｲﾙに書き込めません.\n";
    EXPECT_TRUE(EndsWithMessage(bad, message));
    EXPECT_EQ(bad.output, good.output + Sjis(message));
    EXPECT_EQ(ReadFile(dir.Join("a.tmd")), ModelTmd());
    if (!primitive) {
      EXPECT_EQ(ReadFile(dir.Join("p.bin")), kModelPacket0 + ModelPacket1());
    }
  }
}

// A path of exactly `length` bytes: two directories of 200 characters (created in `dir`),
// then a file name. With `backslashes` the separators are backslashes.
std::string LongPath(const TempDir& dir, size_t length, const std::string& extension,
                     bool backslashes = false) {
  std::string first(200, 'x'), second(200, 'y');
  fs::create_directories(dir.Join(first + "/" + second));
  std::string separator = backslashes ? "\\" : "/";
  std::string prefix = first + separator + second + separator;
  return prefix + std::string(length - prefix.size() - extension.size(), 'n') + extension;
}

TEST(BadFiles, NamesOf511BytesAreUsedAndOf512Refused) {
  const std::string kTooLong = ":ﾌｧｲﾙ名が長すぎます.\n";
  for (const char* option : {"-o", "-p", "-v", "-n"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    Model().WriteTo(dir.path());
    std::string fits = LongPath(dir, 511, ".bin");
    RunResult result = RunLimited(dir.path(), {option, fits, "m"}, {});
    EXPECT_EQ(result.status, 0) << Tail(result.output);
    std::string expected = std::string(option) == "-o"   ? ModelTmd()
                           : std::string(option) == "-p" ? kModelPacket0 + ModelPacket1()
                           : std::string(option) == "-v" ? kModelVertices
                                                         : kModelVertices + kModelNormals;
    EXPECT_EQ(ReadFile(dir.Join(fits)), expected);

    TempDir other;
    Model().WriteTo(other.path());
    std::string tooLong = LongPath(other, 512, ".bin");
    result = RunLimited(other.path(), {option, tooLong, "m"}, {});
    EXPECT_TRUE(EndsWithMessage(result, tooLong + kTooLong));
    EXPECT_EQ(result.output, BannerBytes() + Sjis(tooLong + kTooLong)) << "nothing else first";
    EXPECT_FALSE(FileExists(other.Join("~prim.tmp"))) << "no file is created";
  }

  // An RSD name counts with ".rsd" appended; its directory part is the description's
  // directory.
  TempDir dir;
  std::string fits = LongPath(dir, 511, ".rsd", true);
  std::string typed = fits.substr(0, fits.size() - 4);
  std::string directory = dir.Join(std::string(200, 'x') + "/" + std::string(200, 'y'));
  Model().WriteTo(directory);
  std::string native = fits;
  std::replace(native.begin(), native.end(), '\\', '/');
  fs::rename(directory + "/m.rsd", dir.Join(native));
  RunResult result = RunLimited(dir.path(), {typed}, {});
  EXPECT_EQ(result.status, 0) << Tail(result.output);
  EXPECT_EQ(ReadFile(dir.Join("a.tmd")), ModelTmd());
  result = RunLimited(dir.path(), {typed + "n"}, {});
  EXPECT_EQ(result.output,
            BannerBytes() + "Read RSD file [" + typed + "n] :\n" + Sjis(typed + "n" + kTooLong));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace tamrosk2::testing
