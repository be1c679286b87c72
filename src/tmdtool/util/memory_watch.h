// SPDX-License-Identifier: GPL-3.0-or-later
// Running out of memory is noticed wherever it happens, inside a library that catches every
// exception too (Assimp reports a failed allocation as a file it cannot read): operator new
// calls the handler installed here before it gives up.
#pragma once

namespace tamrosk2::tmdtool {

// Installs the handler, which remembers the failure and throws std::bad_alloc as operator new
// would. Called once at the start of the program. Never fails.
void WatchMemory();

// True once an allocation has failed since WatchMemory. Never fails.
bool MemoryRanOut();

}  // namespace tamrosk2::tmdtool
