# Installation and packages.
#
#   cmake --install build                  the program and its manual page (Linux), or the
#                                          program and README.md (Windows)
#   cpack --config build/CPackConfig.cmake a .deb on Linux, a .zip from a Windows cross build
#
# Only the linker itself is installed here; other programs of the tree bring their own rules.
include(GNUInstallDirs)

set(TAMROSK2_PACKAGE_MAINTAINER "tamrosk2 developers <tamrosk2@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

if(WIN32)
  # A Windows user unpacks one folder: the program and its README side by side.
  install(TARGETS tamrosk2 RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS tamrosk2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # man finds pages compressed or not; Debian's packages ship them compressed.
  set(TAMROSK2_MAN_PAGE "${PROJECT_SOURCE_DIR}/doc/tamrosk2.1")
  find_program(TAMROSK2_GZIP gzip)
  if(TAMROSK2_GZIP)
    # -n leaves the name and time out, so that the same page always gives the same bytes.
    add_custom_command(
      OUTPUT "${PROJECT_BINARY_DIR}/tamrosk2.1.gz"
      COMMAND "${TAMROSK2_GZIP}" -9 -n -c "${TAMROSK2_MAN_PAGE}" > "${PROJECT_BINARY_DIR}/tamrosk2.1.gz"
      DEPENDS "${TAMROSK2_MAN_PAGE}"
      COMMENT "Compressing the manual page")
    add_custom_target(tamrosk2_man_page ALL DEPENDS "${PROJECT_BINARY_DIR}/tamrosk2.1.gz")
    install(FILES "${PROJECT_BINARY_DIR}/tamrosk2.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES "${TAMROSK2_MAN_PAGE}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME tamrosk2)
set(CPACK_PACKAGE_VENDOR "tamrosk2 developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line linker of RSD model descriptions into TMD files")
set(CPACK_PACKAGE_DESCRIPTION
    "tamrosk2 reads RSD model descriptions with their PLY, MAT and GRP files and the headers of
their TIM images, and writes one binary TMD model file holding all of them, optionally with
one object per polygon group and side files of its primitive, vertex and normal sections.")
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
  # The package's Depends line comes from the libraries the binary really links (libc6,
  # libstdc++6, libgcc-s1) where dpkg-shlibdeps (Debian: dpkg-dev) is there to tell them.
  find_program(TAMROSK2_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TAMROSK2_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
