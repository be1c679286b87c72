// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large, valid model set for timing tamrosk2: one RSD description with its PLY, MAT
// and GRP files and one TIM image; the text files have CR LF line ends.
//
//   tamrosk2_make_models --seed N --scale S --out DIR
//
// At scale 1 the PLY file holds 60,000 vertices, 60,000 normals and 120,000 polygons (half
// triangles, half quadrilaterals), the MAT file 120,000 lines mixing flat and Gouraud, lit and
// unlit, coloured and textured materials, and the GRP file 64 groups that together list every
// packet exactly once, in runs scattered over the whole primitive stream. Every count scales
// linearly. The same seed and scale give the same bytes on every host: the numbers come from
// a fixed integer generator and are formatted with integer arithmetic only.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr double kVerticesAtScale1 = 60000;
constexpr int kGroupCount = 64;
// Indices in a packet are 16-bit, so polygons only name the first 65,536 vertices and
// normals; larger scales still carry (and convert) all of them.
constexpr int64_t kIndexLimit = 65536;
// MAT lines visit the polygons in blocks of this many, the blocks in shuffled order, as a
// converter that sorts its primitives by material would.
constexpr int64_t kMaterialBlock = 256;
// A group takes the packets in runs of 1 to this many.
constexpr int64_t kLongestRun = 64;
// The one texture: an 8-bit image of 128 x 128 pixels with a 256-entry CLUT.
constexpr uint16_t kClutX = 0, kClutY = 480, kClutWidth = 256, kClutHeight = 1;
constexpr uint16_t kImageX = 640, kImageY = 256, kImageWidth = 64, kImageHeight = 128;

[[noreturn]] void Die(const std::string& text) {
  std::fprintf(stderr, "tamrosk2_make_models: %s\n", text.c_str());
  std::exit(1);
}

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, bound); the tiny modulo bias does not matter here.
  int64_t Below(int64_t bound) {
    return static_cast<int64_t>(Next() % static_cast<uint64_t>(bound));
  }
  int64_t Between(int64_t low, int64_t high) { return low + Below(high - low + 1); }
  bool OneIn(int64_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// A file written through one large buffer.
class OutFile {
 public:
  explicit OutFile(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) Die("cannot create " + path_);
  }
  ~OutFile() {
    Flush();
    if (std::fclose(file_) != 0) Die("cannot write " + path_);
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void Text(std::string_view text) { buffer_.append(text); }
  void Char(char c) { buffer_.push_back(c); }
  void Int(int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, result.ptr);
  }
  // value / 10^decimals, with exactly `decimals` digits behind the point.
  void Fixed(int64_t value, int decimals) {
    if (value < 0) Char('-');
    uint64_t magnitude = Magnitude(value);
    uint64_t scale = Power10(decimals);
    Int(static_cast<int64_t>(magnitude / scale));
    Char('.');
    for (uint64_t unit = scale / 10; unit > 0; unit /= 10) {
      Char(static_cast<char>('0' + magnitude / unit % 10));
    }
  }
  // The same value as one digit, the point, the other digits and an exponent (1.5e+02).
  void Exponent(int64_t value, int decimals) {
    uint64_t magnitude = Magnitude(value);
    if (magnitude == 0) {
      Text("0.0e+00");
      return;
    }
    if (value < 0) Char('-');
    std::string digits = std::to_string(magnitude);
    int exponent = static_cast<int>(digits.size()) - 1 - decimals;
    Char(digits[0]);
    Char('.');
    Text(digits.size() > 1 ? std::string_view(digits).substr(1) : std::string_view("0"));
    Text(exponent < 0 ? "e-" : "e+");
    int shown = exponent < 0 ? -exponent : exponent;
    if (shown < 10) Char('0');
    Int(shown);
  }
  void EndLine() {
    buffer_.append("\r\n");
    if (buffer_.size() >= (size_t{1} << 16)) Flush();
  }
  void Byte(uint8_t value) { buffer_.push_back(static_cast<char>(value)); }
  void U16(uint32_t value) {
    Byte(static_cast<uint8_t>(value));
    Byte(static_cast<uint8_t>(value >> 8));
  }
  void U32(uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }

 private:
  static uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  }
  static uint64_t Power10(int n) {
    uint64_t result = 1;
    while (n-- > 0) result *= 10;
    return result;
  }
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      Die("cannot write " + path_);
    }
    buffer_.clear();
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
};

struct Counts {
  int64_t vertices;
  int64_t normals;
  int64_t polygons;
  int64_t materials;
};

struct Polygon {
  int corners;  // 3 or 4
};

// Blanks between the numbers of a line, now and then a tab or two blanks, as hand-edited and
// converted files have them.
void Separator(OutFile& out, Random& random) {
  int64_t pick = random.Below(16);
  if (pick == 0) {
    out.Char('\t');
  } else if (pick == 1) {
    out.Text("  ");
  } else {
    out.Char(' ');
  }
}

