// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/command_line.h"

#include <charconv>
#include <cmath>

#include "format/ascii.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr int kMaxSide = 4096;
// 16 M pixels: a picture and its depth buffer take under 200 MB.
constexpr long long kMaxPixels = 16LL << 20;

bool ParseSide(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 1 &&
         value <= kMaxSide;
}

// "N" for N x N, or "WxH".
bool ParseSize(std::string_view text, RenderOptions& render) {
  size_t x = text.find('x');
  int width = 0, height = 0;
  if (x == std::string_view::npos) {
    if (!ParseSide(text, width)) return false;
    height = width;
  } else if (!ParseSide(text.substr(0, x), width) || !ParseSide(text.substr(x + 1), height)) {
    return false;
  }
  if (static_cast<long long>(width) * height > kMaxPixels) return false;
  render.width = width;
  render.height = height;
  return true;
}

// A real number, finite and above 0.
bool ParseScale(const std::string& text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
         value > 0;
}

// "X,Y,W,H": a rectangle inside the frame buffer.
bool ParseVram(std::string_view text, FrameRect& region) {
  int values[4];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc()) return false;
    at = next;
    if (i < 3 && (at == end || *at++ != ',')) return false;
  }
  if (at != end) return false;
  region = {values[0], values[1], values[2], values[3]};
  return region.x >= 0 && region.y >= 0 && region.width > 0 && region.height > 0 &&
         region.InsideFrameBuffer();
}

}  // namespace

const char* UsageText() {
  return "usage:\n"
         "  tmdtool dump [--json] FILE     the file decoded: header, object table, packets,\n"
         "                                 vertices and normals\n"
         "  tmdtool check FILE             every structural rule a loader relies on\n"
         "  tmdtool obj FILE OUT.obj       Wavefront OBJ, with the colours in OUT.mtl\n"
         "  tmdtool render FILE OUT.png [--tim FILE.tim]... [--size N|WxH]\n"
         "                 [--view front|side|top|iso] [--spread]\n"
         "                                 a picture of the model (default 256 x 256, iso);\n"
         "                                 --spread stands the objects side by side\n"
         "  tmdtool unlink FILE DIR/NAME [--tim FILE.tim]... [--grouped] [--lossy]\n"
         "                                 RSD sets (DIR/NAME.rsd or DIR/NAME_00.rsd, ...)\n"
         "                                 that tamrosk2 links to FILE again, byte for byte;\n"
         "                                 --grouped makes the groups of tamrosk2 -g, --lossy\n"
         "                                 writes what RSD text cannot say as near as it can\n"
         "  tmdtool import MODEL OUT.rsd [--scale F] [--triangles] [--unlit] [--clamp-uv]\n"
         "                 [--split] [--vram X,Y,W,H]\n"
         "                                 a glTF, OBJ, FBX or other model as an RSD set\n"
         "                                 (RSD, PLY, MAT, GRP and TIM files) for tamrosk2\n"
         "  tmdtool gltf FILE OUT.glb|OUT.gltf [--tim FILE.tim]... [--scale F]\n"
         "                                 glTF 2.0, one node an object, textures cut from\n"
         "                                 the TIM images given; positions times F\n"
         "  tmdtool tim IN.png OUT.tim [--depth 4|8|16|24|auto] [--at X,Y] [--clut-at X,Y]\n"
         "              [--dither] [--alpha-threshold N] [--stp] [--allow-page-cross]\n"
         "                                 a TIM image (default auto, at 640,0, CLUT at 0,480)\n"
         "  tmdtool png IN.tim OUT.png [--clut ROW]\n"
         "                                 the TIM image decoded (transparency as alpha 0)\n"
         "  tmdtool vram FILE.tim... [--display WxH[@X,Y]]... [--png OUT.png]\n"
         "                                 where images and CLUTs lie, what overlaps, a map\n"
         "exit status: 0 success, 1 a file that fails a check or a model that cannot be\n"
         "imported, 2 a usage or I/O error\n";
}

