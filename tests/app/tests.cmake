ombrel_test(window_tests QT_MAIN
  SOURCES app/StartupTest.cpp app/KeywordTest.cpp app/PortSearchTest.cpp
          app/SettingsControlsTest.cpp app/StatusDisplayTest.cpp app/DeviceLinkTest.cpp
          app/PreferenceStoreTest.cpp app/StoredPreferenceValueTest.cpp app/CaptionTest.cpp
          app/FileDialogTest.cpp
  LIBS ombrel_window_fixture ombrel_window ombrel_sim Qt6::Test)
if(WIN32)
  # The native store there is the registry.
  target_sources(window_tests PRIVATE app/RegistryPreferencesTest.cpp)
endif()

# The window in English: its own process, since the language stays chosen once set.
ombrel_test(window_english_tests QT_MAIN
  SOURCES app/EnglishWindowTest.cpp
  LIBS ombrel_window_fixture ombrel_window ombrel_sim Qt6::Test)
add_dependencies(window_english_tests ombrel_catalog)
target_compile_definitions(window_english_tests PRIVATE
  OMBREL_PROGRAM_DIR="${CMAKE_BINARY_DIR}/app")
