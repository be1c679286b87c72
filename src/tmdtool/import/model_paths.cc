// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/model_paths.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Sorts the names a model file gives for its parts by their form, and turns the acceptable ones
// into paths in the model's directory. FormOf judges by the text alone and touches no file;
// PartPath and TexturePath build on its answer and throw the same Failure for a name they refuse.
// Both '/' and '\' separate components on every platform.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeChar(char c) {
  return IsAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of a URI scheme before its ':' (two characters at least, so that a drive letter
// is none), or 0.
size_t SchemeLength(std::string_view name) {
  if (name.empty() || !IsAlpha(name[0])) return 0;
  size_t i = 1;
  while (i < name.size() && IsSchemeChar(name[i])) ++i;
  // "http:" gives 4, while "C:" stops at 1 and gives 0, as does "http" without its colon. The size
  // is tested before name[i] is read.
  return i >= 2 && i < name.size() && name[i] == ':' ? i : 0;
}

bool HasClimbingComponent(std::string_view name) {
  size_t start = 0;
  // With <=, the empty component after a trailing separator gets its turn too; start then becomes
  // size + 1 and ends the loop.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    // Whole components are compared, so "a/../b" climbs but "a..b" and "..a" do not.
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

NameForm FormOf(std::string_view name) {
  if (name.empty()) return NameForm::kEmpty;
  size_t scheme = SchemeLength(name);
  if (scheme == 4 && (name.substr(0, 5) == "data:" || name.substr(0, 5) == "DATA:"))
    return NameForm::kData;
  if (scheme != 0) return NameForm::kScheme;
  bool drive = name.size() >= 2 && IsAlpha(name[0]) && name[1] == ':';
  // Tested before the climbing check, so "/a/../b" counts as absolute. A drive letter is enough
  // without a separator after it.
  if (IsSeparator(name[0]) || drive) return NameForm::kAbsolute;
  return HasClimbingComponent(name) ? NameForm::kClimbs : NameForm::kInFolder;
}

std::string ModelDirectory(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

Failure OutsideFolder(std::string_view model, std::string_view what, std::string_view name) {
  return Failure{kExitFailedCheck, std::string(model) + ": " + std::string(what) + " " +
                                       Quoted(name) + " lies outside the model's folder"};
}

std::string PartPath(const std::string& directory, const std::string& model, std::string_view what,
                     std::string_view name) {
  if (FormOf(name) == NameForm::kInFolder) return directory + std::string(name);
  throw OutsideFolder(model, what, name);
}

std::string TexturePath(const std::string& directory, const std::string& model,
                        std::string_view name) {
  switch (FormOf(name)) {
    case NameForm::kInFolder:
      return directory + std::string(name);
    case NameForm::kAbsolute: {
      size_t slash = name.find_last_of("/\\");
      std::string_view last = name.substr(slash + 1);
      // Only the last component of an absolute name is kept: "C:\art\wood.png" becomes "wood.png"
      // in the model's directory. "/art/" leaves nothing and "/art/.." leaves "..", so both go on
      // to the throw.
      if (!last.empty() && last != "..") return directory + std::string(last);
      break;
    }
    default:
      break;
  }
  throw OutsideFolder(model, "texture", name);
}

SourceTexture TextureFile(const std::string& directory, const std::string& model,
                          std::string_view name) {
  SourceTexture texture;
  texture.name = name;
  // Throws for a refused name, so no SourceTexture ever comes back without a path.
  texture.path = TexturePath(directory, model, name);
  size_t slash = name.find_last_of("/\\");
  // For "tex/wood.png" the second choice is "wood.png" beside the model. A name without a
  // separator would only repeat `path`, and an absolute one has already been cut to its last
  // component.
  if (slash != std::string_view::npos && FormOf(name) == NameForm::kInFolder)
    texture.besideModel = directory + std::string(name.substr(slash + 1));
  return texture;
}

bool NamedExactly(platform::FileSystem& files, const std::string& path) {
  return files.KindOf(path) != platform::FileKind::kNone;
}

std::unique_ptr<platform::InputFile> OpenPart(platform::FileSystem& files,
                                              const std::string& path) {
  // A path that KindOf reports as kNone is never passed to OpenInput, and the caller gets null for
  // it.
  return NamedExactly(files, path) ? files.OpenInput(path) : nullptr;
}

}  // namespace tamrosk2::tmdtool::import