bool ParseToolCommandLine(const std::vector<std::string>& args, ToolOptions& options,
                          std::string& error) {
  options = ToolOptions();
  if (args.empty()) {
    error = "no command given";
    return false;
  }
  const std::string& command = args[0];
  size_t wanted;
  if (command == "help" || command == "--help" || command == "-h") {
    options.command = Command::kHelp;
    return true;
  } else if (command == "dump") {
    options.command = Command::kDump;
    wanted = 1;
  } else if (command == "check") {
    options.command = Command::kCheck;
    wanted = 1;
  } else if (command == "obj") {
    options.command = Command::kObj;
    wanted = 2;
  } else if (command == "render") {
    options.command = Command::kRender;
    wanted = 2;
  } else if (command == "unlink") {
    options.command = Command::kUnlink;
    wanted = 2;
  } else if (command == "import") {
    options.command = Command::kImport;
    wanted = 2;
  } else if (command == "gltf") {
    options.command = Command::kGltf;
    wanted = 2;
  } else {
    error = "unknown command \"" + command + "\"";
    return false;
  }
  std::vector<std::string> files;
  bool optionsEnd = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--json" && options.command == Command::kDump) {
      options.json = true;
    } else if (arg == "--tim" &&
               (options.command == Command::kRender || options.command == Command::kUnlink ||
                options.command == Command::kGltf)) {
      if (!value(text)) return false;
      options.tims.push_back(text);
    } else if (arg == "--size" && options.command == Command::kRender) {
      if (!value(text)) return false;
      if (!ParseSize(text, options.render)) {
        error = "--size takes N or WxH, each from 1 to 4096 and 16777216 pixels at most, not \"" +
                text + "\"";
        return false;
      }
    } else if (arg == "--view" && options.command == Command::kRender) {
      if (!value(text)) return false;
      std::optional<View> view = ParseView(text);
      if (!view) {
        error = "--view takes front, side, top or iso, not \"" + text + "\"";
        return false;
      }
      options.render.view = *view;
    } else if (arg == "--scale" && options.command == Command::kGltf) {
      if (!value(text)) return false;
      if (!ParseScale(text, options.scale)) {
        error = "--scale takes a number above 0, such as 0.01, not \"" + text + "\"";
        return false;
      }
    } else if (arg == "--spread" && options.command == Command::kRender) {
      options.render.spread = true;
    } else if (arg == "--grouped" && options.command == Command::kUnlink) {
      options.grouped = true;
    } else if (arg == "--lossy" && options.command == Command::kUnlink) {
      options.lossy = true;
    } else if (arg == "--scale" && options.command == Command::kImport) {
      if (!value(text)) return false;
      double scale = 0;
      if (!ParseScale(text, scale)) {
        error = "--scale takes a number above 0, not \"" + text + "\"";
        return false;
      }
      options.import.scale = scale;
    } else if (arg == "--triangles" && options.command == Command::kImport) {
      options.import.triangles = true;
    } else if (arg == "--unlit" && options.command == Command::kImport) {
      options.import.unlit = true;
    } else if (arg == "--clamp-uv" && options.command == Command::kImport) {
      options.import.clampUv = true;
    } else if (arg == "--split" && options.command == Command::kImport) {
      options.import.split = true;
    } else if (arg == "--vram" && options.command == Command::kImport) {
      if (!value(text)) return false;
      if (!ParseVram(text, options.import.vram)) {
        error = "--vram takes X,Y,W,H inside the 1024 x 512 frame buffer, not \"" + text + "\"";
        return false;
      }
    } else {
      error = "unknown option " + arg + " for " + command;
      return false;
    }
  }
  if (files.size() != wanted) {
    error = command + " takes " + (wanted == 1 ? "one file" : "two files") + ", not " +
            std::to_string(files.size());
    return false;
  }
  options.input = files[0];
  if (wanted == 2) options.output = files[1];
  options.import.model = options.input;
  options.import.output = options.output;
  if (options.command == Command::kGltf) {
    std::string suffix = LowerAscii(options.output.substr(options.output.find_last_of('.') + 1));
    if (options.output.find('.') == std::string::npos || (suffix != "glb" && suffix != "gltf")) {
      error = "gltf writes OUT.glb or OUT.gltf, not \"" + options.output + "\"";
      return false;
    }
    options.binaryGltf = suffix == "glb";
  }
  return true;
}

}  // namespace tamrosk2::tmdtool
