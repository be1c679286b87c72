// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/tool.h"

#include <optional>
#include <span>

#include "tmdtool/cli/command_line.h"
#include "tmdtool/cli/texture_command_line.h"
#include "tmdtool/export/gltf_export.h"
#include "tmdtool/export/obj_export.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/import.h"
#include "tmdtool/inspect/checker.h"
#include "tmdtool/inspect/dump.h"
#include "tmdtool/render/render.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/unlink/report.h"
#include "tmdtool/unlink/set_writer.h"
#include "tmdtool/unlink/unlink.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Exporting and drawing take only files that pass the checks, so that every index they follow
// lies inside its object.
bool Passes(const TmdFile& file, const std::string& name, std::string& err) {
  CheckReport report = CheckTmd(file.bytes());
  if (report.Passed()) return true;
  for (const Finding& finding : report.findings) {
    if (finding.severity == Severity::kError) err += name + ": " + FormatFinding(finding) + "\n";
  }
  err += "tmdtool: " + name + " fails the checks (tmdtool check " + name +
         " tells all); nothing is written\n";
  return false;
}

bool HasTexturedPackets(const TmdFile& file) {
  std::optional<TmdHeader> header = file.Header();
  for (uint32_t i = 0; header && i < header->objectCount; ++i) {
    std::optional<ObjectTableEntry> entry = file.Object(i);
    if (!entry) break;
    PacketWalk walk(file, *entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      const PacketLayout* layout = LayoutOf(*raw);
      if (layout != nullptr && UsesTexture(*layout)) return true;
    }
  }
  return false;
}

int Dump(const ToolOptions& options, const TmdFile& file, OutputSink& out, std::string& err) {
  std::vector<std::string> problems =
      WriteDump(file, options.input, options.json ? DumpFormat::kJson : DumpFormat::kText, out);
  if (problems.empty()) return kExitSuccess;
  err += "tmdtool: " + options.input + ": parts of it lie outside the file and are not shown (" +
         std::to_string(problems.size()) + "); tmdtool check tells why\n";
  return kExitFailedCheck;
}

int Check(const ToolOptions& options, const TmdFile& file, OutputSink& out) {
  CheckReport report = CheckTmd(file.bytes());
  out.Write(options.input + ": " + FormatReport(report));
  return report.Passed() ? kExitSuccess : kExitFailedCheck;
}

int Obj(const ToolOptions& options, const TmdFile& file, std::string& err) {
  if (!Passes(file, options.input, err)) return kExitFailedCheck;
  std::string mtlPath = MtlPathFor(options.output);
  ObjFiles files = ExportObj(file, BaseName(options.input), BaseName(mtlPath));
  const OutputBytes outputs[] = {{options.output, files.obj}, {mtlPath, files.mtl}};
  return WriteFilesAtomically(outputs, err) ? kExitSuccess : kExitUsageOrIo;
}

// Reads the TIM images given into `frameBuffer` (and `tims`, when asked). Returns an exit
// status other than success when one cannot be read.
int LoadTims(const ToolOptions& options, const TmdFile& file, FrameBuffer& frameBuffer,
             std::vector<TimFile>* tims, std::string& err) {
  for (const std::string& name : options.tims) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(name, err);
    if (!bytes) return kExitUsageOrIo;
    std::string problem;
    std::optional<TimFile> tim = DecodeTim(*bytes, problem);
    if (!tim) {
      err += "tmdtool: " + name + ": not a TIM image that can be loaded: " + problem + "\n";
      return kExitFailedCheck;
    }
    LoadTim(*tim, frameBuffer);
    if (tims != nullptr) tims->push_back(std::move(*tim));
  }
  if (options.tims.empty() && HasTexturedPackets(file)) {
    err += std::string("tmdtool: note: no TIM image given (--tim): textured packets are ") +
           (options.command == Command::kRender ? "drawn in" : "given") + " their colours\n";
  }
  return kExitSuccess;
}

int RenderCommand(const ToolOptions& options, const TmdFile& file, std::string& err) {
  if (!Passes(file, options.input, err)) return kExitFailedCheck;
  FrameBuffer frameBuffer;
  if (int status = LoadTims(options, file, frameBuffer, nullptr, err); status != kExitSuccess) {
    return status;
  }
  Picture picture = Render(file, frameBuffer, options.render);
  std::string error;
  std::optional<std::vector<uint8_t>> png = EncodePng(picture, error);
  if (!png) {
    err += "tmdtool: the picture cannot be encoded: " + error + "\n";
    return kExitUsageOrIo;
  }
  return WriteFileAtomically(options.output, *png, err) ? kExitSuccess : kExitUsageOrIo;
}

