ombrel_test(firmware_tests
  SOURCES firmware/Hex2BinTest.cpp
  LIBS ombrel_firmware)
