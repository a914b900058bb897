# Desktop integration (menu entry, icons, AppStream data) and the Debian package.
# The program's file name; Qt also gives it to X11 as the window class.
set(FLOORDRAW_BINARY "floordraw")
# What the window caption calls the version.
set(FLOORDRAW_PRODUCT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")

string(REPLACE "&" "&amp;" FLOORDRAW_WEB_ADDRESS_XML "${FLOORDRAW_WEB_ADDRESS}")
string(REPLACE "<" "&lt;" FLOORDRAW_WEB_ADDRESS_XML "${FLOORDRAW_WEB_ADDRESS_XML}")

set(floordraw_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(floordraw_generated_dir "${PROJECT_BINARY_DIR}/packaging")
configure_file("${floordraw_packaging_dir}/floordraw.desktop.in"
               "${floordraw_generated_dir}/${FLOORDRAW_APP_ID}.desktop" @ONLY)
configure_file("${floordraw_packaging_dir}/floordraw.metainfo.xml.in"
               "${floordraw_generated_dir}/${FLOORDRAW_APP_ID}.metainfo.xml" @ONLY)

# Rendered from the one drawing, so the bitmap cannot drift from it.
find_program(FLOORDRAW_RSVG_CONVERT rsvg-convert REQUIRED)
set(floordraw_icon_png "${floordraw_generated_dir}/32x32/${FLOORDRAW_APP_ID}.png")
add_custom_command(
  OUTPUT "${floordraw_icon_png}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${floordraw_generated_dir}/32x32"
  COMMAND "${FLOORDRAW_RSVG_CONVERT}" --width=32 --height=32 --format=png
          -o "${floordraw_icon_png}" "${floordraw_packaging_dir}/floordraw.svg"
  DEPENDS "${floordraw_packaging_dir}/floordraw.svg"
  COMMENT "Rendering the 32x32 icon"
  VERBATIM)
add_custom_target(floordraw_icon ALL DEPENDS "${floordraw_icon_png}")

install(FILES "${floordraw_generated_dir}/${FLOORDRAW_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${floordraw_generated_dir}/${FLOORDRAW_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${floordraw_icon_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps")
install(FILES "${floordraw_packaging_dir}/floordraw.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${FLOORDRAW_APP_ID}.svg")

set(FLOORDRAW_MAINTAINER "Quisbarn <floordraw@quisbarn.com>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")
# dpkg and lintian refuse a maintainer without an address.
if(NOT FLOORDRAW_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "FLOORDRAW_MAINTAINER is \"Name <address>\", not \"${FLOORDRAW_MAINTAINER}\"")
endif()

# Debian's documents for the package. The changelog's top entry names the version by
# hand, as entries stay what they were when a version moves on; the packaging test
# holds it, and the manual page's, to the project's version.
set(floordraw_docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc/floordraw")
configure_file("${floordraw_packaging_dir}/changelog.in" "${floordraw_generated_dir}/doc/changelog" @ONLY)
configure_file("${floordraw_packaging_dir}/copyright.in" "${floordraw_generated_dir}/doc/copyright" @ONLY)
configure_file("${floordraw_packaging_dir}/floordraw.1" "${floordraw_generated_dir}/man/floordraw.1" COPYONLY)
configure_file("${PROJECT_SOURCE_DIR}/docs/public-draw.md" "${floordraw_generated_dir}/doc/public-draw.md"
               COPYONLY)
# -n leaves out the name and time, so every build gives the same bytes.
find_program(FLOORDRAW_GZIP gzip REQUIRED)
set(floordraw_gzipped)
foreach(file doc/changelog man/floordraw.1 doc/public-draw.md)
  set(plain "${floordraw_generated_dir}/${file}")
  add_custom_command(
    OUTPUT "${plain}.gz"
    COMMAND "${FLOORDRAW_GZIP}" -9nkf "${plain}"
    DEPENDS "${plain}"
    COMMENT "Compressing ${file}"
    VERBATIM)
  list(APPEND floordraw_gzipped "${plain}.gz")
endforeach()
add_custom_target(floordraw_gzipped_docs ALL DEPENDS ${floordraw_gzipped})
install(FILES "${floordraw_generated_dir}/man/floordraw.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${floordraw_generated_dir}/doc/changelog.gz" "${floordraw_generated_dir}/doc/copyright"
              "${floordraw_generated_dir}/doc/public-draw.md.gz"
        DESTINATION "${floordraw_docdir}")
# Where the program looks for it when not beside itself, its SHA-256 beside it
# for whoever checks a copy. A page missing here is missing from the package,
# which the packaging tests refuse.
install(FILES "${FLOORDRAW_VERIFY_PAGE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/floordraw"
        RENAME floordraw-verify.html OPTIONAL)
install(FILES "${FLOORDRAW_VERIFY_PAGE}.sha256" DESTINATION "${CMAKE_INSTALL_DATADIR}/floordraw"
        RENAME floordraw-verify.html.sha256 OPTIONAL)
# The guide's pictures, where its links expect them; the Windows read-me's
# stay out of the Linux package.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION "${floordraw_docdir}"
        FILES_MATCHING PATTERN "*.png" PATTERN "windows-*" EXCLUDE)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "floordraw")
set(CPACK_PACKAGE_VENDOR "Quisbarn")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws distinct random floors of a comment thread as prize winners")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "For bloggers who give prizes to the replies of a comment thread. Each reply"
  "is a floor, numbered upwards from the first. Type the first and the last"
  "floor and how many winners you want: floordraw draws that many distinct"
  "floors uniformly at random and lists them in the order drawn."
  "The window is in Simplified Chinese. On the command line it runs public"
  "draws, which the giveaway's audience can check: the winners follow from a"
  "random value made public after the thread closes.")
set(CPACK_PACKAGE_CONTACT "${FLOORDRAW_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FLOORDRAW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FLOORDRAW_WEB_ADDRESS}")
# Finds the Qt and C++ libraries the program links; needs dpkg-shlibdeps (dpkg-dev) and file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Neither is linked, so the line above cannot find them: the window's SVG icon needs
# Qt's SVG plugins, and the Chinese captions need a font with CJK glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own buttons (OK) in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
