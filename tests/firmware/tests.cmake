ombrel_test(firmware_tests
  SOURCES firmware/Hex2BinTest.cpp firmware/Hex2BinDropTest.cpp firmware/BootloaderTest.cpp
          firmware/UpdateImageSummaryTest.cpp
  LIBS ombrel_firmware ombrel_sim)

# The update command driven through the main window against the simulated unit.
ombrel_test(firmware_window_tests QT_MAIN
  SOURCES firmware/UpdateWindowTest.cpp
  LIBS ombrel_window_fixture ombrel_window ombrel_sim Qt6::Test)
