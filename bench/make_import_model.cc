// SPDX-License-Identifier: GPL-3.0-or-later
// The model of the importer's benchmark: an OBJ file of a rippled square, N x N cells of two
// triangles each, with a texture coordinate and a normal at every vertex and two materials in
// its MTL file. The same N gives the same bytes on every host.
//
//   tamrosk2_make_import_model --cells N --out DIR    (writes DIR/model.obj, DIR/model.mtl)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Write(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  int cells = 708;  // 1,002,528 triangles
  std::string out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--cells") cells = std::atoi(argv[i + 1]);
    if (option == "--out") out = argv[i + 1];
  }
  if (cells < 1 || cells > 4000) {
    std::fprintf(stderr, "usage: tamrosk2_make_import_model --cells N (1 to 4000) --out DIR\n");
    return 2;
  }
  std::FILE* mtl = std::fopen((out + "/model.mtl").c_str(), "wb");
  std::FILE* obj = std::fopen((out + "/model.obj").c_str(), "wb");
  if (mtl == nullptr || obj == nullptr) {
    std::perror(out.c_str());
    return 1;
  }
  bool ok = Write(mtl, "newmtl sand\nKd 0.9 0.8 0.5\nnewmtl sea\nKd 0.1 0.3 0.8\nillum 0\n");
  ok &= Write(obj, "mtllib model.mtl\no ripples\n");
  char line[256];
  int n = cells + 1;
  // Integer arithmetic for the ripple's phase keeps the text the same everywhere; the
  // printed reals have few digits.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      int height = ((x * 7 + y * 13) % 17) - 8;
      std::snprintf(line, sizeof line, "v %d.%d %d.25 %d.%d\nvt %d.%04d %d.%04d\n", x / 10, x % 10,
                    height, y / 10, y % 10, x / cells, x * 10000 / cells % 10000, y / cells,
                    y * 10000 / cells % 10000);
      ok &= Write(obj, line);
      std::snprintf(line, sizeof line, "vn 0.%d 0.9 0.%d\n", (x * 3) % 4, (y * 5) % 4);
      ok &= Write(obj, line);
    }
  }
  for (int y = 0; y < cells; ++y) {
    ok &= Write(obj, y % 2 == 0 ? "usemtl sand\n" : "usemtl sea\n");
    for (int x = 0; x < cells; ++x) {
      int a = y * n + x + 1, b = a + 1, c = a + n + 1, d = a + n;
      std::snprintf(line, sizeof line,
                    "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b,
                    b, c, c, c, a, a, a, c, c, c, d, d, d);
      ok &= Write(obj, line);
    }
  }
  ok &= std::fclose(obj) == 0;
  ok &= std::fclose(mtl) == 0;
  if (!ok) {
    std::fprintf(stderr, "tamrosk2_make_import_model: %s: cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}
