// The preferences where Windows keeps them: a key of the current user's registry. The cases
// work under a key of their own, never the program's, and remove it before and after.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <string>

#include "app/Preferences.h"
#include "app/QSettingsPreferenceStore.h"
#include "support/QtPrinters.h"
// windows.h last: it defines macros that other headers trip over.
#include <windows.h>

namespace ombrel {
namespace {

const wchar_t kOrganisationKey[] = L"Software\\ombrel-tests";
const wchar_t kKey[] = L"Software\\ombrel-tests\\Preferences";

class RegistryPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { removeKey(); }
    void TearDown() override { removeKey(); }

    static void removeKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kOrganisationKey); }

    static bool keyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // Writes a value as a hand edit or another program might, of whatever registry type.
    static void setValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(RegistryPreferencesTest, TheAbsentKeyIsCreatedAndAnExistingOneKeepsItsValues) {
    ASSERT_FALSE(keyExists());
    QSettingsPreferenceStore fresh(QStringLiteral("ombrel-tests"), QStringLiteral("Preferences"));
    fresh.createKeyIfAbsent();
    EXPECT_TRUE(keyExists()) << "created at start, before any write";

    const DWORD admin = 1;
    setValue(L"Admin", REG_DWORD, &admin, sizeof admin);
    QSettingsPreferenceStore existing(QStringLiteral("ombrel-tests"),
                                      QStringLiteral("Preferences"));
    const Preferences loaded = LoadPreferences(existing);
    EXPECT_TRUE(keyExists());
    EXPECT_TRUE(loaded.serviceMode) << "the value stored before is still there";
}

}  // namespace
}  // namespace ombrel
