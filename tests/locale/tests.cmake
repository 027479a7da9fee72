# The localisation layer against the catalog the build compiles beside the program. Not on
# Windows: these cases set the locale through glibc's variables and LC_MESSAGES; there
# catalog_tests check the reader and window_english_tests the window in English.
if(NOT OMBREL_CORE_ONLY AND NOT WIN32)
  ombrel_test(locale_tests
    SOURCES locale/LocaleTestSupport.cpp locale/CatalogFileTest.cpp locale/LookUpTest.cpp
            locale/LanguageChoiceTest.cpp locale/WindowTranslationTest.cpp
    LIBS ombrel_localisation ombrel_dongle Qt6::Widgets)
  set_target_properties(locale_tests PROPERTIES AUTOMOC ON)
  add_dependencies(locale_tests ombrel_catalog)
  target_compile_definitions(locale_tests PRIVATE OMBREL_PROGRAM_DIR="${CMAKE_BINARY_DIR}/app")
endif()

# The catalog reader and the language choice without Qt, on every platform; where glibc is,
# the reader's answers are compared with gettext's for the same files.
set(OMBREL_FIXTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/catalog-fixture)
set(OMBREL_FIXTURE_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/locale/fixture/fixture.po)
add_custom_command(
  OUTPUT ${OMBREL_FIXTURE_DIR}/en/LC_MESSAGES/fixture.mo ${OMBREL_FIXTURE_DIR}/fixture-big.mo
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBREL_FIXTURE_DIR}/en/LC_MESSAGES
  COMMAND ${OMBREL_MSGFMT} --check --endianness=little
          -o ${OMBREL_FIXTURE_DIR}/en/LC_MESSAGES/fixture.mo ${OMBREL_FIXTURE_SOURCE}
  COMMAND ${OMBREL_MSGFMT} --check --endianness=big
          -o ${OMBREL_FIXTURE_DIR}/fixture-big.mo ${OMBREL_FIXTURE_SOURCE}
  DEPENDS ${OMBREL_FIXTURE_SOURCE}
  COMMENT "Compiling the catalog tests' fixture"
  VERBATIM)
add_custom_target(ombrel_catalog_fixture
  DEPENDS ${OMBREL_FIXTURE_DIR}/en/LC_MESSAGES/fixture.mo ${OMBREL_FIXTURE_DIR}/fixture-big.mo)

set(OMBREL_CATALOG_TEST_SOURCES locale/MoCatalogTest.cpp locale/CatalogLanguageTest.cpp)
if(NOT WIN32)
  list(APPEND OMBREL_CATALOG_TEST_SOURCES locale/MoGlibcAgreementTest.cpp)
endif()
ombrel_test(catalog_tests SOURCES ${OMBREL_CATALOG_TEST_SOURCES} LIBS ombrel_dongle)
add_dependencies(catalog_tests ombrel_catalog ombrel_catalog_fixture)
target_compile_definitions(catalog_tests PRIVATE OMBREL_PROGRAM_DIR="${CMAKE_BINARY_DIR}/app"
                                                 OMBREL_FIXTURE_DIR="${OMBREL_FIXTURE_DIR}")

# Every text passed to the look-up has an English entry (xgettext over the sources).
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME EveryLookedUpTextHasAnEnglishEntry
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/locale/every_text_has_english.sh ${CMAKE_SOURCE_DIR})
endif()
