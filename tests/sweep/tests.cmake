# Every device operation of the window under every fault the simulator injects, and the
# adapter pulled out and plugged back in during the long ones.
ombrel_test(sweep_tests QT_MAIN
  SOURCES sweep/SweepWorld.cpp sweep/FaultSweepTest.cpp sweep/UnplugReplugTest.cpp
          sweep/RepaintTest.cpp
  LIBS ombrel_window ombrel_sim)
