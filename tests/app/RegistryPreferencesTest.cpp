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

TEST_F(RegistryPreferencesTest, AnInitialStoredAsANumberKeepsItsDefaultWithALogLine) {
    const DWORD dword = 5;
    const std::uint64_t qword = 6;
    const std::wstring text = L"B";
    const std::wstring digits = L"7";
    setValue(L"edP1", REG_DWORD, &dword, sizeof dword);
    setValue(L"edP2", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    setValue(L"edP3", REG_QWORD, &qword, sizeof qword);
    // Digits as text have always been read as the number.
    setValue(L"ComPort", REG_SZ, digits.c_str(), static_cast<DWORD>((digits.size() + 1) * 2));

    QSettingsPreferenceStore store(QStringLiteral("ombrel-tests"), QStringLiteral("Preferences"));
    QStringList problems;
    const Preferences loaded = LoadPreferences(store, &problems);
    EXPECT_EQ(loaded.initials[0], QStringLiteral("0"));
    EXPECT_EQ(loaded.initials[1], QStringLiteral("B"));
    EXPECT_EQ(loaded.initials[2], QStringLiteral("0"));
    EXPECT_EQ(loaded.portId, 7u);
    EXPECT_EQ(
        problems,
        QStringList(
            {QStringLiteral("Gespeicherter Wert \"edP1\" ist ungültig, Standardwert benutzt"),
             QStringLiteral("Gespeicherter Wert \"edP3\" ist ungültig, Standardwert benutzt")}));
}

}  // namespace
}  // namespace ombrel