// A coordinate between -4000 and 4000 with three to six decimals; one in sixteen in exponent
// notation.
void Coordinate(OutFile& out, Random& random) {
  int decimals = static_cast<int>(random.Between(3, 6));
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  int64_t value = random.Between(-4000 * scale, 4000 * scale);
  if (random.OneIn(16)) {
    out.Exponent(value, decimals);
  } else {
    out.Fixed(value, decimals);
  }
}

void WritePly(const std::string& path, const Counts& counts, Random& random,
              std::vector<Polygon>& polygons) {
  OutFile out(path);
  out.Text("@PLY940102");
  out.EndLine();
  out.Text("# benchmark model: vertices, normals, polygons");
  out.EndLine();
  out.Int(counts.vertices);
  out.Char(' ');
  out.Int(counts.normals);
  out.Char(' ');
  out.Int(counts.polygons);
  out.EndLine();

  out.Text("# vertices");
  out.EndLine();
  for (int64_t i = 0; i < counts.vertices; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (axis > 0) Separator(out, random);
      Coordinate(out, random);
    }
    out.EndLine();
  }

  out.Text("# normals");
  out.EndLine();
  for (int64_t i = 0; i < counts.normals; ++i) {
    // A unit vector from a random direction; the square root of IEEE doubles is exact to the
    // last bit on every host, and the digits are made from the rounded integer.
    int64_t x, y, z;
    do {
      x = random.Between(-1000, 1000);
      y = random.Between(-1000, 1000);
      z = random.Between(-1000, 1000);
    } while (x == 0 && y == 0 && z == 0);
    double length = std::sqrt(static_cast<double>(x * x + y * y + z * z));
    const int64_t components[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
      if (axis > 0) Separator(out, random);
      out.Fixed(std::llround(static_cast<double>(components[axis]) / length * 1e6), 6);
    }
    out.EndLine();
  }

  out.Text("# polygons: flag, four vertex indices, four normal indices");
  out.EndLine();
  int64_t vertexLimit = std::min(counts.vertices, kIndexLimit);
  int64_t normalLimit = std::min(counts.normals, kIndexLimit);
  polygons.resize(static_cast<size_t>(counts.polygons));
  for (int64_t i = 0; i < counts.polygons; ++i) {
    int corners = random.OneIn(2) ? 3 : 4;
    polygons[static_cast<size_t>(i)].corners = corners;
    out.Int(corners - 3);  // flag 0 triangle, 1 quadrilateral
    // Neighbouring vertices, as a mesh has them.
    int64_t base = random.Below(vertexLimit);
    for (int j = 0; j < 4; ++j) {
      out.Char(' ');
      out.Int(j < corners ? (base + random.Below(64)) % vertexLimit : 0);
    }
    int64_t normal = random.Below(normalLimit);
    for (int j = 0; j < 4; ++j) {
      out.Char(' ');
      out.Int(j < corners ? (normal + j) % normalLimit : 0);
    }
    out.EndLine();
  }
}

void Colour(OutFile& out, Random& random) {
  for (int c = 0; c < 3; ++c) {
    out.Char(' ');
    out.Int(random.Below(256));
  }
}

// One MAT line for `polygon`: polygon number, flags, shading and material letters, values.
void WriteMaterialLine(OutFile& out, Random& random, int64_t number, const Polygon& polygon) {
  bool gouraud = random.OneIn(2);
  bool unlit = random.OneIn(3);
  // Bit 1 of the flags only reaches the packet's flag byte.
  int flags = (unlit ? 1 : 0) | (random.OneIn(8) ? 2 : 0);
  static constexpr char kMaterials[] = {'C', 'C', 'C', 'G', 'G', 'D', 'H', 'T', 'T', 'T'};
  char material = kMaterials[random.Below(sizeof kMaterials)];
  bool textured = material == 'D' || material == 'H' || material == 'T';

  out.Int(number);
  out.Char(' ');
  out.Int(flags);
  out.Char(' ');
  out.Char(gouraud ? 'G' : 'F');
  // The letters may stand together (GT) or apart.
  if (!random.OneIn(4)) out.Char(' ');
  out.Char(material);

  int colours;
  if (textured) {
    out.Text(" 0");  // the texture number: the one TIM image
    for (int k = 0; k < 2 * polygon.corners; ++k) {
      out.Char(' ');
      out.Int(random.Below(128));
    }
    colours = unlit ? (gouraud ? polygon.corners : 1) : 0;
  } else if (unlit) {
    colours = gouraud ? polygon.corners : 1;
  } else {
    colours = material == 'G' ? polygon.corners : 1;
  }
  for (int k = 0; k < colours; ++k) Colour(out, random);
  out.EndLine();
}

void WriteMat(const std::string& path, const Counts& counts, Random& random,
              const std::vector<Polygon>& polygons) {
  OutFile out(path);
  out.Text("@MAT940801");
  out.EndLine();
  out.Int(counts.materials);
  out.EndLine();
  // Blocks of polygons in shuffled order, each block in order.
  int64_t blocks = (counts.polygons + kMaterialBlock - 1) / kMaterialBlock;
  std::vector<int64_t> order(static_cast<size_t>(blocks));
  for (int64_t b = 0; b < blocks; ++b) order[static_cast<size_t>(b)] = b;
  for (int64_t b = blocks - 1; b > 0; --b) {
    std::swap(order[static_cast<size_t>(b)], order[static_cast<size_t>(random.Below(b + 1))]);
  }
  int64_t written = 0;
  for (int64_t block : order) {
    int64_t first = block * kMaterialBlock;
    int64_t last = std::min(first + kMaterialBlock, counts.polygons);
    for (int64_t p = first; p < last && written < counts.materials; ++p, ++written) {
      WriteMaterialLine(out, random, p, polygons[static_cast<size_t>(p)]);
    }
  }
}

