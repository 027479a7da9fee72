# The tool's own pieces, on the virtual clock.
ombrel_test(cli_unit_tests
  SOURCES cli/WatchPaceTest.cpp cli/StationPartsTest.cpp
  LIBS ombrel_cli ombrel_sim)

if(WIN32)
  return()  # the process tests drive the tool through POSIX and the libusb stand-in
endif()
# The command-line tool as a process: on the simulated unit of a state file, and on its real
# adapter paths (libftdi1 over the libusb stand-in, found first on the tool's library path;
# the D2XX backend over the emulated D2XX library).
ombrel_test(cli_tests
  SOURCES cli/CliProcessTest.cpp cli/CliRealPathTest.cpp cli/CliAdapterTest.cpp
          cli/CliStationTest.cpp
  LIBS nlohmann_json::nlohmann_json)
target_compile_definitions(cli_tests PRIVATE OMBREL_TOOL="$<TARGET_FILE:ombrel>"
                                             OMBREL_USBEMU_DIR="${CMAKE_BINARY_DIR}/usbemu"
                                             OMBREL_D2XX_EMULATION="$<TARGET_FILE:ombrel_d2xxemu>")
add_dependencies(cli_tests ombrel ombrel_usbemu ombrel_d2xxemu)
# A station's workers over the libusb stand-in and the real libftdi1, all at once; no window,
# so scripts/tsan.sh builds it with ThreadSanitizer cheaply.
ombrel_test(station_standin_tests
  SOURCES cli/StationStandInTest.cpp
  LIBS ombrel_cli ombrel_usbemu PkgConfig::LIBFTDI
  ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/usbemu")
