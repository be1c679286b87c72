// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/report.h"

#include "tmdtool/unlink/names.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Builds the text shown after a run: UnlinkReport lists the sets, images and differences, then
// ends with the line from RelinkCommand. That command passes its file names through ShellWord,
// which leaves plain words alone and puts the others in single quotes, so "my ship" stays one
// argument. Set names go through RsdArgument first, so the name being quoted is already the one
// the linker should get.
std::string ShellWord(const std::string& word) {
  // An empty word counts as not plain and becomes '', since without quotes the argument would
  // vanish from the command.
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '_' || c == '-' || c == '/' || c == '+' || c == ',';
    plain = plain && safe;
  }
  if (plain && word[0] != '-') return word;
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the text, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The linker appends ".rsd" only to a name that holds none.
std::string RsdArgument(const std::string& stem) {
  bool holds = stem.find(".rsd") != std::string::npos || stem.find(".RSD") != std::string::npos;
  // A stem such as a.rsd_00 already contains the extension, so the linker would look for that very
  // name; the full a.rsd_00.rsd is given instead.
  return holds ? stem + ".rsd" : stem;
}

}  // namespace

std::string RelinkCommand(const UnlinkResult& result, const std::string& input,
                          const std::string& directory, bool grouped) {
  std::string command;
  // The && keeps the linker from running in the wrong directory when the change of directory
  // fails.
  if (!directory.empty()) command = "cd " + ShellWord(directory) + " && ";
  command += "tamrosk2 ";
  if (grouped) command += "-g ";
  // Just the base name is used, so the relinked file lands beside the sets and a relative input
  // path is not resolved from the new directory.
  command += "-o " + ShellWord(BaseName(input));
  // The sets keep the order of the result, which LinkSets also follows when it lays out the
  // objects.
  for (const RsdSet& set : result.sets) command += " " + ShellWord(RsdArgument(set.stem));
  return command;
}

std::string UnlinkReport(const UnlinkResult& result, const std::string& input,
                         const std::string& directory, bool grouped) {
  std::string where = directory.empty() ? "" : directory + "/";
  std::string out = input + ": " + Plural(result.sets.size(), "RSD set", "RSD sets") + " in " +
                    (directory.empty() ? "the working directory" : directory) + "\n";
  for (const RsdSet& set : result.sets) {
    out += "  " + where + set.stem + ".rsd: " + Plural(set.vertices.size(), "vertex", "vertices") +
           ", " + Plural(set.normals.size(), "normal", "normals") + ", " +
           Plural(set.materials.size(), "packet", "packets");
    if (grouped) out += " in " + Plural(set.groups.size(), "group", "groups");
    out += ", " + Plural(set.textures.size(), "texture", "textures") + "\n";
  }
  for (const SetTim& tim : result.tims) {
    out += "  " + where + tim.name + ": texture page " + Hex(tim.texturePage, 4) + ", CLUT " +
           Hex(tim.clut, 4) + ", ";
    // An empty source marks an image made during the run.
    out += tim.source.empty()
               ? "written here: no --tim image gives these ids, so it holds a placeholder "
                 "image at the page's corner\n"
               : "copied from " + tim.source + "\n";
  }
  for (const std::string& tim : result.unusedTims) {
    out += "  " + tim + ": not used: no packet has its texture page and CLUT\n";
  }
  if (!result.differences.empty()) {
    out += "the relinked file will differ (--lossy) in " +
           Plural(result.differences.size(), "place", "places") + ":\n";
    for (const std::string& difference : result.differences) out += "  " + difference + "\n";
  }
  out += "relink with: " + RelinkCommand(result, input, directory, grouped) + "\n";
  return out;
}

}  // namespace tamrosk2::tmdtool
