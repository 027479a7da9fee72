# Part of the window download's install: strips the DLLs copied from the Qt kit when cpack
# strips (CPACK_STRIP_FILES), as it strips the programs. OMBREL_STRIP is MinGW's strip.
if(CMAKE_INSTALL_DO_STRIP)
  file(GLOB_RECURSE dlls "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
  foreach(dll IN LISTS dlls)
    execute_process(COMMAND "${OMBREL_STRIP}" --strip-unneeded "${dll}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
