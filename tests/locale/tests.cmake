# The localisation layer against the catalog the build compiles beside the program.
ombrel_test(locale_tests
  SOURCES locale/LocaleTestSupport.cpp locale/CatalogFileTest.cpp locale/LookUpTest.cpp
          locale/LanguageChoiceTest.cpp locale/WindowTranslationTest.cpp
  LIBS ombrel_localisation ombrel_dongle Qt6::Widgets)
set_target_properties(locale_tests PROPERTIES AUTOMOC ON)
add_dependencies(locale_tests ombrel_catalog)
target_compile_definitions(locale_tests PRIVATE OMBREL_PROGRAM_DIR="${CMAKE_BINARY_DIR}/app")

# Every text passed to the look-up has an English entry (xgettext over the sources).
add_test(NAME EveryLookedUpTextHasAnEnglishEntry
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/locale/every_text_has_english.sh ${CMAKE_SOURCE_DIR})
