# Cross build for 64-bit Windows with Debian's mingw-w64. The -posix compilers: only their
# runtime has std::thread and std::mutex. Everything is linked statically, so ferrybox.exe is one
# file that needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FERRYBOX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FERRYBOX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FERRYBOX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FERRYBOX_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${FERRYBOX_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${FERRYBOX_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The libraries built by scripts/windows (libcurl, libsodium, GoogleTest) lie in a prefix of
# their own, named by FERRYBOX_WINDOWS_DEPS; nothing is ever taken from the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${FERRYBOX_MINGW_TRIPLET})
if(FERRYBOX_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FERRYBOX_WINDOWS_DEPS})
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FERRYBOX_WINDOWS_DEPS)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and gtest_discover_tests run the .exe files through Wine.
find_program(FERRYBOX_WINE NAMES wine64 wine)
if(FERRYBOX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FERRYBOX_WINE})
endif()
