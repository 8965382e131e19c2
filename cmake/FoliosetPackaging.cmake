# Shipped resources under <prefix>/share/folioset, and a Debian package:
# cmake --build B --target package (or cd B && cpack -G DEB).
install(DIRECTORY ${FOLIOSET_SOURCE_RESOURCES}/ DESTINATION share/folioset
        PATTERN "icons" EXCLUDE)
install(DIRECTORY ${FOLIOSET_SOURCE_RESOURCES}/icons DESTINATION share/folioset)
install(DIRECTORY ${FOLIOSET_WEB_LIBRARIES_BUILD_DIR} DESTINATION share/folioset)

set(CPACK_PACKAGE_NAME "folioset")
set(CPACK_PACKAGE_VENDOR "Tarnwick Software")
set(CPACK_PACKAGE_CONTACT "Tarnwick Software <support@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn your photos into a small website and publish it")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
# The shared libraries the programs link (wxGTK, libvips, curl...) become
# the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Generated sites copy jQuery and Colorbox from their Debian packages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libjs-jquery, libjs-jquery-colorbox")
set(CPACK_STRIP_FILES ON)
include(CPack)
