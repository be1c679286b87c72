// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a file that is no TMD file at all from a TMD file with faults, the one test that
// every command reading a TMD file makes before it reads any further.
//
// A file is no TMD file when its first word is not the identifier 0x41 (or it is shorter than
// a word) and its structure cannot be read either: it is shorter than the 12-byte header, its
// object table runs past its end, or its offsets are addresses that no one base reads. Either
// fault alone is a TMD file with a fault, which the checks name: a wrong identifier over an
// object table that fits, or the identifier 0x41 on a file cut short. Files of other kinds
// fail both: the third word, the object count, is a TIM image's first block length or four
// letters of a text file, and a table of that many 28-byte entries is far longer than the file.
#pragma once

#include <string>

#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

// Why `file` is no TMD file, as the words that follow "NAME: " ("not a TMD file but a TIM
// image (it starts with 0x00000010, a TMD file with 0x00000041)"), naming the kind of file
// where its first bytes show one; an empty string for a TMD file, whole or with faults. Throws
// std::bad_alloc when memory runs out.
std::string NotTmdFile(const TmdFile& file);

}  // namespace tamrosk2::tmdtool
