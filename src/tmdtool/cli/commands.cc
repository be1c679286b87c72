// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/commands.h"

#include <cstdint>

#include "platform/ascii_case.h"
#include "tmdtool/import/import.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

// The files of the commands that read a TMD file, and those that convert one file to another.
void TakeTmdFile(CommandOptions& options) { options.tmd.input = options.files[0]; }
// ParseCommand checks the file count before it calls these functions, so the indexes are valid
// only as long as the command's row in kCommands asks for at least that many files.
void TakeTmdFiles(CommandOptions& options) {
  options.tmd.input = options.files[0];
  options.tmd.output = options.files[1];
}

void TakeGltfFiles(CommandOptions& options) {
  TakeTmdFiles(options);
  const std::string& output = options.tmd.output;
  // Without a dot, find_last_of gives npos, and npos + 1 wraps to 0, so the suffix is then the
  // whole name. A file called just "glb" would pass the suffix test, hence the separate search for
  // a dot below. "OUT.GLB" gives "glb", and "a.b/glb" gives "b/glb", which is refused.
  std::string suffix = platform::LowerAscii(output.substr(output.find_last_of('.') + 1));
  if (output.find('.') == std::string::npos || (suffix != "glb" && suffix != "gltf")) {
    throw Failure{kExitUsageOrIo, "gltf writes OUT.glb or OUT.gltf, not \"" + output + "\""};
  }
  // The suffix is one of the two by now, so false means the text form, .gltf.
  options.tmd.binaryGltf = suffix == "glb";
}

// The import command has its own part of the options and leaves options.tmd alone.
void TakeImportFiles(CommandOptions& options) {
  options.import.model = options.files[0];
  options.import.output = options.files[1];
}

void TakeTimFiles(CommandOptions& options) {
  options.tim.input = options.files[0];
  options.tim.output = options.files[1];
}

void TakePngFiles(CommandOptions& options) {
  options.png.input = options.files[0];
  options.png.output = options.files[1];
}

// The files are copied whole, in the order given; the table makes sure there is at least one.
void TakeVramFiles(CommandOptions& options) { options.vram.tims = options.files; }

// As mostFiles, this is a limit that no list of files can exceed, so CheckFileCount refuses only
// too few.
constexpr size_t kAny = SIZE_MAX;

