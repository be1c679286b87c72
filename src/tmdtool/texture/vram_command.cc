// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool vram FILE.tim...: where the images and CLUTs lie in the frame buffer, what overlaps,
// and a picture of it.
#include <algorithm>

#include "tmdtool/image/png_codec.h"
#include "tmdtool/texture/texture_commands.h"
#include "tmdtool/texture/tim_files.h"
#include "tmdtool/texture/vram_map.h"
#include "tmdtool/util/exit_status.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {

namespace {

// One rectangle of the map: an image, a CLUT or a display area.
struct Area {
  std::string name;  // "a.tim's image", "a.tim's CLUT", "display 1"
  MapArea drawn;
  // Points into the list of decoded files, so that list must neither grow nor go away while areas
  // are in use. A display area has null here.
  const TimBlock* block = nullptr;  // the words, for images and CLUTs
};

// True when both areas hold the same words in the same rectangle, as when two files carry one
// shared CLUT at the same position. Loading either file last then gives the same result. A display
// area has no block and so never matches.
bool SameBlock(const Area& a, const Area& b) {
  const FrameRect &r = a.drawn.rect, &s = b.drawn.rect;
  return a.block != nullptr && b.block != nullptr && r.x == s.x && r.y == s.y &&
         r.width == s.width && r.height == s.height && a.block->words == b.block->words;
}

std::string Describe(const std::string& name, const TimFile& tim) {
  PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
  std::string line = name + ": image " + ImageRect(tim).Text() + " (" + DepthName(tim.Mode()) +
                     ", " + std::to_string(tim.Width()) + "x" + std::to_string(tim.Height()) +
                     " texels), page id " +
                     Hex(TexturePageId(tim.Mode(), tim.image.x, tim.image.y), 4) + " from texel " +
                     std::to_string(offset.du) + "," + std::to_string(offset.dv);
  if (tim.clut) {
    line +=
        "; CLUT " + ClutRect(tim)->Text() + ", CLUT id " + Hex(ClutId(tim.clut->x, tim.clut->y), 4);
  }
  return line + "\n";
}

// Every image and CLUT of the files given, then the display areas; each file and area is
// described on `out` as it is listed.
std::vector<Area> ListAreas(const VramCommandOptions& options, const std::vector<TimFile>& tims,
                            OutputSink& out) {
  std::vector<Area> areas;
  for (size_t i = 0; i < tims.size(); ++i) {
    out.Write(Describe(options.tims[i], tims[i]));
    areas.push_back({options.tims[i] + "'s image",
                     {ImageRect(tims[i]), MapArea::Kind::kImage, false},
                     &tims[i].image});
    if (tims[i].clut) {
      areas.push_back({options.tims[i] + "'s CLUT",
                       {*ClutRect(tims[i]), MapArea::Kind::kClut, false},
                       &*tims[i].clut});
    }
  }
  for (size_t k = 0; k < options.displays.size(); ++k) {
    std::string name = "display " + std::to_string(k + 1);
    out.Write(name + ": " + options.displays[k].Text() + "\n");
    areas.push_back({name, {options.displays[k], MapArea::Kind::kDisplay, false}, nullptr});
  }
  return areas;
}

// Marks each area that runs past the frame buffer's edge or overlaps another, with an error
// line on `out` for each, and returns how many errors there are. Display areas may share words
// with each other; nothing else may share with anything.
int MarkFaults(std::vector<Area>& areas, OutputSink& out) {
  int errors = 0;
  auto fault = [&](Area& a, const std::string& text) {
    a.drawn.faulty = true;
    out.Write("error: " + text + "\n");
    ++errors;
  };
  for (size_t i = 0; i < areas.size(); ++i) {
    const FrameRect& rect = areas[i].drawn.rect;
    if (!rect.InsideFrameBuffer()) {
      fault(areas[i], areas[i].name + " (" + rect.Text() +
                          ") runs past the edge of the 1024 x 512 frame buffer");
    }
    // The display areas come last, so a display area has only display areas after it.
    if (areas[i].drawn.kind == MapArea::Kind::kDisplay) continue;
    for (size_t j = i + 1; j < areas.size(); ++j) {
      const FrameRect& other = areas[j].drawn.rect;
      if (!rect.Overlaps(other)) continue;
      if (SameBlock(areas[i], areas[j])) {
        out.Write("note: " + areas[i].name + " and " + areas[j].name + " are the same words at " +
                  rect.Text() + "\n");
        continue;
      }
      areas[j].drawn.faulty = true;
      fault(areas[i], areas[i].name + " (" + rect.Text() + ") overlaps " + areas[j].name + " (" +
                          other.Text() + ")");
    }
  }
  return errors;
}

}  // namespace

int RunVramCommand(const VramCommandOptions& options, platform::FileSystem& files,
                   OutputSink& out) {
  std::vector<TimFile> tims;
  tims.reserve(options.tims.size());
  for (const std::string& path : options.tims) tims.push_back(ReadTimFile(files, path));
  std::vector<Area> areas = ListAreas(options, tims, out);
  int errors = MarkFaults(areas, out);
  for (size_t i = 0; i < tims.size(); ++i) {
    if (TextureCrossesPage(tims[i])) {
      out.Write("note: " + options.tims[i] +
                "'s image crosses the edge of its texture page (fine for an image that is no "
                "texture)\n");
    }
  }
  out.Write("vram: " + std::to_string(tims.size()) +
            (tims.size() == 1 ? " TIM file, " : " TIM files, ") + std::to_string(errors) +
            (errors == 1 ? " error\n" : " errors\n"));
  if (!options.png.empty()) {
    std::vector<MapArea> drawn;
    for (const Area& area : areas) drawn.push_back(area.drawn);
    WritePngFile(files, options.png, DrawVramMap(tims, drawn));
  }
  return errors == 0 ? kExitSuccess : kExitFailedCheck;
}

}  // namespace tamrosk2::tmdtool
