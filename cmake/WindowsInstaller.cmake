# ferrybox.msi, the per-user installer of ferrybox.exe (data/windows/ferrybox.wxs.in), built with
# wixl from Debian's msitools when it is there (scripts/windows installs it). The icon is the
# program's own, drawn when ferrybox.exe is built.
if(WIN32)
  find_program(FERRYBOX_WIXL wixl)
  if(FERRYBOX_WIXL)
    set(FERRYBOX_MSI_ARGUMENTS
        -DWIXL=${FERRYBOX_WIXL} -DTEMPLATE=${PROJECT_SOURCE_DIR}/data/windows/ferrybox.wxs.in
        -DICON=${CMAKE_BINARY_DIR}/generated/ferrybox.ico -DAUTHOR=${FERRYBOX_AUTHOR}
        -DDESCRIPTION=${FERRYBOX_DESCRIPTION})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/ferrybox.msi
      COMMAND ${CMAKE_COMMAND} ${FERRYBOX_MSI_ARGUMENTS} -DEXE=$<TARGET_FILE:ferrybox>
              -DVERSION=${FERRYBOX_VERSION} -DOUTPUT=${CMAKE_BINARY_DIR}/ferrybox.msi
              -P ${PROJECT_SOURCE_DIR}/cmake/BuildMsi.cmake
      DEPENDS ferrybox ${PROJECT_SOURCE_DIR}/data/windows/ferrybox.wxs.in
              ${PROJECT_SOURCE_DIR}/cmake/BuildMsi.cmake
      VERBATIM)
    add_custom_target(ferrybox_msi ALL DEPENDS ${CMAKE_BINARY_DIR}/ferrybox.msi)
  endif()
endif()