// A row gives the name, usage, summary, least and most files, the count in words for
// CheckFileCount's message, then the functions that declare options, take the files and run the
// command. ParseCommand accepts a null declare function, but calls the take function without a
// test, so each row needs one. Line breaks inside usage and summary are indented when printed, so
// the texts carry no indentation of their own. ListOfCommands prints the rows in this order.
const Command kCommands[] = {
    {"dump", "[--json] FILE",
     "the file decoded: header, object table, packets, vertices and normals", 1, 1, "one file",
     DeclareDumpOptions, TakeTmdFile,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       return RunDump(o.tmd, files, out);
     }},
    {"check", "FILE", "every structural rule a loader relies on", 1, 1, "one file", nullptr,
     TakeTmdFile,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       // The status comes from RunCheck, so a file that fails a check can end the program with a
       // status other than success.
       return RunCheck(o.tmd, files, out);
     }},
    {"obj", "FILE OUT.obj", "Wavefront OBJ, with the colours in OUT.mtl", 2, 2, "two files",
     nullptr, TakeTmdFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink&, std::string& err) {
       return RunObj(o.tmd, files, err);
     }},
    {"render",
     "FILE OUT.png [--tim FILE.tim]... [--size N|WxH]\n[--view front|side|top|iso] [--spread]",
     "a picture of the model (default 256 x 256, iso); --spread stands the\n"
     "objects side by side",
     2, 2, "two files", DeclareRenderOptions, TakeTmdFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink&, std::string& err) {
       return RunRender(o.tmd, files, err);
     }},
    {"unlink", "FILE DIR/NAME [--tim FILE.tim]... [--grouped] [--lossy]",
     "RSD sets (DIR/NAME.rsd or DIR/NAME_00.rsd, ...) that tamrosk2 links to\n"
     "FILE again, byte for byte; --grouped makes the groups of tamrosk2 -g,\n"
     "--lossy writes what RSD text cannot say as near as it can",
     2, 2, "two files", DeclareUnlinkOptions, TakeTmdFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       return RunUnlink(o.tmd, files, out);
     }},
    {"import",
     "MODEL OUT.rsd [--scale F] [--triangles] [--unlit]\n[--clamp-uv] [--split] [--vram X,Y,W,H]\n"
     "[--max-triangles N] [--reader-memory MIB] [--reader-time SECONDS]",
     "a glTF, OBJ, FBX, COLLADA, 3DS or PLY model as an RSD set (RSD, PLY, MAT,\n"
     "GRP and TIM files) for tamrosk2",
     2, 2, "two files", DeclareImportOptions, TakeImportFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       import::RunImport(o.import, files, out);
       // RunImport's return is taken as success: a failure has to leave it as an exception to give
       // another status. The tim and png rows work the same way.
       return kExitSuccess;
     }},
    {"gltf", "FILE OUT.glb|OUT.gltf [--tim FILE.tim]... [--scale F]",
     "glTF 2.0, one node an object, textures cut from the TIM images given;\n"
     "positions times F",
     2, 2, "two files", DeclareGltfOptions, TakeGltfFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink&, std::string& err) {
       return RunGltf(o.tmd, files, err);
     }},
    {"tim",
     "IN.png OUT.tim [--depth 4|8|16|24|auto] [--at X,Y]\n"
     "[--clut-at X,Y] [--dither] [--alpha-threshold N] [--stp]\n[--allow-page-cross]",
     "a TIM image (default auto, at 640,0, CLUT at 0,480)", 2, 2, "two files", DeclareTimOptions,
     TakeTimFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string& err) {
       RunTimCommand(o.tim, files, out, err);
       return kExitSuccess;
     }},
    {"png", "IN.tim OUT.png [--clut ROW]", "the TIM image decoded (transparency as alpha 0)", 2, 2,
     "two files", DeclarePngOptions, TakePngFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       RunPngCommand(o.png, files, out);
       return kExitSuccess;
     }},
    {"vram", "FILE.tim... [--display WxH[@X,Y]]... [--png OUT.png]",
     "where images and CLUTs lie, what overlaps, a map", 1, kAny, "one TIM file or more",
     DeclareVramOptions, TakeVramFiles,
     [](const CommandOptions& o, platform::FileSystem& files, OutputSink& out, std::string&) {
       // `files` is the file system here; the TIM paths are already in o.vram.tims, put there by
       // TakeVramFiles.
       return RunVramCommand(o.vram, files, out);
     }},
};

// `text` with `indent` spaces before every line after the first.
std::string Continued(std::string_view text, size_t indent) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    lines += text[i];
    // A line break at the very end gets no indent, which would otherwise leave spaces trailing
    // after the text.
    if (text[i] == '\n' && i + 1 < text.size()) lines.append(indent, ' ');
  }
  return lines;
}

}  // namespace

const Command* FindCommand(std::string_view name) {
  // The name must match exactly, case included: "Dump" is not found. The pointer returned refers
  // to the static table, so CommandLine can keep it for the whole run.
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string UsageLines(const Command& command, std::string_view before) {
  // Later usage lines are aligned under the first word after the command's name. For import with
  // "usage: " in front, `start` is 22 characters long, so each further line gets 22 spaces; with
  // the two spaces of ListOfCommands it gets 17.
  std::string start = std::string(before) + "tmdtool " + std::string(command.name) + " ";
  return start + Continued(command.usage, start.size()) + "\n";
}

std::string ListOfCommands() {
  std::string text = "usage: tmdtool COMMAND FILE... [OPTIONS]\ncommands:\n";
  for (const Command& command : kCommands) {
    // The 6 passed to Continued matches the six spaces written before the summary's first line;
    // change both together.
    text += UsageLines(command, "  ") + "      " + Continued(command.summary, 6) + "\n";
  }
  // These status numbers are plain text, not built from the kExit constants, so a change to those
  // has to be repeated here.
  return text +
         "tmdtool COMMAND --help lists a command's options, tmdtool --version prints the\n"
         "version.\n"
         "exit status: 0 success, 1 a file that fails a check or a model that cannot be\n"
         "imported, 2 a usage or I/O error\n";
}

// The compiler joins the three adjacent literals, so TAMROSK2_VERSION has to expand to a string
// literal; a bare number or a variable would not compile.
std::string VersionText() { return "tmdtool " TAMROSK2_VERSION "\n"; }

}  // namespace tamrosk2::tmdtool
