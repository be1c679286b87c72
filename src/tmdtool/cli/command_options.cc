// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/command_options.h"

#include <cstdint>
#include <functional>

#include "tmdtool/cli/cli11.h"
#include "tmdtool/cli/option_values.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

// An option that takes a value ("--name VALUE" or "--name=VALUE"), as often as it is given:
// `take` reads each value as it comes and returns false for one that does not do, `what`
// says what it takes.
void AddValue(CLI::App& app, const std::string& name, const std::string& valueName,
              const std::string& description, const std::string& what,
              std::function<bool(const std::string&)> take) {
  // The lambda owns copies of `name` and `what` because CLI11 calls it while the command line is
  // parsed, after AddValue has returned. A refused value leaves as Failure, which ParseCommand's
  // handlers for CLI11's own errors do not catch, so the sentence built here is kept: "--depth
  // takes 4, 8, 16, 24 or auto, not "5"".
  auto read = [name, what, take = std::move(take)](const std::string& value) {
    if (!take(value)) {
      throw Failure{kExitUsageOrIo, name + " takes " + what + ", not \"" + value + "\""};
    }
  };
  // trigger_on_parse runs `read` at each occurrence of the option. Without it CLI11 would gather
  // the values and refuse a second --tim or --display as one too many. Where `take` assigns to a
  // single target, the last value given wins.
  app.add_option_function<std::string>(name, read, description)
      ->type_name(valueName)
      ->trigger_on_parse();
}

// An option whose value is any text, kept as given.
void AddText(CLI::App& app, const std::string& name, const std::string& valueName,
             const std::string& description, std::function<void(const std::string&)> keep) {
  // The empty `what` is never shown: the wrapper accepts every text, so AddValue does not reach
  // its refusal.
  AddValue(app, name, valueName, description, "", [keep = std::move(keep)](const std::string& v) {
    keep(v);
    return true;
  });
}

// Reads a value with `parse` (a function that returns an optional) into `target`.
template <typename Target, typename Parse>
std::function<bool(const std::string&)> Into(Target& target, Parse parse) {
  // `target` is held by reference and written during the parse, so the options object must outlive
  // it. `parse` is copied, which lets callers pass a temporary lambda.
  return [&target, parse](const std::string& text) {
    auto value = parse(text);
    // A text that `parse` refuses leaves the target as it was; the false returned below is what
    // makes AddValue throw.
    if (value) target = *value;
    return value.has_value();
  };
}

// Commands that declare --tim share one list, options.tmd.tims. Each use appends a path, so the
// list keeps the order of the command line. No file is opened here.
void AddTims(CLI::App& app, CommandOptions& options, const std::string& description) {
  AddText(app, "--tim", "FILE.tim", description + " (repeatable)",
          [&options](const std::string& path) { options.tmd.tims.push_back(path); });
}

// --scale of gltf (a double) and import (an optional one).
template <typename Scale>
void AddScale(CLI::App& app, const std::string& description, Scale& scale) {
  // One parser serves both kinds of target, since a number can be assigned to a double or to an
  // optional one. For the optional, the assignment also records that --scale was given, so
  // "--scale 1" stays distinct from no --scale.
  AddValue(app, "--scale", "F", description, "a number above 0, such as 0.01",
           Into(scale, ParseScale));
}

// --at and --clut-at: where a block of the TIM image lies.
void AddPosition(CLI::App& app, const std::string& name, const std::string& description,
                 uint16_t& x, uint16_t& y) {
  // Into fits a parser that returns one value. ParsePosition fills two fields and reports success
  // as a bool, so it is wrapped directly.
  AddValue(app, name, "X,Y", description, "X,Y with X from 0 to 1023 and Y from 0 to 511",
           [&x, &y](const std::string& text) { return ParsePosition(text, x, y); });
}

}  // namespace

void DeclareDumpOptions(CLI::App& app, CommandOptions& options) {
  // A flag bound to a bool sets it to true when present; without the flag, the field keeps the
  // value it had in `options`.
  app.add_flag("--json", options.tmd.json, "the same as one JSON document");
}

void DeclareRenderOptions(CLI::App& app, CommandOptions& options) {
  // Lambdas that capture this reference by reference are bound to the object inside `options`, not
  // to the local name, so they stay valid after this function has returned.
  RenderOptions& render = options.tmd.render;
  AddTims(app, options, "a TIM image to draw textures from");
  // The defaults in the descriptions are only text. Without the option the field keeps what
  // `options` was built with, so a changed default has to be changed in both places. The largest
  // size, 4096x4096, is exactly 16777216 pixels.
  AddValue(app, "--size", "N|WxH", "the picture's size (default 256x256)",
           "N or WxH, each from 1 to 4096 and 16777216 pixels at most",
           [&render](const std::string& text) { return ParseSize(text, render); });
  AddValue(app, "--view", "front|side|top|iso", "the direction of view (default iso)",
           "front, side, top or iso", Into(render.view, ParseView));
  app.add_flag("--spread", render.spread, "stand the objects side by side");
}

