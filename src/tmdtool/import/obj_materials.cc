// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/obj_materials.h"

#include <unordered_map>

#include "tmdtool/import/model_paths.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool::import {
namespace {

// The colour of a material without one, and of the default material.
constexpr float kGrey = 0.6f;
constexpr char kDefaultName[] = "DefaultMaterial";

bool Begins(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && line.starts_with(keyword) && IsBlank(line[keyword.size()]);
}

// Whether a material of MTL text gives its colour and its illumination.
struct GivenKeys {
  bool colour = false;
  bool illumination = false;
};

// What each material of MTL text gives, in the order tinyobjloader lists them: one for each
// "newmtl", or the one of a text without any.
std::vector<GivenKeys> KeysOf(std::string_view text) {
  std::vector<GivenKeys> keys(1);
  bool named = false;
  ForEachStatement(text, [&](std::string_view line, uint64_t) {
    // tinyobjloader leaves out the blanks at the end of a line before it reads it.
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (Begins(line, "newmtl")) {
      if (named) keys.emplace_back();
      keys.back() = {};
      named = true;
    }
    if (Begins(line, "Kd")) keys.back().colour = true;
    if (Begins(line, "illum")) keys.back().illumination = true;
  });
  return keys;
}

std::string WithoutLeadingBlanks(std::string_view name) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  return std::string(name);
}

// A material named again goes on: what its later lines give replaces what the first gave.
void GoOn(tinyobj::material_t& first, const tinyobj::material_t& more, const GivenKeys& keys) {
  if (keys.colour) std::copy(more.diffuse, more.diffuse + 3, first.diffuse);
  if (keys.illumination) first.illum = more.illum;
  if (!more.diffuse_texname.empty()) first.diffuse_texname = more.diffuse_texname;
}

// What a material leaves out, as the importer has always taken it, and the lines of a
// material named before added to it. The materials from `first` on are those of `text`.
void TakeDefaults(std::string_view text, std::vector<tinyobj::material_t>& materials,
                  size_t first) {
  std::vector<GivenKeys> keys = KeysOf(text);
  if (keys.size() != materials.size() - first) return;
  std::unordered_map<std::string, size_t> firstNamed;
  for (size_t j = 0; j < materials.size(); ++j)
    firstNamed.try_emplace(WithoutLeadingBlanks(materials[j].name), j);
  for (size_t i = 0; i < keys.size(); ++i) {
    tinyobj::material_t& material = materials[first + i];
    size_t named = firstNamed[WithoutLeadingBlanks(material.name)];
    if (named != first + i) GoOn(materials[named], material, keys[i]);
    if (!keys[i].colour) material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = kGrey;
    if (!keys[i].illumination) material.illum = 1;
  }
}

// The number of the texture `name` in the model, added when it is new.
int TextureIndex(SourceModel& model, std::unordered_map<std::string, int>& numbers,
                 const std::string& path, const std::string& name) {
  auto [it, fresh] = numbers.try_emplace(name, static_cast<int>(model.textures.size()));
  if (fresh) model.textures.push_back(TextureFile(ModelDirectory(path), path, name));
  return it->second;
}

SourceMaterial MaterialOf(const tinyobj::material_t& mtl, std::string name, const std::string& path,
                          SourceModel& model, std::unordered_map<std::string, int>& textures) {
  SourceMaterial material;
  material.name = std::move(name);
  material.base = ClampedColour(mtl.diffuse[0], mtl.diffuse[1], mtl.diffuse[2], path);
  material.unlit = mtl.illum == 0;
  if (!mtl.diffuse_texname.empty())
    material.texture = TextureIndex(model, textures, path, mtl.diffuse_texname);
  return material;
}

}  // namespace

TextStream::Buffer::Buffer(std::string_view text) {
  char* begin = const_cast<char*>(text.data());  // read, never written
  setg(begin, begin, begin + text.size());
}

TextStream::TextStream(std::string_view text) : std::istream(nullptr), buffer_(text) {
  rdbuf(&buffer_);
}

MtlFiles::MtlFiles(platform::FileSystem& files, const std::string& model)
    : files_(files), model_(model), directory_(ModelDirectory(model)) {
  std::string extension = Extension(model);
  fallback_ =
      model.substr(0, model.size() - extension.size()) + (extension.empty() ? ".mtl" : "mtl");
}

bool MtlFiles::operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                          std::map<std::string, int>* numbers, std::string* warning,
                          std::string* error) {
  named_ = true;
  std::string path = PartPath(directory_, model_, "material file", name);
  std::unique_ptr<platform::InputFile> file = OpenPart(files_, path);
  if (!file) return false;
  if (read_.insert(path).second) Read(*file, *materials, numbers, warning, error);
  return true;
}

void MtlFiles::ReadFallback(std::vector<tinyobj::material_t>& materials) {
  if (!named_ || !read_.empty()) return;
  std::unique_ptr<platform::InputFile> file = OpenPart(files_, fallback_);
  std::map<std::string, int> numbers;
  std::string warning, error;
  if (file) Read(*file, materials, &numbers, &warning, &error);
}

void MtlFiles::Read(platform::InputFile& file, std::vector<tinyobj::material_t>& materials,
                    std::map<std::string, int>* numbers, std::string* warning, std::string* error) {
  std::vector<uint8_t> bytes = ReadRest(file);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TextStream stream(text);
  size_t first = materials.size();
  tinyobj::LoadMtl(numbers, &materials, &stream, warning, error);
  TakeDefaults(text, materials, first);
}

std::vector<uint32_t> AddObjMaterials(const std::vector<tinyobj::material_t>& mtl,
                                      const std::vector<ObjRun>& runs, const std::string& path,
                                      SourceModel& model) {
  std::unordered_map<std::string, uint32_t> numbers = {{kDefaultName, 0}};
  std::unordered_map<std::string, int> textures;
  model.materials.push_back({kDefaultName, {kGrey, kGrey, kGrey}});
  for (const tinyobj::material_t& material : mtl) {
    std::string name = WithoutLeadingBlanks(material.name);
    if (name.empty() || numbers.contains(name)) continue;
    numbers.emplace(name, static_cast<uint32_t>(model.materials.size()));
    model.materials.push_back(MaterialOf(material, name, path, model, textures));
  }
  std::vector<uint32_t> ofRuns;
  ofRuns.reserve(runs.size());
  for (const ObjRun& run : runs) {
    if (run.material.empty()) {
      ofRuns.push_back(0);
      continue;
    }
    auto [it, fresh] = numbers.try_emplace(run.material, uint32_t(model.materials.size()));
    if (fresh) model.materials.push_back({run.material, {kGrey, kGrey, kGrey}});
    ofRuns.push_back(it->second);
  }
  return ofRuns;
}

}  // namespace tamrosk2::tmdtool::import
