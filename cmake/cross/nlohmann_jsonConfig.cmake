# nlohmann-json from the build machine's headers, for a cross build
# (cmake/HeaderOnlyPackages.cmake).
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${OMBREL_CROSS_INCLUDE})
endif()
set(nlohmann_json_FOUND TRUE)