// 64 groups over the packets: the packet stream is cut into runs of 1 to 64 packets, each run
// goes to a random group, and each group lists its runs in stream order as ranges (a-b), lists
// (a,b,c) and single indices.
void WriteGrp(const std::string& path, const Counts& counts, Random& random) {
  std::vector<std::vector<std::pair<int64_t, int64_t>>> groups(kGroupCount);
  for (int64_t first = 0; first < counts.materials;) {
    int64_t length = std::min(random.Between(1, kLongestRun), counts.materials - first);
    groups[static_cast<size_t>(random.Below(kGroupCount))].push_back({first, first + length - 1});
    first += length;
  }
  OutFile out(path);
  out.Text("@GRP940102");
  out.EndLine();
  out.Int(kGroupCount);
  out.EndLine();
  for (int g = 0; g < kGroupCount; ++g) {
    int64_t polygons = 0;
    for (const auto& [first, last] : groups[static_cast<size_t>(g)]) polygons += last - first + 1;
    out.Text("# group ");
    out.Int(g);
    out.EndLine();
    out.Text(g % 2 == 0 ? "part" : "piece\t");
    out.Int(g);
    out.Char(' ');
    out.Int(static_cast<int64_t>(groups[static_cast<size_t>(g)].size()));
    out.Char(' ');
    out.Int(polygons);
    out.EndLine();
    for (const auto& [first, last] : groups[static_cast<size_t>(g)]) {
      if (first == last) {
        out.Int(first);
      } else if (last - first < 3) {
        for (int64_t k = first; k <= last; ++k) {
          if (k > first) out.Text(k % 2 == 0 ? "," : ", ");
          out.Int(k);
        }
      } else {
        out.Int(first);
        out.Text(random.OneIn(4) ? " - " : "-");
        out.Int(last);
      }
      out.EndLine();
    }
  }
}

void WriteTim(const std::string& path) {
  OutFile out(path);
  out.U32(0x10);  // identifier
  out.U32(9);     // 8-bit pixels, with a CLUT
  out.U32(12 + 2u * kClutWidth * kClutHeight);
  out.U16(kClutX);
  out.U16(kClutY);
  out.U16(kClutWidth);
  out.U16(kClutHeight);
  for (uint32_t i = 0; i < uint32_t{kClutWidth} * kClutHeight; ++i) {
    out.U16((i >> 3) | ((i >> 3) << 5) | ((i >> 3) << 10));  // a grey ramp
  }
  out.U32(12 + 2u * kImageWidth * kImageHeight);
  out.U16(kImageX);
  out.U16(kImageY);
  out.U16(kImageWidth);
  out.U16(kImageHeight);
  for (uint32_t i = 0; i < 2u * kImageWidth * kImageHeight; ++i) out.Byte(static_cast<uint8_t>(i));
}

void WriteRsd(const std::string& path) {
  OutFile out(path);
  for (const char* line : {"@RSD940102", "# benchmark model", "PLY=bench.ply", "MAT=bench.mat",
                           "GRP=bench.grp", "NTEX=1", "TEX[0]=bench.tim"}) {
    out.Text(line);
    out.EndLine();
  }
}

void Usage() {
  Die("usage: tamrosk2_make_models --seed N --scale S --out DIR (S > 0, at most 30)");
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  double scale = 1.0;
  std::string directory;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view option = argv[i];
    std::string_view value = argv[i + 1];
    const char* end = value.data() + value.size();
    if (option == "--seed") {
      if (std::from_chars(value.data(), end, seed).ptr != end) Usage();
    } else if (option == "--scale") {
      if (std::from_chars(value.data(), end, scale).ptr != end) Usage();
    } else if (option == "--out") {
      directory = std::string(value);
    } else {
      Usage();
    }
  }
  // 30 keeps every count and the TMD file's 32-bit fields far from their limits.
  if (argc % 2 != 1 || directory.empty() || !(scale > 0 && scale <= 30)) Usage();

  Counts counts;
  counts.vertices = std::max<int64_t>(1, std::llround(kVerticesAtScale1 * scale));
  counts.normals = counts.vertices;
  counts.polygons = 2 * counts.vertices;
  counts.materials = counts.polygons;

  Random random(seed);
  std::vector<Polygon> polygons;
  WritePly(directory + "/bench.ply", counts, random, polygons);
  WriteMat(directory + "/bench.mat", counts, random, polygons);
  WriteGrp(directory + "/bench.grp", counts, random);
  WriteTim(directory + "/bench.tim");
  WriteRsd(directory + "/bench.rsd");
  return 0;
}
