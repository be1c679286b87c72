// SPDX-License-Identifier: GPL-3.0-or-later
// A small complete model for the targets that fuzz one file of it and keep the others sound:
// a textured cube in the manner of the example, six faces of five packet layouts.
#pragma once

#include <string>
#include <string_view>

namespace tamrosk2::fuzz {

inline constexpr std::string_view kModelRsd =
    "@RSD940102\nPLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=2\nTEX[0]=t.tim\nTEX[1]=t.tim\n";

inline constexpr std::string_view kModelPly =
    "@PLY940102\n8 6 6\n"
    "-100 -100 -100\n100 -100 -100\n-100 100 -100\n100 100 -100\n"
    "-100 -100 100\n100 -100 100\n-100 100 100\n100 100 100\n"
    "0 0 -1\n0 0 1\n0 -1 0\n0 1 0\n-1 0 0\n1 0 0\n"
    "1 0 1 2 3 0 0 0 0\n1 5 4 7 6 1 1 1 1\n1 4 5 0 1 2 2 2 2\n"
    "0 2 3 6 0 3 3 3 3\n3 4 16 16 0 0 0 0 0\n2 1 5 0 0 0 0 0 0\n";

inline constexpr std::string_view kModelMat =
    "@MAT940102\n6\n"
    "0 0 F T 0 0 0 15 0 0 15 15 15\n1 1 G H 1 0 0 15 0 0 15 15 15 9 9 9\n"
    "2 0 F C 200 40 40\n3 0 G G 40 200 40 1 2 3 4 5 6\n4 2 F C 0 8 8\n5 0 F G 1 2 3 4 5 6\n";

inline constexpr std::string_view kModelGrp = "@GRP940102\n2\nfaces 2 4\n0-2\n3\nrest 1 2\n4,5\n";

// A 4-bit TIM image: a one-row CLUT of 16 entries at (0, 480), the image at (640, 256).
// Cannot fail.
std::string ModelTim();

// Writes the model's files into `directory` ("" for the working directory; it must exist):
// m.rsd (unless `withRsd` is false), m.ply, m.mat, m.grp, t.tim, a TIM file cut inside its
// CLUT entries (short.tim) and an empty directory (dir). Aborts on failure.
void WriteModel(const std::string& directory, bool withRsd = true);

}  // namespace tamrosk2::fuzz
