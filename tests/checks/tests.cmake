ombrel_test(checks_tests QT_MAIN
  SOURCES app/WindowFixture.cpp checks/LiveCheckFixture.cpp checks/ContinuousQueryTest.cpp
          checks/CalibrationTest.cpp checks/SimUnitButtonTest.cpp checks/SimulatorPanelTest.cpp
  LIBS ombrel_window ombrel_checks ombrel_sim Qt6::Test)
