# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build of the Windows console program with Debian's mingw-w64 toolchain
# (packages g++-mingw-w64-x86-64):
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake
#   cmake --build build-win64
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TAMROSK2_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
