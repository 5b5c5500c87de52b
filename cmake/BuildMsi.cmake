# Builds the per-user installer of ferrybox.exe with wixl (Debian's msitools):
#   cmake -DWIXL=... -DTEMPLATE=data/windows/ferrybox.wxs.in -DEXE=ferrybox.exe -DICON=ferrybox.ico
#         -DVERSION=1.0.0.9 -DAUTHOR=... -DDESCRIPTION=... -DOUTPUT=ferrybox.msi -P BuildMsi.cmake
# The build, the tests (a second package of a higher version) and scripts/release all make
# their packages here.
foreach(required WIXL TEMPLATE EXE ICON VERSION AUTHOR DESCRIPTION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "BuildMsi.cmake needs -D${required}=...")
  endif()
endforeach()

# Windows Installer takes three or four numbers (at most 255.255.65535) and compares only the
# first three: the upgrade removes every installed package below the next third number, so a
# release that differs in the fourth replaces the one before it too.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\.[0-9]+)?$"
   OR CMAKE_MATCH_1 GREATER 255 OR CMAKE_MATCH_2 GREATER 255 OR CMAKE_MATCH_3 GREATER 65534)
  message(FATAL_ERROR "The installer needs a version of three or four numbers "
                      "(at most 255.255.65534.N), not \"${VERSION}\"")
endif()
math(EXPR _next_build "${CMAKE_MATCH_3} + 1")
set(FERRYBOX_VERSION "${VERSION}")
set(FERRYBOX_MSI_UPGRADE_BELOW "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${_next_build}")
set(FERRYBOX_AUTHOR "${AUTHOR}")
set(FERRYBOX_DESCRIPTION "${DESCRIPTION}")

# wixl takes the files beside the .wxs by their plain names.
get_filename_component(_output "${OUTPUT}" ABSOLUTE)
set(_stage "${_output}.stage")
file(REMOVE_RECURSE "${_stage}")
file(MAKE_DIRECTORY "${_stage}")
file(COPY_FILE "${EXE}" "${_stage}/ferrybox.exe")
file(COPY_FILE "${ICON}" "${_stage}/ferrybox.ico")
configure_file("${TEMPLATE}" "${_stage}/ferrybox.wxs" @ONLY)
execute_process(COMMAND "${WIXL}" -a x64 -o "${_output}.partial" ferrybox.wxs
                WORKING_DIRECTORY "${_stage}" RESULT_VARIABLE _result)
file(REMOVE_RECURSE "${_stage}")
if(NOT _result EQUAL 0 OR NOT EXISTS "${_output}.partial")
  file(REMOVE "${_output}.partial")
  message(FATAL_ERROR "wixl could not build ${OUTPUT} (${_result})")
endif()
file(RENAME "${_output}.partial" "${_output}")
