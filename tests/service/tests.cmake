ombrel_test(service_tests QT_MAIN
  SOURCES app/WindowFixture.cpp service/EepromWindowTest.cpp service/SettingsFileWindowTest.cpp
  LIBS ombrel_window ombrel_sim Qt6::Test)
