# CLI11 from the build machine's headers, for a cross build (cmake/HeaderOnlyPackages.cmake).
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${OMBREL_CROSS_INCLUDE})
endif()
set(CLI11_FOUND TRUE)
