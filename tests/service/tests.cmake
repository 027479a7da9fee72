ombrel_test(service_tests QT_MAIN
  SOURCES service/EepromWindowTest.cpp service/SettingsFileWindowTest.cpp
  LIBS ombrel_window_fixture ombrel_window ombrel_sim Qt6::Test)
