#include "WindowFixture.h"

namespace ombrel::testing {
namespace {

TEST_F(WindowTest, ServiceModeKeywordTakesEffectAtTheNextKeyAndIsStored) {
    makeWindow();
    type(QStringLiteral("brask yes"));
    EXPECT_FALSE(form->state().serviceMode) << "the keyword fires at the key after it";
    pressEnter();
    EXPECT_TRUE(form->state().serviceMode);
    EXPECT_EQ(log().first(), QStringLiteral("...wurde aktiviert !"));
    for (const char* name : {"lblValues", "bbKal", "bInfo", "cbDeltaTast"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_EQ(preferences.values[QStringLiteral("Admin")].toInt(), 1);

    // The next start shows them at once; switching off hides all four.
    makeWindow();
    EXPECT_TRUE(visible("bbKal"));
    type(QStringLiteral("BRASK No"));
    pressEnter();
    for (const char* name : {"lblValues", "bbKal", "bInfo", "cbDeltaTast"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_EQ(preferences.values[QStringLiteral("Admin")].toInt(), 0);
}

TEST_F(WindowTest, ConfirmKeywordWithAnOlderNoFiresBothAndEndsOn) {
    makeWindow();
    // Typed key by key, the blank after "zentrik" would already fire "off" and clear the
    // log; pasted in one piece, the next key finds both words and fires both checks.
    form->AppendLog("no adapter");
    form->AppendLog("zentrik yes");
    pressEnter();
    EXPECT_TRUE(form->state().confirm);
    EXPECT_EQ(log().first(), QStringLiteral("Warnhinweise wurden aktiviert !"));
    EXPECT_EQ(preferences.writes,
              (QStringList{QStringLiteral("Warning"), QStringLiteral("Warning")}));
    EXPECT_EQ(preferences.values[QStringLiteral("Warning")].toInt(), 1);
}

TEST_F(WindowTest, RawOutputKeywordLastsForTheRunOnly) {
    makeWindow();
    type(QStringLiteral("Fenk"));
    pressEnter();
    EXPECT_TRUE(form->state().rawOutput);
    EXPECT_EQ(log().first(), QStringLiteral("Datenausgabe wurde temporär aktiviert !"));
    EXPECT_TRUE(preferences.writes.isEmpty());
    makeWindow();
    EXPECT_FALSE(form->state().rawOutput);
}

TEST_F(WindowTest, EepromWindowKeywordShowsItAtEveryKeyWhileInTheLog) {
    makeWindow();
    type(QStringLiteral("murle"));
    pressEnter();
    EXPECT_TRUE(eepromWindow.isVisible());
    eepromWindow.hide();
    type(QStringLiteral("x"));
    EXPECT_TRUE(eepromWindow.isVisible());
    EXPECT_TRUE(log().join(QString()).contains(QStringLiteral("murle")));
}

}  // namespace
}  // namespace ombrel::testing
