# The real adapter paths: the backend and the real libftdi1 over FTDI chips emulated behind
# the libusb stand-in, and the D2XX backend over the emulated D2XX library. The stand-in is
# linked in place of libusb and put first on the library path, so libftdi1 binds to it too;
# the D2XX backend loads the emulated library from where OMBREL_D2XX_LIBRARY says, which the
# tests point at the build tree's.
ombrel_test(usb_tests QT_MAIN
  SOURCES usb/RealPathFixture.cpp usb/RealPathWindowTest.cpp usb/StandInTest.cpp
          usb/AdapterSetupWindowTest.cpp
          ${CMAKE_SOURCE_DIR}/sim/usb/BaudDivisor.cpp
  LIBS ombrel_window ombrel_usbemu PkgConfig::LIBFTDI Qt6::Test
  ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/usbemu")
target_compile_definitions(usb_tests PRIVATE
  OMBREL_WINDOW="$<TARGET_FILE:ombrel-manager>"
  OMBREL_D2XX_EMULATION="$<TARGET_FILE:ombrel_d2xxemu>")
add_dependencies(usb_tests ombrel_d2xxemu ombrel-manager)
