// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool render: a picture of the model, drawn in software with a depth buffer. The
// projection is orthographic, fitted to the vertices the packets use; lit packets are shaded
// by a fixed light from their normals; textured packets sample the frame buffer that the TIM
// images filled.
#pragma once

#include <optional>
#include <string_view>

#include "tmdtool/render/raster.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

enum class View { kFront, kSide, kTop, kIso };

// "front", "side", "top" or "iso"; nullopt for anything else.
std::optional<View> ParseView(std::string_view name);

struct RenderOptions {
  int width = 256;
  int height = 256;
  View view = View::kIso;
  // Each object moved along X so that the objects stand side by side in table order, instead
  // of where their own coordinates put them.
  bool spread = false;
};

// The picture's background: a dark blue-grey that every colour in a model stands out from.
inline constexpr Rgb kBackground{48, 48, 56};

// Never fails. Packets that cannot be drawn (an unknown mode code, an index past the object's
// vertices or normals) are left out; run the checks first to hear about them.
Picture Render(const TmdFile& file, const FrameBuffer& frameBuffer, const RenderOptions& options);

}  // namespace tamrosk2::tmdtool
