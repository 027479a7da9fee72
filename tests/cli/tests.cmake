# The command-line tool as a process on the simulated unit.
ombrel_test(cli_tests
  SOURCES cli/CliProcessTest.cpp
  LIBS Qt6::Core)
target_compile_definitions(cli_tests PRIVATE OMBREL_TOOL="$<TARGET_FILE:ombrel>")
add_dependencies(cli_tests ombrel)
