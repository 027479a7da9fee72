# The command-line tool as a process: on the simulated unit of a state file, and on its real
# adapter path (libftdi1 over the libusb stand-in, found first on the tool's library path).
ombrel_test(cli_tests
  SOURCES cli/CliProcessTest.cpp cli/CliRealPathTest.cpp
  LIBS Qt6::Core)
target_compile_definitions(cli_tests PRIVATE OMBREL_TOOL="$<TARGET_FILE:ombrel>"
                                             OMBREL_USBEMU_DIR="${CMAKE_BINARY_DIR}/usbemu")
add_dependencies(cli_tests ombrel ombrel_usbemu)
