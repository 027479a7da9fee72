# The reusable controls of the main window and its images, driven by simulated user input.
find_package(Qt6 REQUIRED COMPONENTS Test)

ombrel_test(widgets_tests
  SOURCES widgets/QtApplicationEnvironment.cpp
          widgets/UpDownTest.cpp
          widgets/RadioGroupTest.cpp
          widgets/ButtonsAndBarsTest.cpp
          widgets/ImagesTest.cpp
  LIBS ombrel_widgets Qt6::Test)

# The PNG renderings that builds without Qt SVG show, against the SVG drawings: only where
# Qt SVG renders them.
if(NOT WIN32)
  target_sources(widgets_tests PRIVATE widgets/PrerenderedImagesTest.cpp)
  target_compile_definitions(widgets_tests PRIVATE
    OMBREL_PRERENDERED_IMAGES="${CMAKE_SOURCE_DIR}/app/widgets/images/png")
endif()
