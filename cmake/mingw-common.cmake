# SPDX-License-Identifier: GPL-3.0-or-later
# What both mingw-w64 cross builds share; the toolchain files set CMAKE_SYSTEM_PROCESSOR and
# TAMROSK2_MINGW_TRIPLET, then include this file.
set(CMAKE_SYSTEM_NAME Windows)

# The "posix" flavour of the compilers has std::thread and std::mutex; with -static below the
# threading library ends up inside the executable like the rest of the runtime.
set(CMAKE_C_COMPILER ${TAMROSK2_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMROSK2_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMROSK2_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMROSK2_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Runtime libraries linked in, so that the .exe runs on a bare Windows without the
# toolchain's DLLs (libgcc, libstdc++, libwinpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets CMake and CTest run the cross-built programs where Wine is installed.
find_program(TAMROSK2_WINE wine)
if(TAMROSK2_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMROSK2_WINE})
endif()
