# Instrumented builds, chosen at configure time:
#   -DFERRYBOX_SANITIZE=address,undefined  every target with ASan and UBSan (GCC or Clang)
#   -DFERRYBOX_SANITIZE=thread             every target with TSan
#   -DFERRYBOX_FUZZ=ON                     Clang only: the core libraries with libFuzzer coverage,
#                                          ASan and UBSan, and the fuzz targets in tests/fuzz
# The flags are set for the whole tree because a sanitizer must see every object of a program:
# an uninstrumented library hides its own faults and, for TSan, reports false races.
set(FERRYBOX_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(FERRYBOX_FUZZ "Build the libFuzzer targets in tests/fuzz (needs Clang)" OFF)

if(FERRYBOX_SANITIZE AND FERRYBOX_FUZZ)
  message(FATAL_ERROR "FERRYBOX_FUZZ brings its own sanitizers; leave FERRYBOX_SANITIZE empty")
endif()

if(FERRYBOX_SANITIZE)
  if(NOT FERRYBOX_SANITIZE MATCHES "^(address,undefined|undefined,address|address|undefined|thread)$")
    message(FATAL_ERROR "FERRYBOX_SANITIZE must be address,undefined or thread")
  endif()
  # A finding stops the program so that the test that caused it fails.
  add_compile_options(-fsanitize=${FERRYBOX_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${FERRYBOX_SANITIZE})
  # GCC 12 sees uninitialized members inside libstdc++'s <regex> once ASan instruments it; the
  # warning stays visible but must not fail a -Werror build.
  if(FERRYBOX_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=maybe-uninitialized)
  endif()
endif()

if(FERRYBOX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FERRYBOX_FUZZ needs Clang (for example -DCMAKE_CXX_COMPILER=clang++-19)")
  endif()
  # Clang finds GCC's libstdc++ (std::expected) by default on Debian; say so for clarity.
  add_compile_options(-stdlib=libstdc++ -fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-stdlib=libstdc++ -fsanitize=address,undefined)
endif()
