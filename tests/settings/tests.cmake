ombrel_test(settings_tests
  SOURCES settings/SettingsRecordTest.cpp settings/ReadoutReplyTest.cpp
          settings/IniFileTest.cpp settings/SettingsFileTest.cpp settings/WindowsFileTest.cpp
  LIBS ombrel_settings)
