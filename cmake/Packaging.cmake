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
  "The window is in Simplified Chinese.")
set(CPACK_PACKAGE_CONTACT "Quisbarn")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quisbarn")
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
