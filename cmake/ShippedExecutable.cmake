# ferrybox.exe is what the self-update downloads over a branch office's link, so its shipped
# form is made as small as the same libraries allow: our code is compiled one section per
# function and per datum, the link drops every section nothing reaches (Qt's static libraries
# are built the same way, so most of Qt that the program never calls goes too) and writes no
# symbol table. Qt6::Core asks for --gc-sections itself; the core build without Qt gets it from
# here. The tests' executables keep their symbols; they are never shipped. The linker's map
# (<program>.map beside it) says which library each kept byte comes from:
# bench/exe_size_by_library.py sums it up.
if(WIN32)
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

function(ferrybox_shipped_executable target)
  if(WIN32)
    target_link_options(${target} PRIVATE LINKER:--gc-sections LINKER:-s
                        LINKER:-Map=$<TARGET_FILE_DIR:${target}>/${target}.map)
  endif()
endfunction()
