// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/texture_command_line.h"

#include <charconv>
#include <optional>

#include "tmdtool/cli/command_line.h"
#include "tmdtool/texture/texture_commands.h"
#include "tmdtool/util/exit_status.h"

namespace tamrosk2::tmdtool {
namespace {

// Turns the arguments of the tim, png and vram commands into option structures and runs the
// command. RunTextureCommand hands the arguments to RunParsed, which has Parse sort them into
// options and file names, then copies the names into the command's own options and calls it. The
// small parsers check one value each and report only success or failure; Parse words the message
// and RunParsed adds the usage text. args[0] must exist and name one of the three commands, which
// RunTool tests with IsTextureCommand before it calls.
std::optional<int> ParseNumber(std::string_view text, int low, int high) {
  int value = 0;
  // from_chars takes no leading space or plus sign, and fails on empty text or a value too big for
  // int. It stops at the first character that is no digit, so "12px" leaves `end` at the "p" and
  // is refused below.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// "X,Y" inside the frame buffer.
bool ParsePosition(std::string_view text, uint16_t& x, uint16_t& y) {
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  std::optional<int> px = ParseNumber(text.substr(0, comma), 0, kFrameBufferWidth - 1);
  std::optional<int> py = ParseNumber(text.substr(comma + 1), 0, kFrameBufferHeight - 1);
  if (!px || !py) return false;
  x = static_cast<uint16_t>(*px);
  y = static_cast<uint16_t>(*py);
  return true;
}

// "WxH" or "WxH@X,Y", inside the frame buffer.
bool ParseDisplay(std::string_view text, FrameRect& rect) {
  // For "320x240@640,0" `at` is 7, the corner is 640,0 and `size` is "320x240". Without an '@'
  // `at` is npos, so substr keeps the whole text and the corner stays 0,0.
  size_t at = text.find('@');
  uint16_t x = 0, y = 0;
  if (at != std::string_view::npos && !ParsePosition(text.substr(at + 1), x, y)) return false;
  std::string_view size = text.substr(0, at);
  size_t times = size.find('x');
  if (times == std::string_view::npos) return false;
  std::optional<int> width = ParseNumber(size.substr(0, times), 1, kFrameBufferWidth);
  std::optional<int> height = ParseNumber(size.substr(times + 1), 1, kFrameBufferHeight);
  if (!width || !height) return false;
  rect = FrameRect{x, y, *width, *height};
  // Each number can be in range while corner plus size is not, as in "1024x512@1,0", so they are
  // tested together. `rect` is already overwritten when this returns false.
  return rect.InsideFrameBuffer();
}

std::optional<TimDepth> ParseDepth(std::string_view text) {
  if (text == "auto") return TimDepth::kAuto;
  if (text == "4") return TimDepth::k4Bit;
  if (text == "8") return TimDepth::k8Bit;
  if (text == "16") return TimDepth::k16Bit;
  if (text == "24") return TimDepth::k24Bit;
  return std::nullopt;
}

struct Parsed {
  TimCommandOptions tim;
  PngCommandOptions png;
  VramCommandOptions vram;
  std::vector<std::string> files;
};

bool Parse(const std::vector<std::string>& args, Parsed& parsed, std::string& error) {
  const std::string& command = args[0];
  bool optionsEnd = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as file names, as does everything after "--".
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      parsed.files.push_back(arg);
      continue;
    }
    std::string text;
    // Takes the next argument as the option's value and moves `i` past it, so that the loop does
    // not read it again. A value that starts with '-' is accepted too.
    auto value = [&]() {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      text = args[++i];
      return true;
    };
    auto refuse = [&](const std::string& what) {
      error = arg + " takes " + what + ", not \"" + text + "\"";
      return false;
    };
    TimEncodeOptions& encode = parsed.tim.encode;
    if (arg == "--") {
      optionsEnd = true;
    } else if (command == "tim" && arg == "--depth") {
      if (!value()) return false;
      std::optional<TimDepth> depth = ParseDepth(text);
      if (!depth) return refuse("4, 8, 16, 24 or auto");
      encode.depth = *depth;
    } else if (command == "tim" && (arg == "--at" || arg == "--clut-at")) {
      if (!value()) return false;
      bool image = arg == "--at";
      if (!ParsePosition(text, image ? encode.imageX : encode.clutX,
                         image ? encode.imageY : encode.clutY)) {
        return refuse("X,Y with X from 0 to 1023 and Y from 0 to 511");
      }
    } else if (command == "tim" && arg == "--alpha-threshold") {
      if (!value()) return false;
      std::optional<int> threshold = ParseNumber(text, 0, 256);
      if (!threshold) return refuse("a number from 0 to 256");
      encode.alphaThreshold = *threshold;
    } else if (command == "tim" && arg == "--dither") {
      encode.dither = true;
    } else if (command == "tim" && arg == "--stp") {
      encode.stp = true;
    } else if (command == "tim" && arg == "--allow-page-cross") {
      parsed.tim.allowPageCross = true;
    } else if (command == "png" && arg == "--clut") {
      if (!value()) return false;
      std::optional<int> row = ParseNumber(text, 0, 65535);
      if (!row) return refuse("a CLUT row from 0");
      parsed.png.clutRow = *row;
    } else if (command == "vram" && arg == "--display") {
      if (!value()) return false;
      FrameRect rect;
      if (!ParseDisplay(text, rect)) return refuse("WxH or WxH@X,Y inside 1024 x 512");
      parsed.vram.displays.push_back(rect);
    } else if (command == "vram" && arg == "--png") {
      if (!value()) return false;
      parsed.vram.png = text;
    } else {
      // An option of another command also ends here: png with --dither gives "unknown option
      // --dither for png".
      error = "unknown option " + arg + " for " + command;
      return false;
    }
  }
  size_t count = parsed.files.size();
  // vram needs at least one file. tim and png need exactly two, input first, which is what makes
  // files[0] and files[1] valid in RunParsed.
  if (command == "vram" ? count == 0 : count != 2) {
    error = command + (command == "vram" ? " takes one TIM file or more" : " takes two files") +
            ", not " + std::to_string(count);
    return false;
  }
  return true;
}

int RunParsed(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Parsed parsed;
  std::string error;
  if (!Parse(args, parsed, error)) {
    err += "tmdtool: " + error + "\n" + UsageText();
    return kExitUsageOrIo;
  }
  if (args[0] == "tim") {
    parsed.tim.input = parsed.files[0];
    parsed.tim.output = parsed.files[1];
    return RunTimCommand(parsed.tim, out, err);
  }
  if (args[0] == "png") {
    parsed.png.input = parsed.files[0];
    parsed.png.output = parsed.files[1];
    return RunPngCommand(parsed.png, out, err);
  }
  // What is neither tim nor png runs as vram, so a name added to IsTextureCommand needs its own
  // branch above.
  parsed.vram.tims = parsed.files;
  return RunVramCommand(parsed.vram, out, err);
}

}  // namespace

bool IsTextureCommand(const std::string& command) {
  return command == "tim" || command == "png" || command == "vram";
}

int RunTextureCommand(const std::vector<std::string>& args, OutputSink& out, std::string& err) {
  std::string text;
  int status = RunParsed(args, text, err);
  out.Write(text);
  return status;
}

}  // namespace tamrosk2::tmdtool