int UnlinkCommand(const ToolOptions& options, std::span<const uint8_t> bytes, OutputSink& out,
                  std::string& err) {
  size_t slash = options.output.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? "" : options.output.substr(0, slash);
  if (slash == 0) directory = "/";
  UnlinkOptions unlink;
  unlink.stem = slash == std::string::npos ? options.output : options.output.substr(slash + 1);
  unlink.grouped = options.grouped;
  for (const std::string& tim : options.tims) {
    std::optional<std::vector<uint8_t>> timBytes = ReadWholeFile(tim, err);
    if (!timBytes) return kExitUsageOrIo;
    unlink.tims.push_back({tim, std::move(*timBytes)});
  }
  UnlinkResult result = Unlink(bytes, unlink);
  if (!result.fault.empty()) {
    err += "tmdtool: " + options.input + ": " + result.fault + "; nothing is written\n";
    return result.usageFault ? kExitUsageOrIo : kExitFailedCheck;
  }
  if (!result.differences.empty() && !options.lossy) {
    for (const std::string& difference : result.differences) {
      err += "tmdtool: " + options.input + ": " + difference + "\n";
    }
    err += "tmdtool: " + options.input + ": RSD text cannot say " +
           std::to_string(result.differences.size()) +
           (result.differences.size() == 1 ? " thing" : " things") +
           " of it; nothing is written (--lossy writes the nearest sets and lists them)\n";
    if (result.sharedSections && !options.grouped) {
      err += "tmdtool: " + options.input + ": its objects share vertices and normals as " +
             "tamrosk2 -g writes them: --grouped makes them the groups of one set\n";
    }
    return kExitFailedCheck;
  }
  // The report is made first: once the files are written nothing may run out of memory.
  std::string report = UnlinkReport(result, options.input, directory, options.grouped);
  std::string error;
  if (!WriteSetFiles(directory, SetFiles(result.sets, result.tims), error)) {
    err += "tmdtool: " + error + "; nothing is written\n";
    return kExitUsageOrIo;
  }
  out.Write(report);
  return kExitSuccess;
}

int GltfCommand(const ToolOptions& options, const TmdFile& file, std::string& err) {
  if (!Passes(file, options.input, err)) return kExitFailedCheck;
  FrameBuffer frameBuffer;
  std::vector<TimFile> tims;
  if (int status = LoadTims(options, file, frameBuffer, &tims, err); status != kExitSuccess) {
    return status;
  }
  std::string error;
  std::optional<GltfExport> gltf =
      ExportGltf(file, frameBuffer, tims, GltfOptions{options.binaryGltf, options.scale}, error);
  if (!gltf) {
    err += "tmdtool: " + options.output + ": cannot be encoded: " + error + "\n";
    return kExitUsageOrIo;
  }
  for (const std::string& note : gltf->notes) err += "tmdtool: note: " + note + "\n";
  return WriteFileAtomically(options.output, gltf->bytes, err) ? kExitSuccess : kExitUsageOrIo;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, OutputSink& out, std::string& err) {
  if (!args.empty() && IsTextureCommand(args[0])) return RunTextureCommand(args, out, err);
  ToolOptions options;
  std::string error;
  if (!ParseToolCommandLine(args, options, error)) {
    err += "tmdtool: " + error + "\n" + UsageText();
    return kExitUsageOrIo;
  }
  if (options.command == Command::kHelp) {
    out.Write(UsageText());
    return kExitSuccess;
  }
  if (options.command == Command::kImport) {
    std::string report;
    int status = import::RunImport(options.import, report, err);
    out.Write(report);
    return status;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(options.input, err);
  if (!bytes) return kExitUsageOrIo;
  TmdFile file(*bytes);
  if (file.addresses().addresses && !file.addresses().resolved &&
      options.command == Command::kDump) {
    err += "tmdtool: " + options.input + ": " + kUnresolvedAddresses + "\n";
    return kExitFailedCheck;
  }
  switch (options.command) {
    case Command::kDump:
      return Dump(options, file, out, err);
    case Command::kCheck:
      return Check(options, file, out);
    case Command::kObj:
      return Obj(options, file, err);
    case Command::kRender:
      return RenderCommand(options, file, err);
    case Command::kUnlink:
      return UnlinkCommand(options, *bytes, out, err);
    case Command::kGltf:
      return GltfCommand(options, file, err);
    case Command::kHelp:
    case Command::kImport:
      break;
  }
  return kExitSuccess;
}

}  // namespace tamrosk2::tmdtool
