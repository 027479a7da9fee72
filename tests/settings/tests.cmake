ombrel_test(settings_tests
  SOURCES settings/SettingsRecordTest.cpp settings/ReadoutReplyTest.cpp
  LIBS ombrel_settings)
