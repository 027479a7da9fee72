# The real adapter path: the backend and the real libftdi1 over FTDI chips emulated behind
# the libusb stand-in. The stand-in is linked in place of libusb and put first on the
# library path, so libftdi1 binds to it too.
ombrel_test(usb_tests QT_MAIN
  SOURCES usb/RealPathFixture.cpp usb/RealPathWindowTest.cpp usb/StandInTest.cpp
          ${CMAKE_SOURCE_DIR}/sim/usb/BaudDivisor.cpp
  LIBS ombrel_window ombrel_usbemu PkgConfig::LIBFTDI Qt6::Test
  ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/usbemu")
