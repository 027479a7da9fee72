# The reusable controls of the main window and its images, driven by simulated user input.
find_package(Qt6 REQUIRED COMPONENTS Test)

ombrel_test(widgets_tests
  SOURCES widgets/QtApplicationEnvironment.cpp
          widgets/UpDownTest.cpp
          widgets/RadioGroupTest.cpp
          widgets/ButtonsAndBarsTest.cpp
          widgets/ImagesTest.cpp
  LIBS ombrel_widgets Qt6::Test)
