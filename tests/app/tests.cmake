ombrel_test(window_tests QT_MAIN
  SOURCES app/WindowFixture.cpp app/StartupTest.cpp app/KeywordTest.cpp app/PortSearchTest.cpp
          app/SettingsControlsTest.cpp app/StatusDisplayTest.cpp app/DeviceLinkTest.cpp
  LIBS ombrel_window ombrel_sim Qt6::Test)
