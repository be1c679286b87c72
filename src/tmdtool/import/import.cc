// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/import.h"

#include "platform/file.h"
#include "tmdtool/import/assimp_reader.h"
#include "tmdtool/import/output_files.h"
#include "tmdtool/import/passes.h"
#include "tmdtool/import/textures.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Where the files go: the output's directory and the stem the file names share.
struct OutputNames {
  std::string directory;  // with its separator, or empty
  std::string stem;       // as the user gave it, for the RSD files
  std::string fileStem;   // for the files the RSD file names: no '#', which starts a comment
};

// Splits the output path into the parts of OutputNames: "out/car#1.RSD" gives the directory
// "out/", the stem "car#1" and the file stem "car_1". Its errors carry status 2.
OutputNames NamesFor(const std::string& output) {
  OutputNames names;
  size_t slash = output.find_last_of("/\\");
  names.directory = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  names.stem = output.substr(names.directory.size());
  // The ending is compared without regard to case and may be missing; the RSD files get ".rsd"
  // appended later in either case.
  if (names.stem.size() >= 4 && LowerAscii(names.stem.substr(names.stem.size() - 4)) == ".rsd") {
    names.stem.resize(names.stem.size() - 4);
  }
  // Catches a path that ends in a separator, and one whose file name is nothing but ".rsd".
  if (names.stem.empty()) throw ImportError(output + ": names no RSD file", 2);
  names.fileStem = names.stem;
  for (char& c : names.fileStem) {
    if (c == '#' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  // An RSD line holds 511 characters: "TEX[n]=" and the name must fit.
  if (names.fileStem.size() > 400) throw ImportError(output + ": the name is too long", 2);
  return names;
}

struct Tally {
  size_t triangles = 0, quadrilaterals = 0, lines = 0;
};

Tally TallyOf(const TargetModel& set) {
  Tally tally;
  for (const Primitive& p : set.primitives) {
    if (p.shape == Shape::kTriangle) ++tally.triangles;
    if (p.shape == Shape::kQuadrilateral) ++tally.quadrilaterals;
    if (p.shape == Shape::kLine) ++tally.lines;
  }
  return tally;
}

// `rsdPaths` runs parallel to `sets`: entry i is the RSD file of set i. The text is returned, not
// printed, so the caller decides when it appears.
std::string Report(const ImportOptions& options, const std::vector<TargetModel>& sets,
                   const std::vector<std::string>& rsdPaths, const TextureReport& textures,
                   double scale, const std::vector<std::string>& notes) {
  std::string out = "tmdtool import: " + options.model + " -> " +
                    Plural(sets.size(), "RSD set", "RSD sets") + "\n";
  out += "  scale " + FormatSixDigits(scale) +
         (options.scale ? "\n" : " (the largest coordinate becomes 1024)\n");
  for (size_t i = 0; i < sets.size(); ++i) {
    Tally tally = TallyOf(sets[i]);
    out += "  " + rsdPaths[i] + ": " + Plural(sets[i].positions.size(), "vertex", "vertices") +
           ", " + Plural(sets[i].normals.size(), "normal", "normals") + ", " +
           Plural(tally.triangles, "triangle", "triangles") + ", " +
           Plural(tally.quadrilaterals, "quadrilateral", "quadrilaterals") + ", " +
           Plural(tally.lines, "line", "lines") + ", " +
           Plural(sets[i].groups.size(), "group", "groups") + "\n";
  }
  out += "  " + Plural(textures.count, "texture", "textures") + ": " +
         std::to_string(textures.areaWords) + " frame-buffer words of images, " +
         Plural(textures.clutRows, "CLUT row", "CLUT rows") + "\n";
  for (const std::string& note : notes) out += note + "\n";
  return out;
}

// Runs the whole import in memory before it touches the disk: read, choose the scale, convert the
// textures, build, merge, split. It then plans the files as path and writer pairs, checks them
// against the model file, makes the directory and writes. A failure in the earlier stages
// therefore leaves nothing behind.
void Import(const ImportOptions& options, std::string& out) {
  OutputNames names = NamesFor(options.output);
  SourceModel source = ReadModel(options.model);
  // A copy, because `source` is emptied further down while the later passes go on adding to these
  // notes.
  std::vector<std::string> notes = source.notes;
  size_t drawable = 0;
  for (const SourceGroup& group : source.groups) {
    for (const SourceMesh& mesh : group.meshes)
      drawable += mesh.triangles.size() + mesh.lines.size();
  }
  if (drawable == 0) throw ImportError(options.model + ": the scene holds no faces and no lines");
  double scale = ChooseScale(source, options);
  TextureReport textureReport;
  // Has to precede BuildTarget, which needs each texture's size for the texel coordinates and its
  // TIM data to tell whether it can be used.
  std::vector<TargetTexture> textures = ConvertTextures(source, options, textureReport, notes);
  TargetModel target = BuildTarget(source, scale, std::move(textures), options, notes);
  source = SourceModel();  // the memory goes back before the next copies
  if (!options.triangles) MergeQuadrilaterals(target);
  std::vector<TargetModel> sets = SplitSets(target, options.split);
  target = TargetModel();

  std::vector<PlannedFile> files, rsdFiles;
  std::vector<std::string> tims, rsdPaths;
  // The first set's texture list stands for all sets, so the TIM files are planned once and each
  // RSD file names the same ones.
  for (size_t t = 0; t < sets.front().textures.size(); ++t) {
    const TargetTexture& texture = sets.front().textures[t];
    std::string name = names.fileStem + "_t" + std::to_string(t) + ".tim";
    // A texture without data keeps an empty entry, so that position t in the list still matches
    // texture index t.
    tims.push_back(texture.tim.empty() ? "" : name);
    if (texture.tim.empty()) continue;
    // The writer holds a reference into `sets`, which must not be changed or resized until
    // WriteOutputFiles has returned.
    files.push_back({names.directory + name, [&texture](const TextSink& sink) {
                       sink(std::string_view(reinterpret_cast<const char*>(texture.tim.data()),
                                             texture.tim.size()));
                     }});
  }
  for (size_t i = 0; i < sets.size(); ++i) {
    // A single set keeps the plain name, as in car.ply; several are numbered from 0, as in
    // car_0.ply and car_1.ply.
    std::string suffix = sets.size() == 1 ? "" : "_" + std::to_string(i);
    RsdNames rsd;
    rsd.ply = names.fileStem + suffix + ".ply";
    rsd.mat = names.fileStem + suffix + ".mat";
    rsd.grp = names.fileStem + suffix + ".grp";
    rsd.tims = tims;
    const TargetModel& set = sets[i];
    files.push_back({names.directory + rsd.ply, [&set](const TextSink& s) { WritePly(set, s); }});
    files.push_back({names.directory + rsd.mat, [&set](const TextSink& s) { WriteMat(set, s); }});
    files.push_back({names.directory + rsd.grp, [&set](const TextSink& s) { WriteGrp(set, s); }});
    std::string rsdPath = names.directory + names.stem + suffix + ".rsd";
    rsdPaths.push_back(rsdPath);
    std::string model = options.model;
    // `rsd` and `model` are captured by value because they end with this pass of the loop, long
    // before the writer runs. The `set` captured above refers to an element of `sets` and outlives
    // it.
    rsdFiles.push_back({rsdPath, [rsd, model](const TextSink& s) { WriteRsd(rsd, model, s); }});
  }
  // The RSD files go to the end of the list, after the files whose names they contain.
  files.insert(files.end(), rsdFiles.begin(), rsdFiles.end());
  // A Stanford PLY model imported as OUT.rsd would be replaced by OUT.ply.
  for (const PlannedFile& file : files) {
    // Done for the complete list, and before the directory is made or a file written, so that a
    // refusal leaves the disk as it was.
    if (platform::SameExistingFile(file.path, options.model)) {
      throw ImportError(file.path + ": is the model file itself, which the import would replace",
                        2);
    }
  }
  // Removed again, the deepest first, when the import does not complete.
  MadeDirectories made;
  if (!names.directory.empty() && !platform::MakeDirectories(names.directory, &made.names)) {
    throw ImportError(names.directory + ": the directory cannot be created", 2);
  }
  // The report is made first: once the files are written nothing may run out of memory.
  std::string report = Report(options, sets, rsdPaths, textureReport, scale, notes);
  // With the space reserved, the append after the writing needs no allocation and so cannot throw
  // once the files exist.
  out.reserve(out.size() + report.size());
  WriteOutputFiles(files);
  // Reached only when the writing did not throw; until then, leaving the function takes the new
  // directories away again.
  made.keep = true;
  out += report;
}

}  // namespace

// Turns an ImportError into a message in `err` and its status as the return value. Other
// exceptions, std::bad_alloc among them, pass through to the caller. `out` gains text only on
// success, since Import appends the report last.
int RunImport(const ImportOptions& options, std::string& out, std::string& err) {
  try {
    Import(options, out);
  } catch (const ImportError& error) {
    err += "tmdtool: " + std::string(error.what()) + "\n";
    return error.status();
  }
  return 0;
}

bool ImporterBuilt() { return true; }

}  // namespace tamrosk2::tmdtool::import
