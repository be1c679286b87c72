// SPDX-License-Identifier: GPL-3.0-or-later
// The two line readers of the packet builder: a PLY polygon line and a MAT line.
#pragma once

#include "format/records.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the next PLY line that holds a number as nine integers: flag, four vertex indices,
// four normal indices. Fields the line lacks are 0 and numbers behind the ninth are not read.
// A file that ends first ends the run with the file-ended message naming ply.name(); a number
// of 20 or more characters with the too-many-digits message.
PolygonRecord ReadPolygonLine(platform::InputFile& ply);

// Reads the next MAT line that holds a number: polygon number, flags, shading letter,
// material letter and up to 21 values. Value positions the line does not fill keep the fill
// 0x80808080. A shading letter other than F or G (a line that ends behind its first number
// included) ends the run with the shading message, a material letter other than C, D, G, H,
// T with the material message; a file that ends first with the file-ended message naming
// mat.name(); a number of 20 or more characters with the too-many-digits message.
MaterialRecord ReadMaterialLine(platform::InputFile& mat);

}  // namespace tamrosk2
