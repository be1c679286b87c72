// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/tmd_commands.h"

#include <optional>
#include <set>

#include "tmdtool/export/gltf_export.h"
#include "tmdtool/export/obj_export.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/inspect/checker.h"
#include "tmdtool/inspect/dump.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tim/texture_key.h"
#include "tmdtool/tmd/file_kind.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/unlink/report.h"
#include "tmdtool/unlink/set_writer.h"
#include "tmdtool/unlink/unlink.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// The TMD file a command reads, whole.
struct InputTmd {
  // Throws Failure: status 2 for a file that cannot be read, 1 for one that is no TMD file.
  InputTmd(platform::FileSystem& files, const std::string& path)
      : bytes(ReadInputFile(files, path)), file(bytes) {
    // Throwing from the constructor means that no command ever holds an InputTmd whose file is not
    // a TMD file.
    if (std::string why = NotTmdFile(file); !why.empty()) {
      throw Failure{kExitFailedCheck, path + ": " + why};
    }
  }
  // A copy's `file` would still view the `bytes` of the original, and dangle once that is gone.
  InputTmd(const InputTmd&) = delete;
  InputTmd& operator=(const InputTmd&) = delete;

  // Must stay declared before `file`: members are built in the order of their declaration, and
  // `file` is made from these bytes.
  std::vector<uint8_t> bytes;
  TmdFile file;  // a view of `bytes`
};

// Exporting and drawing take only files that pass the checks, so that every index they follow
// lies inside its object.
void RequirePasses(const TmdFile& file, const std::string& name, std::string& err) {
  // When the file fails, only the findings that are errors go to `err`, one a line; lesser ones
  // are left to the check command that the Failure points to. A file that passes adds nothing to
  // `err`, whatever else was found.
  CheckReport report = CheckTmd(file.bytes());
  if (report.Passed()) return;
  for (const Finding& finding : report.findings) {
    if (finding.severity == Severity::kError) err += name + ": " + FormatFinding(finding) + "\n";
  }
  throw Failure{kExitFailedCheck, name + " fails the checks (tmdtool check " + name +
                                      " tells all); nothing is written"};
}

// The texture page and CLUT of every textured packet of the file.
std::set<TextureKey> UsedTextures(const TmdFile& file) {
  std::set<TextureKey> used;
  std::optional<TmdHeader> header = file.Header();
  // A file without a header gives an empty set, and an object entry that cannot be read ends the
  // loop with what was found so far.
  for (uint32_t i = 0; header && i < header->objectCount; ++i) {
    std::optional<ObjectTableEntry> entry = file.Object(i);
    if (!entry) break;
    PacketWalk walk(file, *entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      // A packet that does not decode is passed over and the walk goes on with the next one.
      std::optional<DecodedPacket> packet = DecodeRawPacket(*raw);
      if (packet && packet->hasTexture) used.insert(TextureKeyOf(*packet));
    }
  }
  return used;
}

// "page id 0x000a, CLUT id 0x7800": the ids by which packets use the image.
std::string ImageIds(const TimFile& tim) {
  TextureKey key = TextureKeyOf(tim);
  std::string ids = "page id " + Hex(key.page, 4);
  // An image whose mode takes no CLUT is known by its page alone. One whose mode takes a CLUT but
  // which brings none is told apart by ", no CLUT".
  if (ClutEntries(tim.Mode()) == 0) return ids;
  return ids + (tim.clut ? ", CLUT id " + Hex(key.clut, 4) : std::string(", no CLUT"));
}

// Reads the TIM images given into `frameBuffer` and returns them, with a note for each that no
// packet uses; `drawn` says whether textured packets left without one are drawn (render) or
// exported (gltf) in their colours.
std::vector<TimFile> LoadTims(const TmdCommandOptions& options, platform::FileSystem& files,
                              const TmdFile& file, FrameBuffer& frameBuffer, bool drawn,
                              std::string& err) {
  // Gathered once, before the loop, since it walks every packet of the file.
  std::set<TextureKey> used = UsedTextures(file);
  std::vector<TimFile> tims;
  for (const std::string& name : options.tims) {
    std::vector<uint8_t> bytes = ReadInputFile(files, name);
    // The context puts the image's name before the reason, as several images may be given.
    tims.push_back(WithContext(name + ": not a TIM image that can be loaded: ", "",
                               [&] { return DecodeTim(bytes); }));
    LoadTim(tims.back(), frameBuffer);
    // The image counts as used only when a packet has exactly its key, page and CLUT together.
    if (!used.contains(TextureKeyOf(tims.back()))) {
      AddNote(err, name + " (" + ImageIds(tims.back()) + ") is used by no packet");
    }
  }
  // A model without textured packets needs no images, so it gets no note.
  if (options.tims.empty() && !used.empty()) {
    AddNote(err, std::string("no TIM image given (--tim): textured packets are ") +
                     (drawn ? "drawn in" : "given") + " their colours");
  }
  return tims;
}

