// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/obj_outline.h"

#include <algorithm>
#include <cstdint>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The words of a statement, split at blanks.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  // The next word, or an empty one at the end.
  std::string_view Next() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // What is left after the blanks that follow the words taken.
  std::string_view Rest() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    return text_.substr(at_);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// True for a word that tinyobjloader reads as a number: a sign, then digits or a point, and an
// exponent with digits if any; it reads anything else ("nan", "inf", "x") as 0.
bool IsNumber(std::string_view word) {
  size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i >= word.size() || !(IsDigit(word[i]) || word[i] == '.')) return false;
  while (i < word.size() && (IsDigit(word[i]) || word[i] == '.')) ++i;
  if (i == word.size() || (word[i] != 'e' && word[i] != 'E')) return true;
  ++i;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  return i < word.size() && IsDigit(word[i]);
}

// The whole number that a corner's word begins with ("12/3/4": 12), as tinyobjloader reads
// it, or 0 for none; at most 10 digits, so that it stays a number.
int64_t LeadingInteger(std::string_view word) {
  size_t i = 0;
  bool negative = i < word.size() && word[i] == '-';
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  int64_t value = 0;
  for (size_t digits = 0; i < word.size() && IsDigit(word[i]) && digits < 10; ++i, ++digits) {
    value = value * 10 + (word[i] - '0');
  }
  return negative ? -value : value;
}

class Outliner {
 public:
  explicit Outliner(const std::string& path) : path_(path) {}

  void Statement(std::string_view line, uint64_t number) {
    number_ = number;
    Words words(line);
    std::string_view keyword = words.Next();
    bool blank = keyword.size() < line.size() && IsBlank(line[keyword.size()]);
    if (keyword == "g") return Group(std::string(words.Rest()));
    if (keyword == "usemtl") return UseMaterial(Trimmed(words.Rest()));
    if (!blank) return;
    if (keyword == "v") return Vertex(words);
    if (keyword == "vn") return void(Numbers(words, 3, 3, "\"vn\" needs three numbers"));
    if (keyword == "vt") return void(Numbers(words, 1, 3, "\"vt\" needs a number"));
    if (keyword == "f") return Face(words);
    if (keyword == "l") return Line(words);
    if (keyword == "p") return Points(words);
    if (keyword == "o") return Object(std::string(words.Next()));
  }

  ObjOutline Finish() {
    if (largestIndex_ >= static_cast<int64_t>(outline_.coloured.size())) {
      throw Failure{kExitFailedCheck,
                    path_ + ": a line or a point names a vertex the file does not have"};
    }
    return std::move(outline_);
  }

 private:
  [[noreturn]] void Refuse(const std::string& what) const {
    throw Failure{kExitFailedCheck, path_ + ": line " + std::to_string(number_) + ": " + what};
  }

  static std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
  }

  // The numbers of a statement: `required` of them at least, each of the first `checked`
  // there a number. Returns how many of its words before a comment are numbers, at most 6.
  int Numbers(Words& words, int required, int checked, const char* tooFew) {
    int count = 0;
    for (std::string_view word = words.Next(); !word.empty() && word[0] != '#' && count < 6;
         word = words.Next()) {
      if (!IsNumber(word)) {
        if (count < checked)
          Refuse("the coordinate \"" + std::string(word) + "\" is not a finite number");
        break;
      }
      ++count;
    }
    if (count < required) Refuse(tooFew);
    return count;
  }

  // A vertex gives its colour with three more numbers after its coordinates.
  void Vertex(Words& words) {
    outline_.coloured.push_back(Numbers(words, 3, 3, "\"v\" needs three numbers") >= 6);
  }

  void Face(Words& words) {
    uint32_t corners = 0;
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) ++corners;
    if (corners < 3) Refuse("a face needs three corners");
    ObjRun& run = CurrentRun();
    if (run.faces == 0) run.firstFace = outline_.faceCorners.size();
    ++run.faces;
    outline_.faceCorners.push_back(corners);
  }

  // The vertex a word of a line or a point names, from 0: a negative index counts back from
  // the vertices so far, a positive one may name a vertex further on.
  uint32_t VertexIndex(std::string_view word) {
    int64_t index = LeadingInteger(word);
    if (index == 0) Refuse("\"" + std::string(word) + "\" is no vertex index");
    index = index > 0 ? index - 1 : static_cast<int64_t>(outline_.coloured.size()) + index;
    if (index < 0 || index > UINT32_MAX) {
      Refuse("\"" + std::string(word) + "\" names a vertex the file does not have");
    }
    largestIndex_ = std::max(largestIndex_, index);
    return static_cast<uint32_t>(index);
  }

  // A line through its vertices, a segment between each two that follow each other.
  void Line(Words& words) {
    ObjRun& run = CurrentRun();
    bool first = true;
    uint32_t last = 0;
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
      uint32_t index = VertexIndex(word);
      if (!first) run.lines.insert(run.lines.end(), {last, index});
      first = false;
      last = index;
    }
  }

  void Points(Words& words) {
    ObjRun& run = CurrentRun();
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
      VertexIndex(word);
      ++run.points;
    }
  }

  void StartSection(std::string name) {
    outline_.sections.push_back(name);
    ObjRun& run = outline_.runs.emplace_back();
    run.section = static_cast<uint32_t>(outline_.sections.size() - 1);
    run.mesh = std::move(name);
    run.material = material_;
  }

  ObjRun& CurrentRun() {
    if (outline_.runs.empty()) StartSection("defaultobject");
    return outline_.runs.back();
  }

  void Object(std::string name) {
    if (!name.empty()) StartSection(std::move(name));
  }

  // A group continues while its name stays the same.
  void Group(std::string name) {
    if (name == activeGroup_) return;
    activeGroup_ = name;
    StartSection(std::move(name));
  }

  void UseMaterial(std::string name) {
    if (name.empty() || name == material_) return;
    material_ = name;
    if (outline_.runs.empty()) return;
    if (!outline_.runs.back().Empty()) {
      ObjRun& run = outline_.runs.emplace_back();
      run.section = outline_.runs[outline_.runs.size() - 2].section;
      run.mesh = name;
    }
    outline_.runs.back().material = std::move(name);
  }

  const std::string& path_;
  uint64_t number_ = 0;
  ObjOutline outline_;
  std::string activeGroup_;
  std::string material_;
  int64_t largestIndex_ = -1;
};

}  // namespace

void ForEachStatement(std::string_view text,
                      const std::function<void(std::string_view, uint64_t)>& take) {
  uint64_t number = 0;
  for (size_t at = 0; at < text.size();) {
    // A line break is "\n" nearly always: it is looked for first, "\r" only before it.
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    end = std::min(end, text.substr(0, end).find('\r', at));
    std::string_view line = text.substr(at, end - at);
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++number;
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line[0] != '#') take(line, number);
  }
}

ObjOutline OutlineObj(std::string_view text, const std::string& path) {
  Outliner outliner(path);
  ForEachStatement(
      text, [&](std::string_view line, uint64_t number) { outliner.Statement(line, number); });
  return outliner.Finish();
}

}  // namespace tamrosk2::tmdtool::import
