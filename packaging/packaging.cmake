# What a Debian package of the program holds besides the binary, the desktop entry and the
# icons: the software-centre data, the manual page, the licence and the changelog. Then the
# package itself, built by `cpack -G DEB` in a build with tests and benchmarks off.

include(GNUInstallDirs)

set(VANTREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VANTREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${VANTREL_DOC_DIR})

# Debian ships the manual page and the changelog compressed to the maximum, without a
# timestamp, so the same sources give the same package.
set(vantrel_man_page ${CMAKE_BINARY_DIR}/packaging/vantrel.1)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantrel.1.in ${vantrel_man_page} @ONLY)
set(vantrel_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${vantrel_man_page}.gz ${vantrel_changelog}.gz
  COMMAND gzip -9nkf ${vantrel_man_page}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog ${vantrel_changelog}
  COMMAND gzip -9nkf ${vantrel_changelog}
  DEPENDS ${vantrel_man_page} ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_target(vantrel_compressed_docs ALL DEPENDS ${vantrel_man_page}.gz ${vantrel_changelog}.gz)
install(FILES ${vantrel_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vantrel_changelog}.gz DESTINATION ${VANTREL_DOC_DIR})

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${VANTREL_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <vantrel@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/vantrel/vantrel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paint program for ZX Spectrum attribute graphics")
set(CPACK_PACKAGE_DESCRIPTION
"Vantrel paints pictures of 32 x 24 character cells, each in one of 72
attribute colours whose ink and paper sit side by side in a fixed chequer,
so every cell looks like the even mix of the two.

Draw with the pen, straight lines, circles and flood fill; pick colours from
the picture or the swatch bar; undo the last shape; switch between the flat
blend view and the real chequered Spectrum view. Pictures are kept in the
program's own files or as attribute bytes, and export as a Spectrum screen,
a self-loading tape image, BMP and PNG.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary needs, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A native window on Wayland sessions; without it the program runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# Control files with the permissions Debian expects, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
