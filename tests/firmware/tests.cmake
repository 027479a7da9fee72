ombrel_test(firmware_tests
  SOURCES firmware/Hex2BinTest.cpp firmware/BootloaderTest.cpp
  LIBS ombrel_firmware ombrel_sim)
