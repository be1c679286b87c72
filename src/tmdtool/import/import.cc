// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/import.h"

#include "format/rsd_text.h"
#include "platform/ascii_case.h"
#include "tmdtool/import/model_reader.h"
#include "tmdtool/import/passes.h"
#include "tmdtool/import/rsd_lines.h"
#include "tmdtool/import/textures.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Where the files go: the output's directory and the stem the file names share.
struct OutputNames {
  std::string directory;  // with its separator, or empty
  std::string stem;       // as the user gave it, for the RSD files
  std::string fileStem;   // for the files the RSD file names: no '#', which starts a comment
};

// Import's words for a set file that could not take its name.
std::string CannotRename(const platform::AtomicWriteFault& fault) {
  return fault.temporary + ": cannot be renamed to " + fault.path;
}

OutputNames NamesFor(const std::string& output) {
  OutputNames names;
  size_t slash = output.find_last_of("/\\");
  names.directory = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  names.stem = output.substr(names.directory.size());
  if (names.stem.size() >= 4 &&
      platform::LowerAscii(names.stem.substr(names.stem.size() - 4)) == ".rsd") {
    names.stem.resize(names.stem.size() - 4);
  }
  if (names.stem.empty()) throw Failure{kExitUsageOrIo, output + ": names no RSD file"};
  names.fileStem = names.stem;
  for (char& c : names.fileStem) {
    if (c == '#' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  // An RSD line holds 511 characters: "TEX[n]=" and the name must fit.
  if (names.fileStem.size() > 400) throw Failure{kExitUsageOrIo, output + ": the name is too long"};
  return names;
}

struct Tally {
  size_t triangles = 0, quadrilaterals = 0, lines = 0;
};

Tally TallyOf(const RsdSet& set) {
  Tally tally;
  for (const PolygonRecord& p : set.polygons) {
    if (p.flag == static_cast<int32_t>(Shape::kTriangle)) ++tally.triangles;
    if (p.flag == static_cast<int32_t>(Shape::kQuadrilateral)) ++tally.quadrilaterals;
    if (p.flag == static_cast<int32_t>(Shape::kLine)) ++tally.lines;
  }
  return tally;
}

// The model read and carried through the passes, and what the report says of it.
struct Converted {
  TargetModel target;
  double scale = 1;
  TextureReport textures;
  std::vector<std::string> notes;
};

Converted ReadAndConvert(platform::FileSystem& files, const ImportOptions& options) {
  SourceModel source = ReadModel(files, options.model, options.limits);
  Converted model;
  model.notes = source.notes;
  size_t drawable = 0;
  for (const SourceGroup& group : source.groups) {
    for (const SourceMesh& mesh : group.meshes)
      drawable += mesh.triangles.size() + mesh.lines.size();
  }
  if (drawable == 0) {
    throw Failure{kExitFailedCheck, options.model + ": the scene holds no faces and no lines"};
  }
  model.scale = ChooseScale(source, options);
  std::vector<TargetTexture> textures =
      ConvertTextures(files, source, options, model.textures, model.notes);
  model.target = BuildTarget(source, model.scale, std::move(textures), options, model.notes);
  source = SourceModel();  // the memory goes back before the next copies
  if (!options.triangles) MergeQuadrilaterals(model.target);
  return model;
}

// The sets, each named and spelt, and every one's TEX lines naming all the textures.
std::vector<RsdSet> MakeSets(const TargetModel& target, const ImportOptions& options,
                             const OutputNames& names) {
  std::vector<RsdSet> sets = SplitSets(target, options.split);
  RsdTextStyle style = ImportTextStyle(options.model);
  for (size_t i = 0; i < sets.size(); ++i) {
    sets[i].stem = names.fileStem + SetSuffix(i, sets.size());
    sets[i].style = style;
    for (size_t t = 0; t < target.textures.size(); ++t) sets[i].textures.push_back(t);
  }
  return sets;
}

// The TIM file of each texture, or an empty name for one without an image.
std::vector<std::string> TimNames(const std::vector<TargetTexture>& textures,
                                  const OutputNames& names) {
  std::vector<std::string> timNames;
  for (size_t t = 0; t < textures.size(); ++t) {
    timNames.push_back(
        textures[t].tim.empty() ? "" : names.fileStem + "_t" + std::to_string(t) + ".tim");
  }
  return timNames;
}

// The files to write: the TIM files, the sets' PLY, MAT and GRP files, the RSD files last;
// their writers read `sets`, `textures` and `timNames`, which must outlive them. The RSD
// files' paths go to `rsdPaths`.
std::vector<FileToWrite> PlanFiles(const OutputNames& names, const std::vector<RsdSet>& sets,
                                   const std::vector<TargetTexture>& textures,
                                   const std::vector<std::string>& timNames,
                                   std::vector<std::string>& rsdPaths) {
  std::vector<FileToWrite> files, rsdFiles;
  for (size_t t = 0; t < textures.size(); ++t) {
    if (timNames[t].empty()) continue;
    const std::vector<uint8_t>& tim = textures[t].tim;
    files.push_back({names.directory + timNames[t], [&tim](const TextSink& sink) {
                       sink(
                           std::string_view(reinterpret_cast<const char*>(tim.data()), tim.size()));
                     }});
  }
  for (size_t i = 0; i < sets.size(); ++i) {
    const RsdSet& set = sets[i];
    for (RsdFile kind : {RsdFile::kPly, RsdFile::kMat, RsdFile::kGrp}) {
      files.push_back({names.directory + RsdFileName(set, kind),
                       [&set, kind](const TextSink& s) { WriteRsdFile(kind, set, {}, s); }});
    }
    rsdPaths.push_back(names.directory + names.stem + SetSuffix(i, sets.size()) +
                       std::string(RsdFileExtension(RsdFile::kRsd)));
    rsdFiles.push_back({rsdPaths.back(), [&set, &timNames](const TextSink& s) {
                          WriteRsdFile(RsdFile::kRsd, set, timNames, s);
                        }});
  }
  files.insert(files.end(), rsdFiles.begin(), rsdFiles.end());
  return files;
}

// A Stanford PLY model imported as OUT.rsd would be replaced by OUT.ply.
void RefuseReplacingModel(platform::FileSystem& files, const std::vector<FileToWrite>& planned,
                          const std::string& model) {
  for (const FileToWrite& file : planned) {
    if (files.SameExistingFile(file.path, model)) {
      throw Failure{kExitUsageOrIo,
                    file.path + ": is the model file itself, which the import would replace"};
    }
  }
}

std::string Report(const ImportOptions& options, const Converted& model,
                   const std::vector<RsdSet>& sets, const std::vector<std::string>& rsdPaths) {
  std::string out = "tmdtool import: " + options.model + " -> " +
                    Plural(sets.size(), "RSD set", "RSD sets") + "\n";
  out += "  scale " + FormatSixDigits(model.scale) +
         (options.scale ? "\n" : " (the largest coordinate becomes 1024)\n");
  for (size_t i = 0; i < sets.size(); ++i) {
    Tally tally = TallyOf(sets[i]);
    out += "  " + rsdPaths[i] + ": " + Plural(sets[i].vertices.size(), "vertex", "vertices") +
           ", " + Plural(sets[i].normals.size(), "normal", "normals") + ", " +
           Plural(tally.triangles, "triangle", "triangles") + ", " +
           Plural(tally.quadrilaterals, "quadrilateral", "quadrilaterals") + ", " +
           Plural(tally.lines, "line", "lines") + ", " +
           Plural(sets[i].groups.size(), "group", "groups") + "\n";
  }
  const TextureReport& textures = model.textures;
  out += "  " + Plural(textures.count, "texture", "textures") + ": " +
         std::to_string(textures.areaWords) + " frame-buffer words of images, " +
         Plural(textures.clutRows, "CLUT row", "CLUT rows") + "\n";
  for (const std::string& note : model.notes) out += note + "\n";
  return out;
}

}  // namespace

void RunImport(const ImportOptions& options, platform::FileSystem& files, OutputSink& out) {
  OutputNames names = NamesFor(options.output);
  Converted model = ReadAndConvert(files, options);
  std::vector<RsdSet> sets = MakeSets(model.target, options, names);
  std::vector<TargetTexture> textures = std::move(model.target.textures);
  model.target = TargetModel();
  std::vector<std::string> timNames = TimNames(textures, names);
  std::vector<std::string> rsdPaths;
  std::vector<FileToWrite> planned = PlanFiles(names, sets, textures, timNames, rsdPaths);
  RefuseReplacingModel(files, planned, options.model);
  // Removed again, the deepest first, when the import does not complete.
  MadeDirectories made(files);
  if (!names.directory.empty() && !files.MakeDirectories(names.directory, &made.names)) {
    throw Failure{kExitUsageOrIo, names.directory + ": the directory cannot be created"};
  }
  // The report is made first: once the files are written nothing may run out of memory, and
  // the sink takes it without any.
  std::string report = Report(options, model, sets, rsdPaths);
  WriteFileSet(files, planned, CannotRename);
  made.keep = true;
  out.Write(report);
}

bool ImporterBuilt() { return true; }

}  // namespace tamrosk2::tmdtool::import
