# SPDX-License-Identifier: GPL-3.0-or-later
# Installation in the usual Linux layout below the prefix, and the Debian package.
#
#   bin/tessarine-studio
#   libexec/tessarine-studio/tessarine-studio-reader   the document reader it starts
#   share/tessarine-studio/            the program's own files (samples, pointers)
#   share/applications/<id>.desktop    menu entry and "Open With" for PDF files
#   share/icons/hicolor/*/apps/<id>.*  the icon, drawn by assetgen
#   share/metainfo/<id>.metainfo.xml   software-centre description
#   share/man/man1/tessarine-studio.1.gz
#   share/doc/tessarine-studio/        copyright and changelog
#
# The program finds its own files beside the executable or, when they are not there, in
# ../share/tessarine-studio next to its folder, and its document reader likewise in
# ../libexec/tessarine-studio, so the paths below stay fixed (bin, libexec and share,
# whatever GNUInstallDirs would say) and any prefix works without a rebuild.

set(TESSARINE_SUMMARY "Convert PDF documents to DjVu in batches")
set(TESSARINE_HOMEPAGE https://tessarine-studio.org/)
set(TESSARINE_BUGS_URL https://tessarine-studio.org/bugs/)
set(TESSARINE_HELP_URL https://tessarine-studio.org/help/)
# The screenshot in the AppStream data: dist/screenshot.png (below), at the address where
# the published source tree serves it.
set(TESSARINE_SCREENSHOT_URL
    https://tessarine-studio.org/source/tessarine-studio-${PROJECT_VERSION}/dist/screenshot.png)
set(TESSARINE_DIST_DIR ${CMAKE_CURRENT_BINARY_DIR}/dist)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP_PROGRAM gzip REQUIRED)

# The icon theme folder, drawn by the same code as the window's icon.
set(ICON_STAMP ${TESSARINE_DIST_DIR}/icons.stamp)
add_custom_command(
  OUTPUT ${ICON_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESSARINE_DIST_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:assetgen>
          --icon-theme ${TESSARINE_DIST_DIR}/icons/hicolor ${TESSARINE_APP_ID}
  COMMAND ${CMAKE_COMMAND} -E touch ${ICON_STAMP}
  DEPENDS assetgen
  COMMENT "Drawing the icon theme images"
  VERBATIM)

# The manual page, written from what the program's --help prints, dated by the changelog.
add_library(manpage_format STATIC tools/manpage/ManPage.cpp tools/manpage/ManPage.h)
target_include_directories(manpage_format PUBLIC tools)
target_link_libraries(manpage_format PUBLIC Qt6::Core)
tessarine_target_options(manpage_format)
add_executable(manpage tools/manpage/main.cpp)
target_link_libraries(manpage PRIVATE manpage_format)
tessarine_target_options(manpage)
set(MAN_PAGE ${TESSARINE_DIST_DIR}/man/tessarine-studio.1)
add_custom_command(
  OUTPUT ${MAN_PAGE} ${MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSARINE_DIST_DIR}/man
  COMMAND manpage $<TARGET_FILE:tessarine-studio> ${TESSARINE_SUMMARY}
          ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog ${TESSARINE_BUGS_URL} ${MAN_PAGE}
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${MAN_PAGE}
  DEPENDS manpage tessarine-studio dist/changelog
  COMMENT "Writing the manual page from --help"
  VERBATIM)

# The screenshot of the AppStream data, drawn from the real window; `cmake --build build
# --target screenshot_png` draws dist/screenshot.png in the source tree anew (it is kept there,
# so that a build needs no window to ship it).
add_executable(screenshot tools/screenshot/main.cpp)
target_link_libraries(screenshot PRIVATE tessarine_gui)
tessarine_target_options(screenshot)
add_custom_target(screenshot_png
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:screenshot>
          ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/dist/screenshot.png
  COMMENT "Drawing dist/screenshot.png from the window"
  VERBATIM)
add_dependencies(screenshot_png screenshot assets)
# Its size (from the PNG header), for the AppStream data.
if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/dist/screenshot.png)
  message(FATAL_ERROR "dist/screenshot.png is missing: draw it with the target screenshot_png")
endif()
file(READ dist/screenshot.png TESSARINE_SCREENSHOT_HEAD LIMIT 24 HEX)
string(SUBSTRING "${TESSARINE_SCREENSHOT_HEAD}" 32 8 width_hex)
string(SUBSTRING "${TESSARINE_SCREENSHOT_HEAD}" 40 8 height_hex)
math(EXPR TESSARINE_SCREENSHOT_WIDTH "0x${width_hex}")
math(EXPR TESSARINE_SCREENSHOT_HEIGHT "0x${height_hex}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS dist/screenshot.png)

configure_file(dist/${TESSARINE_APP_ID}.metainfo.xml.in
               ${TESSARINE_DIST_DIR}/${TESSARINE_APP_ID}.metainfo.xml @ONLY)

# Packages keep their changelog compressed, without a time stamp in the gzip header.
set(CHANGELOG_GZ ${TESSARINE_DIST_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog
          ${TESSARINE_DIST_DIR}/changelog
  COMMAND ${GZIP_PROGRAM} -9 -n -f ${TESSARINE_DIST_DIR}/changelog
  DEPENDS dist/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)

add_custom_target(install_files ALL DEPENDS ${ICON_STAMP} ${MAN_PAGE}.gz ${CHANGELOG_GZ})

install(TARGETS tessarine-studio RUNTIME DESTINATION bin)
install(TARGETS tessarine-studio-reader RUNTIME DESTINATION libexec/tessarine-studio)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/Samples DESTINATION share/tessarine-studio)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HAND-M.CUR ${CMAKE_CURRENT_BINARY_DIR}/drag.ico
        DESTINATION share/tessarine-studio)
install(FILES dist/${TESSARINE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TESSARINE_DIST_DIR}/${TESSARINE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TESSARINE_DIST_DIR}/icons/ DESTINATION share/icons)
install(FILES ${MAN_PAGE}.gz DESTINATION share/man/man1)
install(FILES dist/copyright ${CHANGELOG_GZ} DESTINATION share/doc/tessarine-studio)

# `make package` (cpack): one .deb whose Depends come from the linked libraries
# (dpkg-shlibdeps) plus the converter.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarine-studio)
set(CPACK_PACKAGE_VENDOR Orvandel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvandel <support@tessarine-studio.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TESSARINE_SUMMARY}")
# The extended description (the synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY), in lines
# of at most 80 characters.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessarine Studio turns PDF documents into DjVu documents, many at a time."
  "DjVu keeps scanned pages small and quick to open, which suits books,"
  "manuals, magazines and archives of paper documents."
  "."
  "Fill the list with files chosen in a dialog, with whole folder trees, by"
  "dropping files and folders on it, or by opening them with it from the file"
  "manager; choose whether the results go into one folder or beside their"
  "sources, and start: each file is converted in turn by pdf2djvu. Sample"
  "documents come with it for a first try."
  "."
  "It also converts from the command line (tessarine-studio --convert),"
  "several files at once, without any window system.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSARINE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS pdf2djvu)
# --ocr runs Tesseract (and DjVuLibre's ddjvu and djvused, which pdf2djvu brings along).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tesseract-ocr, tesseract-ocr-eng")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
