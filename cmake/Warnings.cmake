# Every project target calls ferrybox_warnings() so the flags stay on targets, not global.
function(ferrybox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  if(FERRYBOX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
