# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build of the Windows console program with Debian's mingw-w64 toolchain
# (packages g++-mingw-w64-i686):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
#   cmake --build build-win32
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TAMROSK2_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
