ombrel_test(checks_tests QT_MAIN
  SOURCES checks/LiveCheckFixture.cpp checks/ContinuousQueryTest.cpp
          checks/CalibrationTest.cpp checks/SimUnitButtonTest.cpp checks/SimulatorPanelTest.cpp
  LIBS ombrel_window_fixture ombrel_window ombrel_checks ombrel_sim Qt6::Test)
