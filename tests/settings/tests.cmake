ombrel_test(settings_tests
  SOURCES settings/SettingsRecordTest.cpp settings/ReadoutReplyTest.cpp
          settings/IniFileTest.cpp
  LIBS ombrel_settings)
