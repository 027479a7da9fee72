#include <QComboBox>
#include <QLineEdit>

#include "WindowFixture.h"

namespace ombrel::testing {
namespace {

TEST_F(WindowTest, WindowDefinitionStateBeforeThePortSearch) {
    makeWindow();
    struct Row {
        const char* name;
        bool enabled;
        bool visible;
    };
    const Row rows[] = {
        {"bbSearchCom", true, true},    {"bbConnect", true, true},    {"bbDisconnect", false, true},
        {"bbUpdate", false, true},      {"bbRead", false, true},      {"bbSend", false, true},
        {"bbKal", false, false},        {"bbTest", false, true},      {"sbAbfrage", false, true},
        {"bbReadVersion", false, true}, {"bInfo", false, false},      {"bbLoad", true, true},
        {"bbSave", true, true},         {"lblValues", true, true},    {"cbDeltaTast", true, false},
        {"tbLevel", false, true},       {"pbAktiv", false, false},    {"lblUpdate", true, false},
        {"gbDeltaDigits", true, false}, {"rgVibration", true, false}, {"edCountFF", false, false},
        {"imgL1", true, false},         {"imgQ", true, false},        {"gbOn", true, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(enabled(r.name), r.enabled) << r.name;
        EXPECT_EQ(visible(r.name), r.visible) << r.name;
    }
    // Of the settings controls only the level bar is disabled.
    for (const char* name : {"udOn", "udOff", "rgReaction", "rgTaster", "rgAusgang", "udBlink",
                             "udDynamisch", "cbLED1_0", "cb2_6on", "tbLED3", "edComment"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(WindowTest, FirstStartWithoutStoredPreferences) {
    makeWindow();
    EXPECT_TRUE(preferences.keyExists) << "created at start";
    EXPECT_TRUE(preferences.writes.isEmpty()) << "an empty key: nothing is written before close";
    EXPECT_EQ(form->state().record, SettingsRecord());
    EXPECT_TRUE(form->state().confirm);
    EXPECT_FALSE(form->state().serviceMode);
    EXPECT_EQ(form->state().portId, 1u);
    for (const char* name : {"edP1", "edP2", "edP3"})
        EXPECT_EQ(control<QLineEdit>(name)->text(), QStringLiteral("0")) << name;
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(WindowTest, StoredServiceModeShowsTheServiceControlsAtStart) {
    preferences.values[QStringLiteral("Admin")] = 1;
    preferences.values[QStringLiteral("Warning")] = 0;
    preferences.values[QStringLiteral("3")] = 0x1F5;  // only the low 8 bits count
    preferences.values[QStringLiteral("edP2")] = QStringLiteral("K");
    makeWindow();
    for (const char* name : {"lblValues", "bbKal", "bInfo", "cbDeltaTast"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_FALSE(form->state().confirm);
    EXPECT_EQ(form->state().record[3], 0xF5);
    EXPECT_EQ(control<QLineEdit>("edP2")->text(), QStringLiteral("K"));
}

TEST_F(WindowTest, StoredValueOfTheWrongTypeFallsBackToItsDefault) {
    preferences.values[QStringLiteral("Warning")] = QStringLiteral("kaputt");
    preferences.values[QStringLiteral("ComPort")] = QStringLiteral("x");
    makeWindow();
    EXPECT_TRUE(form->state().confirm);
    EXPECT_EQ(form->state().portId, 1u);
    ASSERT_EQ(log().size(), 2);
    EXPECT_TRUE(log()[0].contains(QStringLiteral("ComPort")));
}

TEST_F(WindowTest, CaptionIsSetWhenShown) {
    showWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ombrel-Manager V5.32"));
}

TEST_F(WindowTest, CloseWritesThePreferencesInOrderAndLeavesAClosedAdapterAlone) {
    lib.addAdapter();
    showWindow();
    form->state().record[15] = 2;
    closeWindow();
    QStringList expected{QStringLiteral("ComPort"), QStringLiteral("ComPortIndex")};
    for (int i = 0; i < 16; ++i) expected << QString::number(i);
    expected << QStringLiteral("edP1") << QStringLiteral("edP2") << QStringLiteral("edP3");
    EXPECT_EQ(preferences.writes, expected);
    EXPECT_EQ(preferences.values[QStringLiteral("15")].toInt(), 2);
    EXPECT_EQ(preferences.values[QStringLiteral("ComPortIndex")].toInt(), 0);
    EXPECT_EQ(static_cast<quint32>(preferences.values[QStringLiteral("ComPort")].toInt()),
              0xBCB86B9Cu);
    EXPECT_EQ(lib.adapter(0).closeCount(), lib.adapter(0).openCount())
        << "the search's own opens are closed; no extra close at exit";
}

TEST_F(WindowTest, CloseClosesAnOpenAdapter) {
    lib.addAdapter();
    showWindow();
    form->state().adapter = adapters.OpenAdapter(form->state().portId, 2400);
    ASSERT_NE(form->state().adapter, 0u);
    closeWindow();
    EXPECT_EQ(form->state().adapter, 0u);
    EXPECT_EQ(lib.openHandles(), 0u);
}

TEST_F(WindowTest, DoubleClickClearsTheLog) {
    showWindow();
    ASSERT_FALSE(log().isEmpty());
    form->Memo1DblClick();
    EXPECT_TRUE(log().isEmpty());
}

}  // namespace
}  // namespace ombrel::testing
