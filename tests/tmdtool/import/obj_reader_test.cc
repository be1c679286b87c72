// SPDX-License-Identifier: GPL-3.0-or-later
// The OBJ reader through the importer, on files held in memory: what it reads where the
// importer's earlier reader of OBJ files read something else (each such case one row), the MTL
// files it finds, and the indices it refuses.
#include "tmdtool/import/obj_reader.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"
#include "tmdtool/failure_of.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/import.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool::import {
namespace {

using tmdtool::testing::FailureOf;

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// A file of an RSD set without its two lines of identification and comment.
std::string Body(const std::string& file) {
  size_t second = file.find('\n', file.find('\n') + 1);
  return file.substr(second + 1);
}

struct Imported {
  std::string report;
  platform::MemoryFileSystem files;
};

// Imports m.obj (with m.mtl and an 8 x 8 t.png beside it) as out/m.rsd.
void Import(Imported& run, const std::string& obj, const std::string& mtl,
            const ImportOptions& options = {}) {
  run.files.Seed("m.obj", obj);
  if (!mtl.empty()) run.files.Seed("m.mtl", mtl);
  std::vector<uint8_t> png = EncodePng(Picture{8, 8, std::vector<uint8_t>(8 * 8 * 3, 0x40)});
  run.files.Seed("t.png", std::string(png.begin(), png.end()));
  ImportOptions with = options;
  with.model = "m.obj";
  with.output = "out/m.rsd";
  StringSink out;
  RunImport(with, run.files, out);
  run.report = out.text();
}

ImportOptions Scaled(double scale, bool triangles = false) {
  ImportOptions options;
  options.scale = scale;
  options.triangles = triangles;
  return options;
}

TEST(ObjReader, ReadsAsTheFileSaysWhereTheEarlierReaderDidNot) {
  struct Case {
    const char* name;
    std::string obj;
    std::string mtl;
    ImportOptions options;
    const char* file;  // in out/, or empty for the report
    std::string expected;
  };
  const Case cases[] = {
      // Before: the uncoloured object took the other's colours, the coloured one black.
      {"vertex colours stay on their own vertices",
       std::string("o plain\n") + kTriangle + "f 1 2 3\no coloured\n" +
           "v 2 0 0 1 0 0\nv 3 0 0 0 1 0\nv 2 1 0 0 0 1\nf 4 5 6\n",
       "", Scaled(100), "m.mat", "2\n0 0 F C 153 153 153\n1 0 F G 153 0 0 0 0 153 0 153 0\n"},
      // Before: the first face took the material named after it.
      {"faces before the first usemtl keep the default material",
       std::string("mtllib m.mtl\no a\n") + kTriangle + "f 1 2 3\nusemtl red\nf 1 3 2\n",
       "newmtl red\nKd 1 0 0\n",
       {},
       "m.mat",
       "2\n0 0 F C 153 153 153\n1 0 F C 255 0 0\n"},
      // Before: the faces after the second "o a" went on in "b".
      {"an object named again is a group of its own",
       std::string("o a\n") + kTriangle + "f 1 2 3\no b\nf 1 3 2\no a\nv 0 0 1\nf 1 2 4\n",
       "",
       {},
       "m.grp",
       "3\na 1 1\n0\nb 1 1\n1\na 1 1\n2\n"},
      // Before: the line's second vertex, made twice, was black the second time.
      {"a line through three vertices keeps their colours",
       "o a\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nl 1 2 3\n",
       "",
       {},
       "m.mat",
       "2\n0 0 F G 255 0 0 0 255 0\n1 0 F G 0 255 0 0 0 255\n"},
      // Before: each coordinate was divided by the weight.
      {"a vertex's weight leaves it where it is", "v 0 0 0 2\nv 1 0 0 2\nv 0 1 0 2\nf 1 2 3\n", "",
       Scaled(100), "m.ply",
       "3 1 1\n# vertices\n0 0 0\n0 -100 0\n100 0 0\n# normals\n0 0 -1\n"
       "# polygons: kind (0 triangle, 1 quadrilateral, 2 line), vertices, normals\n"
       "0 0 1 2 0 0 0 0 0\n"},
      // Before: refused ("Invalid number of components").
      {"a texture coordinate of one number has v = 0",
       std::string("mtllib m.mtl\n") + kTriangle + "vt 0.5\nusemtl t\nf 1/1 2/1 3/1\n",
       "newmtl t\nmap_Kd t.png\n",
       {},
       "m.mat",
       "1\n0 0 F T 0 4 0 4 0 4 0 0 0\n"},
      // Before: refused, its first triangle having no area.
      {"a face of five corners is cut round a corner on a straight line",
       "v 1 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 0 0 0\nf 1 2 3 4 5\n", "", Scaled(100, true), "m.ply",
       "5 1 3\n# vertices\n100 0 0\n200 -200 0\n200 0 0\n0 -200 0\n0 0 0\n# normals\n0 0 -1\n"
       "# polygons: kind (0 triangle, 1 quadrilateral, 2 line), vertices, normals\n"
       "0 0 1 2 0 0 0 0 0\n0 3 1 0 3 0 0 0 0\n0 0 4 3 0 0 0 0 0\n"},
      // Before: 5.839 was read as the float below the nearest one, and the scale was 175.373.
      {"numbers are read as the nearest float",
       "v 0 0 0\nv 1 0 0\nv 5.839 1 0\nf 1 2 3\n",
       "",
       {},
       "",
       "  scale 175.372 (the largest coordinate becomes 1024)\n"},
      // Before: "gone.mtl red.mtl" was one name, missing, and m.mtl was read for it.
      {"an mtllib statement names several files",
       std::string("mtllib gone.mtl red.mtl\nusemtl a\n") + kTriangle + "f 1 2 3\n",
       "newmtl a\nKd 0 1 0\n",
       {},
       "m.mat",
       "1\n0 0 F C 255 0 0\n"},
      // Before: a crash. 45 bytes of OBJ; the material without a name is left out.
      {"a map before the first material of an MTL file",
       std::string("mtllib m.mtl\n") + kTriangle + "f 1 2 3\n",
       "map_Kd t.png\nnewmtl a\n",
       {},
       "",
       "  0 textures: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Imported run;
    run.files.Seed("red.mtl", "newmtl a\nKd 1 0 0\n");
    ASSERT_NO_THROW(Import(run, c.obj, c.mtl, c.options));
    if (*c.file == '\0') {
      EXPECT_NE(run.report.find(c.expected), std::string::npos) << run.report;
    } else {
      EXPECT_EQ(Body(run.files.Contents(std::string("out/") + c.file).value_or("")), c.expected);
    }
  }
}

TEST(ObjReader, TheMtlFilesAndWhatTheirMaterialsLeaveOut) {
  // Named, and read once however often it is named.
  Imported named;
  named.files.Seed("red.mtl", "newmtl a\nKd 1 0 0\n");
  Import(named, std::string("mtllib red.mtl\nmtllib red.mtl\nusemtl a\n") + kTriangle + "f 1 2 3\n",
         "newmtl a\nKd 0 1 0\n");
  EXPECT_EQ(Body(*named.files.Contents("out/m.mat")), "1\n0 0 F C 255 0 0\n");
  // Missing: m.mtl beside m.obj, as the importer has always looked.
  Imported missing;
  Import(missing, std::string("mtllib gone.mtl\nusemtl a\n") + kTriangle + "f 1 2 3\n",
         "newmtl a\nKd 0 1 0\n");
  EXPECT_EQ(Body(*missing.files.Contents("out/m.mat")), "1\n0 0 F C 0 255 0\n");
  // A material the MTL files lack is grey, and one without illum is lit.
  Imported grey;
  Import(grey, std::string("mtllib m.mtl\nusemtl b\n") + kTriangle + "f 1 2 3\nusemtl a\nf 1 3 2\n",
         "newmtl a\nillum 0\n");
  EXPECT_EQ(Body(*grey.files.Contents("out/m.mat")),
            "2\n0 0 F C 153 153 153\n1 1 F C 153 153 153\n");
  // A material named again goes on: its colour and its illumination are the later ones.
  Imported again;
  Import(again, std::string("mtllib m.mtl\nusemtl a\n") + kTriangle + "f 1 2 3\n",
         "newmtl a\nKd 1 0 0\nnewmtl b\nnewmtl a\nKd 0 1 0\nillum 0\n");
  EXPECT_EQ(Body(*again.files.Contents("out/m.mat")), "1\n0 1 F C 0 255 0\n");
}

TEST(ObjReader, ABackslashAtTheEndOfALineContinuesTheStatement) {
  Imported joined, plain;
  Import(joined, std::string(kTriangle) + "f 1 2 \\\r\n3\nf 3 \\\n2 1\n", "");
  Import(plain, std::string(kTriangle) + "f 1 2 3\nf 3 2 1\n", "");
  EXPECT_EQ(joined.files.Contents("out/m.ply"), plain.files.Contents("out/m.ply"));
  EXPECT_NE(joined.report.find("2 triangles"), std::string::npos) << joined.report;
}

TEST(ObjReader, IndicesTheFileDoesNotHaveAreRefused) {
  const std::pair<std::string, const char*> cases[] = {
      {std::string(kTriangle) + "f 1 2 4\n",
       "m.obj: mesh \"defaultobject\" names a vertex it does not have"},
      {std::string(kTriangle) + "f -4 2 3\n",
       "m.obj: mesh \"defaultobject\" names a vertex it does not have"},
      {std::string(kTriangle) + "vn 0 0 1\nf 1//1 2//2 3//1\n",
       "m.obj: mesh \"defaultobject\" names a normal it does not have"},
      {std::string(kTriangle) + "vt 0 0\nf 1/1 2/1 3/9\n",
       "m.obj: mesh \"defaultobject\" names a texture coordinate it does not have"},
      {std::string(kTriangle) + "f 1 0 3\n",
       "m.obj: not a model file that can be read (Failed parse `f' line(e.g. zero value for face "
       "index. line 4.))"},
  };
  for (const auto& [obj, sentence] : cases) {
    platform::MemoryFileSystem files;
    files.Seed("m.obj", obj);
    Failure failure = FailureOf([&] { ReadObj(files, "m.obj", ReadLimits{}); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << obj;
    EXPECT_EQ(failure.sentence, sentence) << obj;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import
