# The simulated unit's state file.
ombrel_test(sim_state_tests
  SOURCES sim/SimUnitStateTest.cpp
  LIBS ombrel_sim)
