# Header-only packages for a cross build, taken from the build machine's /usr/include. Their
# own package files would put all of /usr/include (glibc's headers) on the include path of
# the Windows compiler, so each package's folder is linked alone into an include folder of
# the build tree, and small package files (cmake/cross/) make the usual imported targets.
set(OMBREL_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${OMBREL_CROSS_INCLUDE})
foreach(folder CLI nlohmann)
  if(EXISTS /usr/include/${folder} AND NOT EXISTS ${OMBREL_CROSS_INCLUDE}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${OMBREL_CROSS_INCLUDE}/${folder} SYMBOLIC)
  endif()
endforeach()
set(CLI11_DIR ${CMAKE_SOURCE_DIR}/cmake/cross CACHE PATH "" FORCE)
set(nlohmann_json_DIR ${CMAKE_SOURCE_DIR}/cmake/cross CACHE PATH "" FORCE)
