// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/rsd_text.h"

#include <charconv>
#include <concepts>
#include <cstdlib>

namespace tamrosk2 {
namespace {

// Collects text and hands it on in blocks of about 64 KiB, so that a model of a million
// polygons is written without being held as text.
class Text {
 public:
  // Only a reference to the sink is kept, so the sink must outlive this object. The 512 bytes
  // beyond a block leave room for the piece that crosses the limit, so short pieces never make the
  // buffer grow.
  explicit Text(const TextSink& sink) : sink_(sink) { buffer_.reserve(kBlock + 512); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  Text& operator<<(std::string_view text) {
    buffer_ += text;
    // The test follows the append, so a piece is never split, and a block handed on here has at
    // least 65536 bytes.
    if (buffer_.size() >= kBlock) Flush();
    return *this;
  }
  Text& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) Text& operator<<(T value) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code needs no check.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return *this << std::string_view(digits, static_cast<size_t>(result.ptr - digits));
  }

  // Hands on what is left; called at the end, not by a destructor, so that a throw of the
  // sink goes through.
  void Flush() {
    if (buffer_.empty()) return;
    sink_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  const TextSink& sink_;
  std::string buffer_;
};

// A line feed or carriage return would end the comment and make the rest a line of values.
void Comment(Text& text, const std::string& comment) {
  if (comment.empty()) return;
  text << "# ";
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
  // would turn into underscores.
  for (char c : comment) text << (static_cast<unsigned char>(c) < 0x20 ? '_' : c);
  text << '\n';
}

// The lines a file opens with: its identification line and its first comment.
void Opening(Text& text, const RsdSet& set, std::string_view identification,
             const std::string& comment) {
  if (set.style.identificationLines) text << identification << '\n';
  Comment(text, comment);
}

void WriteRsd(Text& text, const RsdSet& set, std::span<const std::string> timNames) {
  Opening(text, set, "@RSD940102", set.style.rsdComment);
  text << "PLY=" << RsdFileName(set, RsdFile::kPly) << "\nMAT=" << RsdFileName(set, RsdFile::kMat)
       << "\nGRP=" << RsdFileName(set, RsdFile::kGrp) << "\nNTEX=" << set.textures.size() << '\n';
  for (size_t i = 0; i < set.textures.size(); ++i) {
    size_t tim = set.textures[i];
    text << "TEX[" << i
         << "]=" << (tim < timNames.size() ? std::string_view(timNames[tim]) : std::string_view())
         << '\n';
  }
}

void WritePly(Text& text, const RsdSet& set) {
  Opening(text, set, "@PLY940102", set.style.plyCountsComment);
  text << set.vertices.size() << ' ' << set.normals.size() << ' ' << set.polygons.size()
       << "\n# vertices\n";
  for (const VectorEntry& v : set.vertices) text << v.x << ' ' << v.y << ' ' << v.z << '\n';
  text << "# normals\n";
  for (const VectorEntry& n : set.normals) {
    text << FixedPointText(n.x) << ' ' << FixedPointText(n.y) << ' ' << FixedPointText(n.z) << '\n';
  }
  Comment(text, set.style.plyPolygonsComment);
  for (const PolygonRecord& p : set.polygons) {
    text << p.flag;
    // All four slots are written whatever the kind; for a sprite, slots 1 and 2 carry its width
    // and height.
    for (int32_t index : p.vertexIndex) text << ' ' << index;
    for (int32_t index : p.normalIndex) text << ' ' << index;
    text << '\n';
  }
}

void WriteMat(Text& text, const RsdSet& set) {
  Opening(text, set, "@MAT940102", set.style.matComment);
  text << set.materials.size() << '\n';
  for (const MatLine& line : set.materials) {
    // Shading and material are chars and take the char overload, so they come out as letters and
    // not as character codes.
    text << line.polygon << ' ' << line.flags << ' ' << line.shading << ' ' << line.material;
    for (int32_t value : line.values) text << ' ' << value;
    text << '\n';
  }
}

void WriteGrp(Text& text, const RsdSet& set) {
  Opening(text, set, "@GRP940102", set.style.grpComment);
  text << set.groups.size() << '\n';
  // The number of the next group's first polygon, in 64 bits so that a sum of 32-bit counts does
  // not wrap. Groups of 3, 0 and 2 polygons give the ranges 0-2, none and 3-4.
  uint64_t first = 0;
  for (size_t g = 0; g < set.groups.size(); ++g) {
    if (g < set.groupNames.size()) {
      text << set.groupNames[g];
    } else {
      text << "group" << g;
    }
    // A header line (the label, then the number of description lines and of polygons) and
    // the one description line, a range.
    uint32_t count = set.groups[g];
    // An empty group has no description line, and count - 1 below relies on a count of at least 1.
    if (count == 0) {
      text << " 0 0\n";
      continue;
    }
    text << " 1 " << count << '\n' << first;
    if (count > 1 || set.style.rangeForOnePolygon) text << '-' << first + count - 1;
    text << '\n';
    first += count;
  }
}

}  // namespace

std::string_view RsdFileExtension(RsdFile file) {
  switch (file) {
    case RsdFile::kPly:
      return ".ply";
    case RsdFile::kMat:
      return ".mat";
    case RsdFile::kGrp:
      return ".grp";
    case RsdFile::kRsd:
      break;
  }
  return ".rsd";
}

std::string RsdFileName(const RsdSet& set, RsdFile file) {
  return set.stem + std::string(RsdFileExtension(file));
}

void WriteRsdFile(RsdFile file, const RsdSet& set, std::span<const std::string> timNames,
                  const TextSink& sink) {
  Text text(sink);
  switch (file) {
    case RsdFile::kPly:
      WritePly(text, set);
      break;
    case RsdFile::kMat:
      WriteMat(text, set);
      break;
    case RsdFile::kGrp:
      WriteGrp(text, set);
      break;
    case RsdFile::kRsd:
      WriteRsd(text, set, timNames);
      break;
  }
  // Text shorter than a block is still in the buffer here and would be lost without this call.
  text.Flush();
}

std::string RsdFileText(RsdFile file, const RsdSet& set, std::span<const std::string> timNames) {
  std::string out;
  WriteRsdFile(file, set, timNames, [&out](std::string_view piece) { out += piece; });
  return out;
}

std::string FixedPointText(int32_t value) {
  // The sign is handled apart from the digits, since -2048 / 4096 is 0 and would lose it; the
  // result is "-0.5".
  int32_t magnitude = std::abs(value);
  // 1 / 4096 = 0.000244140625: twelve decimals hold every fraction exactly.
  std::string text = (value < 0 ? "-" : "") + std::to_string(magnitude / 4096);
  // The fraction in units of 10^-12. It reaches 4095 * 244140625 = 999755859375, which needs 64
  // bits but never more than twelve digits.
  int64_t fraction = int64_t{magnitude % 4096} * 244140625;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Leading zeros restore the place value: a remainder of 1 gives 244140625, nine digits, which
    // becomes 000244140625.
    digits.insert(0, 12 - digits.size(), '0');
    // A nonzero fraction has a nonzero digit, so the search succeeds; 500000000000 shrinks to 5.
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return text;
}

std::string NumberSuffix(size_t index, size_t count) {
  size_t digits = 2;
  // Two digits serve up to index 99. A count of 101 starts at n = 100, adds one digit and stops at
  // 10; a count of 0 is kept from wrapping round.
  for (size_t n = count > 0 ? count - 1 : 0; n >= 100; n /= 10) ++digits;
  std::string number = std::to_string(index);
  // An index with more digits than the count calls for is written whole; the test keeps the
  // unsigned subtraction from wrapping.
  return std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
}

std::string SetSuffix(size_t index, size_t count) {
  return count == 1 ? std::string() : "_" + NumberSuffix(index, count);
}

}  // namespace tamrosk2
