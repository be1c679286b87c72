// SPDX-License-Identifier: GPL-3.0-or-later
// The materials of an OBJ file: its MTL files, read by tinyobjloader through the file-system
// seam, and the SourceMaterials that the names `usemtl` gives stand for.
#pragma once

#include <tiny_obj_loader.h>

#include <istream>
#include <map>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/obj_outline.h"

namespace tamrosk2::tmdtool::import {

// A stream over text in memory, which must outlive it: tinyobjloader reads streams, and a
// file of 80 MiB is not copied for it. Never fails.
class TextStream final : public std::istream {
 public:
  explicit TextStream(std::string_view text);

 private:
  struct Buffer final : std::streambuf {
    explicit Buffer(std::string_view text);
  };
  Buffer buffer_;
};

// The MTL files that an OBJ file names, for tinyobjloader: each opened in `files` by its exact
// name inside the model's folder and read once. A material takes what it leaves out as the
// importer always has: without Kd its colour is 0.6 grey, without illum it is lit; a material
// named again goes on with the lines after.
class MtlFiles final : public tinyobj::MaterialReader {
 public:
  // `files` and `model` (the OBJ file's path) must outlive it. Never fails but for
  // std::bad_alloc.
  MtlFiles(platform::FileSystem& files, const std::string& model);

  // Appends the materials of the MTL file `name` to `materials`, and their names with their
  // numbers there to `numbers`. Returns false when there is no such file. Throws Failure
  // (model_paths.h) for a name outside the model's folder, and for a file that cannot be read.
  bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* numbers, std::string* warning,
                  std::string* error) override;

  // Where the OBJ file named MTL files and none was there, appends the materials of the one
  // beside it of its own name with ".mtl", if there is one, as the importer has always
  // looked. Throws Failure for a file that cannot be read.
  void ReadFallback(std::vector<tinyobj::material_t>& materials);

 private:
  void Read(platform::InputFile& file, std::vector<tinyobj::material_t>& materials,
            std::map<std::string, int>* numbers, std::string* warning, std::string* error);

  platform::FileSystem& files_;
  const std::string& model_;
  std::string directory_;
  std::string fallback_;
  std::set<std::string> read_;
  bool named_ = false;
};

// Adds the materials of the model at `path` to `model`: the default one (0.6 grey, lit, named
// "DefaultMaterial") first, then each material of `mtl` (as MtlFiles read them) once by its
// name, then one more like the default for each name of `runs` that none of them has; and the
// texture of each map_Kd once, as TextureFile names it. Returns the material of each run (the
// default one before any `usemtl`). Throws Failure (status 1) for a colour that is not a
// finite number and for a texture outside the model's folder.
std::vector<uint32_t> AddObjMaterials(const std::vector<tinyobj::material_t>& mtl,
                                      const std::vector<ObjRun>& runs, const std::string& path,
                                      SourceModel& model);

}  // namespace tamrosk2::tmdtool::import
