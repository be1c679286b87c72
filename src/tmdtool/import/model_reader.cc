// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/model_reader.h"

#include "tmdtool/import/assimp_reader.h"
#include "tmdtool/import/gltf_reader.h"
#include "tmdtool/import/obj_reader.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

using Reader = SourceModel (*)(platform::FileSystem&, const std::string&, const ReadLimits&);

struct Format {
  // Lower case and without the dot: ReadModel compares it for equality with what Extension
  // returns, and ListOfExtensions puts the dot in itself.
  const char* extension;
  // Gets the path but not the matched extension, so a reader that serves several rows has to tell
  // them apart from the path or the file.
  Reader read;
};

// In the order the message lists them.
constexpr Format kFormats[] = {
    {"gltf", ReadGltf},      {"glb", ReadGltf},       {"obj", ReadObj},
    {"fbx", ReadWithAssimp}, {"dae", ReadWithAssimp}, {"3ds", ReadWithAssimp},
    {"ply", ReadWithAssimp},
};

std::string ListOfExtensions() {
  std::string list;
  size_t count = std::size(kFormats);
  for (size_t i = 0; i < count; ++i) {
    // The separator carries the dot of the extension after it: "." + "gltf", then ", ." + "glb",
    // and for the last row " and ." + "ply".
    list += (i == 0 ? "." : i + 1 == count ? " and ." : ", .") + std::string(kFormats[i].extension);
  }
  return list;
}

}  // namespace

SourceModel ReadModel(platform::FileSystem& files, const std::string& path,
                      const ReadLimits& limits) {
  std::string extension = Extension(path);
  for (const Format& format : kFormats) {
    if (extension != format.extension) continue;
    SourceModel model = format.read(files, path, limits);
    // Done here, once for whichever reader ran, so a new row in kFormats gets the check too.
    RefuseNonFiniteCorners(model, path);
    return model;
  }
  throw Failure{kExitFailedCheck, path + ": not a model file that can be imported; import reads " +
                                      ListOfExtensions() + " files"};
}

}  // namespace tamrosk2::tmdtool::import
