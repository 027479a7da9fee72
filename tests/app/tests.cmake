ombrel_test(window_tests QT_MAIN
  SOURCES app/WindowFixture.cpp app/StartupTest.cpp app/KeywordTest.cpp app/PortSearchTest.cpp
  LIBS ombrel_window ombrel_sim Qt6::Test)