// What RSD text cannot say of the file, one sentence each, and that nothing is written.
Failure Differences(const TmdCommandOptions& options, const UnlinkResult& result) {
  // One line for each difference, then the closing sentence without a newline: three differences
  // make three lines and "RSD text cannot say 3 things of it".
  std::string sentence;
  for (const std::string& difference : result.differences) {
    sentence += options.input + ": " + difference + "\n";
  }
  sentence += options.input + ": RSD text cannot say " + std::to_string(result.differences.size()) +
              (result.differences.size() == 1 ? " thing" : " things") +
              " of it; nothing is written (--lossy writes the nearest sets and lists them)";
  // The hint at --grouped is left out when that option is already on, as it would not help.
  if (result.sharedSections && !options.grouped) {
    sentence += "\n" + options.input + ": its objects share vertices and normals as " +
                "tamrosk2 -g writes them: --grouped makes them the groups of one set";
  }
  return Failure{kExitFailedCheck, std::move(sentence)};
}

}  // namespace

int RunDump(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out) {
  InputTmd input(files, options.input);
  const TmdFile& file = input.file;
  // Tested before WriteDump, which writes as it goes: a file refused here leaves nothing on `out`.
  if (file.addresses().addresses && !file.addresses().resolved) {
    throw Failure{kExitFailedCheck, options.input + ": " + kUnresolvedAddresses};
  }
  std::vector<std::string> problems =
      WriteDump(file, options.input, options.json ? DumpFormat::kJson : DumpFormat::kText, out);
  // By now the readable parts are already on `out`; the Failure only adds the message and the exit
  // status.
  if (!problems.empty()) {
    throw Failure{kExitFailedCheck,
                  options.input + ": parts of it lie outside the file and are not shown (" +
                      std::to_string(problems.size()) + "); tmdtool check tells why"};
  }
  return kExitSuccess;
}

int RunCheck(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out) {
  InputTmd input(files, options.input);
  CheckReport report = CheckTmd(input.file.bytes());
  // The report goes out whether or not the file passes. Failing the checks is a result of this
  // command, so it sets the status without throwing.
  out.Write(options.input + ": " + FormatReport(report));
  return report.Passed() ? kExitSuccess : kExitFailedCheck;
}

int RunObj(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err) {
  InputTmd input(files, options.input);
  RequirePasses(input.file, options.input, err);
  // Made from the output path, so that the two files go together. ExportObj is given its base name
  // only, without the directory.
  std::string mtlPath = MtlPathFor(options.output);
  ObjFiles obj = ExportObj(input.file, BaseName(options.input), BaseName(mtlPath));
  // Both texts are complete before the first is written, and they are handed over in one call.
  const OutputBytes outputs[] = {{options.output, obj.obj}, {mtlPath, obj.mtl}};
  WriteOutputFiles(files, outputs);
  return kExitSuccess;
}

int RunRender(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err) {
  InputTmd input(files, options.input);
  RequirePasses(input.file, options.input, err);
  FrameBuffer frameBuffer;
  // The returned images are not needed: Render works from what was loaded into `frameBuffer`.
  LoadTims(options, files, input.file, frameBuffer, true, err);
  WritePngFile(files, options.output, Render(input.file, frameBuffer, options.render));
  return kExitSuccess;
}

int RunGltf(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err) {
  InputTmd input(files, options.input);
  RequirePasses(input.file, options.input, err);
  FrameBuffer frameBuffer;
  // The images are kept here, as ExportGltf takes them besides the frame buffer they were loaded
  // into.
  std::vector<TimFile> tims = LoadTims(options, files, input.file, frameBuffer, false, err);
  GltfExport gltf = WithContext(options.output + ": cannot be encoded: ", "", [&] {
    return ExportGltf(input.file, frameBuffer, tims,
                      GltfOptions{options.binaryGltf, options.scale});
  });
  for (const std::string& note : gltf.notes) AddNote(err, note);
  WriteOutputFile(files, options.output, gltf.bytes);
  return kExitSuccess;
}

int RunUnlink(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out) {
  InputTmd input(files, options.input);
  // Either kind of slash ends the directory: "out/car" gives "out", and a bare "car" gives the
  // empty string.
  size_t slash = options.output.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? "" : options.output.substr(0, slash);
  // For "/car" the part before the slash is empty, which would read as no directory at all, so the
  // root is put back.
  if (slash == 0) directory = "/";
  UnlinkOptions unlink;
  unlink.stem = BaseName(options.output);
  unlink.grouped = options.grouped;
  // Every image is read before Unlink starts, so one that cannot be read stops the command before
  // any set is made.
  for (const std::string& tim : options.tims) {
    unlink.tims.push_back({tim, ReadInputFile(files, tim)});
  }
  UnlinkResult result = WithContext(options.input + ": ", "; nothing is written",
                                    [&] { return Unlink(input.bytes, unlink); });
  // With --lossy the differences do not stop the command; the result, which holds them, goes on to
  // the report.
  if (!result.differences.empty() && !options.lossy) throw Differences(options, result);
  // The report is made first: once the files are written nothing may run out of memory.
  std::string report = UnlinkReport(result, options.input, directory, options.grouped);
  std::vector<SetFile> setFiles = SetFiles(result.sets, result.tims);
  WithContext("", "; nothing is written", [&] { WriteSetFiles(files, directory, setFiles); });
  // Comes after the files, so that a failed write leaves no report of sets that are not there.
  out.Write(report);
  return kExitSuccess;
}

}  // namespace tamrosk2::tmdtool
