# The command-line tool as a process: on the simulated unit of a state file, and on its real
# adapter path (libftdi1 over the libusb stand-in, found first on the tool's library path).
ombrel_test(cli_tests
  SOURCES cli/CliProcessTest.cpp cli/CliRealPathTest.cpp
  LIBS nlohmann_json::nlohmann_json)
target_compile_definitions(cli_tests PRIVATE OMBREL_TOOL="$<TARGET_FILE:ombrel>"
                                             OMBREL_USBEMU_DIR="${CMAKE_BINARY_DIR}/usbemu")
add_dependencies(cli_tests ombrel ombrel_usbemu)
# The tool's own pieces, on the virtual clock.
ombrel_test(cli_unit_tests
  SOURCES cli/WatchPaceTest.cpp
  LIBS ombrel_cli ombrel_sim)
