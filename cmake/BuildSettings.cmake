# Build-time settings of the program. Files written with one password key are readable only by
# builds that share it.
set(FERRYBOX_PASSWORD_KEY "Fb7Rk2" CACHE STRING "Six ASCII letters or digits used by the password encoding")
set(FERRYBOX_DEFAULT_SMTP_SERVER "localhost" CACHE STRING "SMTP server used when data.ini names none")
set(FERRYBOX_DEFAULT_FTP_SERVER "127.0.0.1" CACHE STRING "FTP server used when data.ini names none")
set(FERRYBOX_UPDATE_BASE_URL "" CACHE STRING "Base URL of the update site, ending in /; empty: no update site")
set(FERRYBOX_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 line of the publisher's minisign public key; empty: never install")
set(FERRYBOX_VERSION "1.0.0.8" CACHE STRING "Version text shown in the About box and compared by the update check")
set(FERRYBOX_PRODUCT_NAME "ferrybox" CACHE STRING "Product name")
set(FERRYBOX_AUTHOR "ferrybox team" CACHE STRING "Author shown in the About box")
set(FERRYBOX_COMPANY "${FERRYBOX_AUTHOR}" CACHE STRING "Company name of the Windows version resource")
set(FERRYBOX_AUTHOR_MAIL "ferrybox@localhost" CACHE STRING "Author's mail address for the About box link")
set(FERRYBOX_DESCRIPTION "Отправка учетных файлов ФБ" CACHE STRING "Description shown in the About box")

string(LENGTH "${FERRYBOX_PASSWORD_KEY}" _key_length)
if(NOT _key_length EQUAL 6 OR NOT FERRYBOX_PASSWORD_KEY MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "FERRYBOX_PASSWORD_KEY must be six ASCII letters or digits")
endif()

# On Linux the tray program and the settings window are a module of their own, named after the
# version so that an update brings its own, and loaded only when the desktop is shown: a one-shot
# run or a job process then never loads Qt. It lies beside the executable (build tree, portable
# copy) or, installed, in a folder of its own under the library folder. Windows links the desktop
# into the one executable.
include(GNUInstallDirs)
set(FERRYBOX_DESKTOP_MODULE_PREFIX "")
set(FERRYBOX_DESKTOP_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/ferrybox")
set(FERRYBOX_DESKTOP_MODULE_DIR_FROM_BIN "")
if(FERRYBOX_DESKTOP AND NOT WIN32)
  set(FERRYBOX_DESKTOP_MODULE_PREFIX "ferrybox-desktop-")
  file(RELATIVE_PATH FERRYBOX_DESKTOP_MODULE_DIR_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${FERRYBOX_DESKTOP_MODULE_DIR})
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
add_library(ferrybox_build_config INTERFACE)
target_include_directories(ferrybox_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
