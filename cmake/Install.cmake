# What `cmake --install` puts in place and what `cpack -G DEB` packs: the executable, its
# desktop module, the menu entry, the icon in the hicolor theme, the AppStream metainfo and the manual page.
include(GNUInstallDirs)

set(FERRYBOX_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(FERRYBOX_DATA_BUILD_DIR ${CMAKE_BINARY_DIR}/data)

install(TARGETS ferrybox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ferrybox_desktop_module)
  install(TARGETS ferrybox_desktop_module LIBRARY DESTINATION ${FERRYBOX_DESKTOP_MODULE_DIR})
endif()
install(FILES ${FERRYBOX_DATA_DIR}/ferrybox.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${FERRYBOX_DATA_DIR}/io.github.ferrybox.metainfo.xml.in
               ${FERRYBOX_DATA_BUILD_DIR}/io.github.ferrybox.metainfo.xml @ONLY)
install(FILES ${FERRYBOX_DATA_BUILD_DIR}/io.github.ferrybox.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the drawing itself, and pictures of the sizes menus and panels ask for, rendered
# from it at build time so that they never drift apart.
set(FERRYBOX_ICON ${FERRYBOX_DATA_DIR}/icons/ferrybox.svg)
install(FILES ${FERRYBOX_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(FERRYBOX_RSVG_CONVERT rsvg-convert)
if(FERRYBOX_RSVG_CONVERT)
  set(_icon_pictures)
  foreach(size 16 24 32 48 64 128 256)
    set(_picture ${FERRYBOX_DATA_BUILD_DIR}/icons/${size}x${size}/ferrybox.png)
    add_custom_command(OUTPUT ${_picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FERRYBOX_DATA_BUILD_DIR}/icons/${size}x${size}
      COMMAND ${FERRYBOX_RSVG_CONVERT} -w ${size} -h ${size} -o ${_picture} ${FERRYBOX_ICON}
      DEPENDS ${FERRYBOX_ICON}
      VERBATIM)
    list(APPEND _icon_pictures ${_picture})
    install(FILES ${_picture} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(ferrybox_icon_pictures ALL DEPENDS ${_icon_pictures})
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: only the scalable icon is installed")
endif()

# Manual pages are installed compressed, as Debian's policy asks; -n keeps the package
# reproducible.
set(_manual ${FERRYBOX_DATA_BUILD_DIR}/ferrybox.1.gz)
add_custom_command(OUTPUT ${_manual}
  COMMAND gzip -9n -c ${FERRYBOX_DATA_DIR}/ferrybox.1 > ${_manual}
  DEPENDS ${FERRYBOX_DATA_DIR}/ferrybox.1)
add_custom_target(ferrybox_manual ALL DEPENDS ${_manual})
install(FILES ${_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. libcurl is opened at run time, so dpkg-shlibdeps cannot see it and it is
# named here; everything linked is found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferrybox)
set(CPACK_PACKAGE_VERSION ${FERRYBOX_VERSION})
set(CPACK_PACKAGE_VENDOR "${FERRYBOX_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${FERRYBOX_AUTHOR} <${FERRYBOX_AUTHOR_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Send accounting files to head office by e-mail and FTP")
set(CPACK_PACKAGE_DESCRIPTION
  "ferrybox takes the files that the accounting software drops into an export folder and "
  "delivers them to head office by e-mail, by FTP upload or both, archives them and keeps a "
  "daily log. It runs in the tray or once from cron.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/ferrybox/ferrybox")
include(CPack)
