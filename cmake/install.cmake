# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and packages.
#
#   cmake --install build                  tamrosk2 and tmdtool (where libpng let it be built)
#                                          with their manual pages, README.md, the Debian
#                                          copyright file and the CMake package configuration
#                                          (Linux), or the program, README.md and LICENSE.txt
#                                          (Windows)
#   cpack --config build/CPackConfig.cmake a .deb on Linux, a .zip from a Windows cross build
include(GNUInstallDirs)

set(TAMROSK2_PACKAGE_MAINTAINER "tamrosk2 developers <tamrosk2@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

if(WIN32)
  # A Windows user unpacks one folder: the program, its README and its licence side by side.
  install(TARGETS tamrosk2 RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  set(TAMROSK2_PROGRAMS tamrosk2)
  if(TARGET tmdtool)
    list(APPEND TAMROSK2_PROGRAMS tmdtool)
  endif()
  install(TARGETS ${TAMROSK2_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # man finds pages compressed or not; Debian's packages ship them compressed.
  find_program(TAMROSK2_GZIP gzip)
  set(TAMROSK2_MAN_PAGES_BUILT)
  foreach(program IN LISTS TAMROSK2_PROGRAMS)
    set(page "${PROJECT_SOURCE_DIR}/doc/${program}.1")
    if(TAMROSK2_GZIP)
      # -n leaves the name and time out, so that the same page always gives the same bytes.
      add_custom_command(
        OUTPUT "${PROJECT_BINARY_DIR}/${program}.1.gz"
        COMMAND "${TAMROSK2_GZIP}" -9 -n -c "${page}" > "${PROJECT_BINARY_DIR}/${program}.1.gz"
        DEPENDS "${page}"
        COMMENT "Compressing the manual page ${program}(1)")
      list(APPEND TAMROSK2_MAN_PAGES_BUILT "${PROJECT_BINARY_DIR}/${program}.1.gz")
      install(FILES "${PROJECT_BINARY_DIR}/${program}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  add_custom_target(tamrosk2_man_page ALL DEPENDS ${TAMROSK2_MAN_PAGES_BUILT})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's place for the licence of a package: /usr/share/doc/<package>/copyright.
  install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # find_package(tamrosk2) for a game's CMake project, with tamrosk2_add_tmd.
  include(CMakePackageConfigHelpers)
  set(TAMROSK2_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tamrosk2)
  configure_package_config_file(cmake/tamrosk2Config.cmake.in
    "${PROJECT_BINARY_DIR}/tamrosk2Config.cmake"
    INSTALL_DESTINATION ${TAMROSK2_CONFIG_DIR}
    PATH_VARS CMAKE_INSTALL_BINDIR)
  write_basic_package_version_file("${PROJECT_BINARY_DIR}/tamrosk2ConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES "${PROJECT_BINARY_DIR}/tamrosk2Config.cmake"
                "${PROJECT_BINARY_DIR}/tamrosk2ConfigVersion.cmake"
          DESTINATION ${TAMROSK2_CONFIG_DIR})
endif()

set(CPACK_PACKAGE_NAME tamrosk2)
set(CPACK_PACKAGE_VENDOR "tamrosk2 developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line linker of RSD model descriptions into TMD files")
set(CPACK_PACKAGE_DESCRIPTION
    "tamrosk2 reads RSD model descriptions with their PLY, MAT and GRP files and the headers of
their TIM images, and writes one binary TMD model file holding all of them, optionally with
one object per polygon group and side files of its primitive, vertex and normal sections.
tmdtool, its companion, dumps, checks, exports and renders TMD files.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TAMROSK2_WINDOWS_FLAVOUR win32)
  else()
    set(TAMROSK2_WINDOWS_FLAVOUR win64)
  endif()
  set(CPACK_PACKAGE_FILE_NAME "tamrosk2-${PROJECT_VERSION}-${TAMROSK2_WINDOWS_FLAVOUR}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMROSK2_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The package's Depends line comes from the libraries the programs really link (libc6,
  # libstdc++6, libgcc-s1, and libpng16-16 for tmdtool) where dpkg-shlibdeps (Debian:
  # dpkg-dev) is there to tell them.
  find_program(TAMROSK2_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TAMROSK2_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  elseif(TARGET tmdtool)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libpng16-16")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