void DeclareUnlinkOptions(CLI::App& app, CommandOptions& options) {
  AddTims(app, options, "a TIM image textures may come from");
  app.add_flag("--grouped", options.tmd.grouped, "objects that share vertices as one set's groups");
  app.add_flag("--lossy", options.tmd.lossy, "write the nearest sets, listing what differs");
}

void DeclareImportOptions(CLI::App& app, CommandOptions& options) {
  import::ImportOptions& import = options.import;
  AddScale(app, "coordinates times F (default: largest 1024)", import.scale);
  app.add_flag("--triangles", import.triangles, "keep the triangles; make no quadrilaterals");
  app.add_flag("--unlit", import.unlit, "draw every polygon in its colours, unshaded");
  app.add_flag("--clamp-uv", import.clampUv, "clamp coordinates that span texture repeats");
  app.add_flag("--split", import.split, "one RSD set for each top-level node");
  // The default region reaches the frame buffer's right and bottom edges exactly: 320 + 704 is
  // 1024 and 0 + 512 is 512.
  AddValue(app, "--vram", "X,Y,W,H", "where textures go (default 320,0,704,512)",
           "X,Y,W,H inside the 1024 x 512 frame buffer", Into(import.vram, ParseRegion));
  // The limits passed to ParseInt are repeated by hand in the text of the refusal, here and in the
  // options below, so the two must change together. INT32_MAX is the 2147483647 named there.
  AddValue(app, "--max-triangles", "N", "refuse more than N triangles (default 10000000)",
           "a whole number from 1 to 2147483647",
           Into(import.limits.maxTriangles,
                [](std::string_view text) { return ParseInt(text, 1, INT32_MAX); }));
  // 1 << 20 is the 1048576 of the message, counted in MiB.
  AddValue(
      app, "--reader-memory", "MIB", "the model reader's memory limit (default 8192)",
      "a number of MiB from 1 to 1048576",
      Into(import.reader.memoryMiB, [](std::string_view t) { return ParseInt(t, 1, 1 << 20); }));
  // 86400 seconds is one whole day.
  AddValue(app, "--reader-time", "SECONDS", "the model reader's processor time (default 120)",
           "a number of seconds from 1 to 86400",
           Into(import.reader.seconds, [](std::string_view t) { return ParseInt(t, 1, 86400); }));
}

void DeclareGltfOptions(CLI::App& app, CommandOptions& options) {
  AddTims(app, options, "a TIM image to cut textures from");
  AddScale(app, "every position times F (default 1)", options.tmd.scale);
}

void DeclareTimOptions(CLI::App& app, CommandOptions& options) {
  TimEncodeOptions& encode = options.tim.encode;
  AddValue(app, "--depth", "4|8|16|24|auto", "texel depth (default auto: the fewest that fit)",
           "4, 8, 16, 24 or auto", Into(encode.depth, ParseDepth));
  AddPosition(app, "--at", "the image's position, X in words (default 640,0)", encode.imageX,
              encode.imageY);
  AddPosition(app, "--clut-at", "the CLUT's position (default 0,480)", encode.clutX, encode.clutY);
  app.add_flag("--dither", encode.dither, "dither when quantising");
  // 256 is allowed although 8-bit alpha ends at 255: by the rule in the description, 0 makes no
  // texel transparent and 256 makes all of them so.
  AddValue(app, "--alpha-threshold", "N", "alpha below N is transparent (default 128)",
           "a number from 0 to 256", Into(encode.alphaThreshold, [](std::string_view text) {
             return ParseInt(text, 0, 256);
           }));
  app.add_flag("--stp", encode.stp, "set bit 15 of every opaque texel");
  // This flag is stored beside the encoder's options, not among them: it goes to options.tim,
  // while the others here go to options.tim.encode.
  app.add_flag("--allow-page-cross", options.tim.allowPageCross,
               "let an image that is no texture cross its page");
}

void DeclarePngOptions(CLI::App& app, CommandOptions& options) {
  // Only the number's range, 0 to 65535, is checked here. Whether the image has such a row cannot
  // be known yet, because the command line is read before the TIM file.
  AddValue(
      app, "--clut", "ROW", "the CLUT row to apply (default 0)", "a CLUT row from 0",
      Into(options.png.clutRow, [](std::string_view text) { return ParseInt(text, 0, 65535); }));
}

void DeclareVramOptions(CLI::App& app, CommandOptions& options) {
  AddValue(app, "--display", "WxH[@X,Y]", "a display area, at 0,0 by default (repeatable)",
           "WxH or WxH@X,Y inside 1024 x 512", [&options](const std::string& text) {
             // Each --display adds an area instead of replacing the one before, which is why Into
             // is not used. A text that does not parse adds nothing and is refused.
             std::optional<FrameRect> display = ParseDisplay(text);
             if (display) options.vram.displays.push_back(*display);
             return display.has_value();
           });
  AddText(app, "--png", "OUT.png", "draw the frame buffer, a pixel a word",
          [&options](const std::string& path) { options.vram.png = path; });
}

}  // namespace tamrosk2::tmdtool
