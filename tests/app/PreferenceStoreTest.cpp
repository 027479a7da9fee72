#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/Preferences.h"
#include "app/QSettingsPreferenceStore.h"
#include "support/QtPrinters.h"

namespace ombrel {
namespace {

TEST(PreferenceStoreTest, RoundTripThroughTheSettingsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ombrel5.conf"));
    Preferences saved;
    saved.portId = 3166202780u;  // above the signed 32-bit range, as port IDs often are
    saved.selectorPosition = -1;
    saved.record[0] = 0xFE;
    saved.record[15] = 2;
    saved.initials = {QStringLiteral("Ä"), QString(), QStringLiteral("Z")};
    {
        QSettingsPreferenceStore store(file);
        SavePreferences(store, saved);
        StoreServiceMode(store, true);
    }
    QSettingsPreferenceStore store(file);
    QStringList problems;
    const Preferences loaded = LoadPreferences(store, &problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(loaded.portId, saved.portId);
    EXPECT_EQ(loaded.selectorPosition, -1);
    EXPECT_EQ(loaded.record, saved.record);
    EXPECT_EQ(loaded.initials, saved.initials);
    EXPECT_TRUE(loaded.serviceMode);
    EXPECT_TRUE(loaded.confirm) << "never written, so its default";
}

TEST(PreferenceStoreTest, LoadingCreatesAnAbsentKeyAndLeavesAnExistingOneAsItIs) {
    QTemporaryDir dir;
    // On a first start not even the folder is there.
    const QString fresh = dir.filePath(QStringLiteral("tessaro/Ombrel5.conf"));
    {
        QSettingsPreferenceStore store(fresh);
        const Preferences loaded = LoadPreferences(store);
        EXPECT_TRUE(QFile::exists(fresh)) << "created at start, before any write";
        EXPECT_EQ(loaded.portId, 1u);
        EXPECT_TRUE(loaded.confirm);
    }
    QFile created(fresh);
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(created.readAll(), QByteArray()) << "only loaded, nothing written";

    const QString existing = dir.filePath(QStringLiteral("Ombrel5.conf"));
    const QByteArray stored = "[General]\nComPort=7\nAdmin=1\n";
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    {
        QSettingsPreferenceStore store(existing);
        const Preferences loaded = LoadPreferences(store);
        EXPECT_EQ(loaded.portId, 7u);
        EXPECT_TRUE(loaded.serviceMode);
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), stored);
}

TEST(PreferenceStoreTest, DamagedValuesKeepTheirDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ombrel5.conf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nComPort=x12\nWarning=99999999999\n3=@ByteArray(\\x1)\nedP1=a, b\n"
            "0=7\n");
    f.close();
    QSettingsPreferenceStore store(file);
    QStringList problems;
    const Preferences loaded = LoadPreferences(store, &problems);
    EXPECT_EQ(loaded.portId, 1u);
    EXPECT_TRUE(loaded.confirm);
    EXPECT_EQ(loaded.record[3], 0);
    EXPECT_EQ(loaded.record[0], 7);
    EXPECT_EQ(loaded.initials[0], QStringLiteral("0"));
    EXPECT_EQ(problems.size(), 4);
}

// A plain value in the file is text, digits included; only a value the file marks as a
// number ("@Variant" of an integer, as the registry's DWORD reads) is no initial.
TEST(PreferenceStoreTest, AnInitialTheFileHoldsAsANumberKeepsItsDefault) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ombrel5.conf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nedP1=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nedP2=5\n");
    f.close();
    QSettingsPreferenceStore store(file);
    QStringList problems;
    const Preferences loaded = LoadPreferences(store, &problems);
    EXPECT_EQ(loaded.initials[0], QStringLiteral("0"));
    EXPECT_EQ(loaded.initials[1], QStringLiteral("5"));
    EXPECT_EQ(problems, QStringList(QStringLiteral(
                            "Gespeicherter Wert \"edP1\" ist ungültig, Standardwert benutzt")));
}

}  // namespace
}  // namespace ombrel
