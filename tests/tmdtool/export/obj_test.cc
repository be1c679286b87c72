// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool obj: the OBJ and MTL text of a hand-made file, written out here from the file's
// bytes: coordinates turned half a turn about X, faces wound the other way round, a
// quadrilateral as the two triangles of its strip order, lines as l, sprites as comments.
#include <gtest/gtest.h>

#include "tmdtool/export/obj_export.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

const char* kHeader =
    "# Coordinates are turned half a turn about X (x, -y, -z): the model's up, -Y, is up\n"
    "# here. Faces wind counter-clockwise seen from the side their normals point to (one\n"
    "# without normals: the side from which the file's order runs clockwise, Y down); a\n"
    "# quadrilateral is two triangles, its vertices (0, 1, 2) and (1, 3, 2) in the file.\n"
    "# Texture coordinates span the 256 x 256 texture page.\n";

TEST(TmdtoolObj, ExportsFacesLinesTextureCoordinatesAndMaterials) {
  std::string file = TwoObjects();
  ObjFiles out = ExportObj(TmdFile(AsBytes(file)), "two.tmd", "two.mtl");
  EXPECT_EQ(out.obj, std::string("# two.tmd as Wavefront OBJ, written by tmdtool: 2 objects.\n") +
                         kHeader +
                         "mtllib two.mtl\n"
                         "o object_0\n"
                         "v 0 0 0\n"
                         "v 100 0 0\n"
                         "v 0 -100 0\n"
                         "v 100 -100 0\n"
                         "vn 0 0 1\n"
                         "usemtl rgb_c82828\n"
                         "f 1//1 3//1 2//1\n"
                         "f 2//1 3//1 4//1\n"
                         "usemtl unlit_tpage_000a_clut_7800_rgb_808080\n"
                         "vt 0 1\n"
                         "vt 0.0625 1\n"
                         "vt 0 0.9375\n"
                         "f 1/1 3/3 2/2\n"
                         "o object_1\n"
                         "v 0 0 0\n"
                         "v 0 50 0\n"
                         "v 10 -20 -30\n"
                         "usemtl unlit_rgb_800080\n"
                         "l 5 6\n"
                         "# packet 1: sprite at vertex 7, 32 x 24 texels from (0, 0), texture "
                         "page 0x008b, CLUT 0x7840\n");
  EXPECT_EQ(out.mtl,
            "# Materials of two.tmd: the flat colour of each packet (Gouraud colours averaged); "
            "a textured one\n"
            "# is named by its texture page and CLUT, its colour scaled so that 128 is 1.\n"
            "\n"
            "newmtl unlit_rgb_800080\n"
            "Kd 0.5020 0.0000 0.5020\n"
            "illum 0\n"
            "\n"
            "newmtl unlit_tpage_000a_clut_7800_rgb_808080\n"
            "Kd 1.0000 1.0000 1.0000\n"
            "illum 0\n"
            "\n"
            "newmtl rgb_c82828\n"
            "Kd 0.7843 0.1569 0.1569\n"
            "illum 1\n");
}

TEST(TmdtoolObj, ObjectsOfOneModelShareItsVerticesAndFacesTurnToTheirNormals) {
  // Two objects on one vertex and normal section: a Gouraud lit triangle (mode 0x30) with
  // normals 1 0 1, and a Gouraud lit textured quadrilateral (mode 0x3c) with normals 0 1 1 0
  // and the texture page's four corners. Each face's corner normals add up to (0, -1, 1) in
  // the file, (0, 1, -1) in OBJ terms: against the front that the file's order gives when
  // taken as clockwise, so every face keeps the file's order of corners.
  std::string triangle =
      Bytes({6, 4, 0, 0x30, 9, 9, 9, 0x30}) + Pair(1, 0) + Pair(0, 1) + Pair(1, 2);
  std::string quad = Bytes({12, 8, 0, 0x3c}) + Bytes({0, 0, 0, 0}) + Bytes({255, 0, 0, 0}) +
                     Bytes({0, 255, 0, 0}) + Bytes({255, 255, 0, 0}) + Pair(0, 0) + Pair(1, 1) +
                     Pair(1, 2) + Pair(0, 3);
  // Table: two entries (56), packets 20 + 36 from 56, vertices at 112, normals at 144.
  std::string file = Header(2) + Words({112, 4, 144, 2, 56, 1, 0}) +
                     Words({112, 4, 144, 2, 76, 1, 0}) + triangle + quad + Vector(0, 0, 0) +
                     Vector(1, 0, 0) + Vector(0, 1, 0) + Vector(1, 1, 0) + Vector(0, 0, 4096) +
                     Vector(0, -2048, 0);
  ASSERT_EQ(file.size(), 12u + 144 + 16);
  ObjFiles out = ExportObj(TmdFile(AsBytes(file)), "g.tmd", "g.mtl");
  std::string body = out.obj.substr(out.obj.find("o object_0"));
  EXPECT_EQ(body,
            "o object_0\n"
            "v 0 0 0\n"
            "v 1 0 0\n"
            "v 0 -1 0\n"
            "v 1 -1 0\n"
            "vn 0 0 -1\n"
            "vn 0 0.5 0\n"
            "usemtl rgb_090909\n"
            "f 1//2 2//1 3//2\n"
            "o object_1\n"
            "usemtl tpage_0000_clut_0000_rgb_808080\n"
            "vt 0 1\n"
            "vt 0.99609375 1\n"
            "vt 0 0.00390625\n"
            "f 1/1/1 2/2/2 3/3/2\n"
            "vt 0.99609375 0.00390625\n"
            "f 2/2/2 4/4/1 3/3/2\n");
}

TEST(TmdtoolObj, NamesTheMaterialLibraryBesideTheObjFile) {
  EXPECT_EQ(MtlPathFor("out/model.obj"), "out/model.mtl");
  EXPECT_EQ(MtlPathFor("MODEL.OBJ"), "MODEL.mtl");
  EXPECT_EQ(MtlPathFor("model"), "model.mtl");
}

}  // namespace
}  // namespace tamrosk2::tmdtool
