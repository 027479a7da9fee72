# The command-line tool as a process: on the simulated unit of a state file, and on its real
# adapter paths (libftdi1 over the libusb stand-in, found first on the tool's library path;
# the D2XX backend over the emulated D2XX library).
ombrel_test(cli_tests
  SOURCES cli/CliProcessTest.cpp cli/CliRealPathTest.cpp
  LIBS Qt6::Core)
target_compile_definitions(cli_tests PRIVATE OMBREL_TOOL="$<TARGET_FILE:ombrel>"
                                             OMBREL_USBEMU_DIR="${CMAKE_BINARY_DIR}/usbemu"
                                             OMBREL_D2XX_EMULATION="$<TARGET_FILE:ombrel_d2xxemu>")
add_dependencies(cli_tests ombrel ombrel_usbemu ombrel_d2xxemu)
