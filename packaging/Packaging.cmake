# CPack: `cpack -G DEB` in the build folder makes velmora_<version>_<arch>.deb
# from the install rules, depending on Debian's own Qt 6 packages.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Spooler for small engraving and cutting machines")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velmora takes jobs from a CAM program, lets the operator choose the machine\n"
    "model and the job settings, and streams the job to the machine over a serial\n"
    "port with XON/XOFF flow control. Includes velmora-job for scripts and the\n"
    "virtual engraver for trying it without a machine.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMORA_HOMEPAGE}")
# The libraries the programs link (see ldd) and the condensed DejaVu face
# that the dialogs are laid out in; the versions are those of Debian 12.
# The X11 platform plugin that Velmora runs on (xcb) comes with libqt6gui6;
# qt6-qpa-plugins holds only others (VNC) and is not needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6svg6 (>= 6.4), fonts-dejavu-extra")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
