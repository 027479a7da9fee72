#include <QComboBox>

#include "WindowFixture.h"

namespace ombrel::testing {
namespace {

TEST_F(WindowTest, SearchWithoutAdaptersDisablesTheDeviceButtons) {
    lib.addOtherChip();
    showWindow();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("0 Ports gefunden:"),
                                  QStringLiteral("-----------------------------------")}));
    for (const char* name : {"bbConnect", "bbDisconnect", "bbUpdate", "bbRead", "sbAbfrage"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_EQ(control<QComboBox>("cbCom")->count(), 0);
    EXPECT_EQ(form->selectorColour(), SelectorColour::Normal);
}

TEST_F(WindowTest, SearchListsAdaptersInOrderAndSelectsTheFirst) {
    lib.addOtherChip();  // skipped
    lib.addAdapter();
    sim::SimAdapterConfig second;
    second.eepromWord43 = 0;
    second.eepromWord44 = 0;
    second.type = FtDeviceType::FTX;
    lib.addAdapter(second);
    showWindow();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("2 Ports gefunden:"),
                                  QStringLiteral("1. port-ID: 3166202780"),
                                  QStringLiteral("2. port-ID: 2784032721"),
                                  QStringLiteral("-----------------------------------")}));
    auto* com = control<QComboBox>("cbCom");
    ASSERT_EQ(com->count(), 2);
    EXPECT_EQ(com->currentIndex(), 0);
    EXPECT_EQ(form->state().portId, 3166202780u);
    for (const char* name : {"bbConnect", "bbDisconnect", "bbUpdate"}) EXPECT_TRUE(enabled(name));
    EXPECT_FALSE(enabled("bbRead"));

    com->setCurrentIndex(1);  // the user's choice
    EXPECT_EQ(form->state().portId, 2784032721u);
}

TEST_F(WindowTest, SearchClosesAnOpenAdapterAndLeavesDeviceButtonsAlone) {
    lib.addAdapter();
    showWindow();
    form->state().adapter = adapters.OpenAdapter(form->state().portId, 2400);
    form->findChild<QWidget*>(QStringLiteral("bbRead"))->setEnabled(true);
    form->bbSearchComClick();
    EXPECT_EQ(form->state().adapter, 0u);
    EXPECT_EQ(lib.openHandles(), 0u);
    EXPECT_TRUE(enabled("bbRead"));
}

}  // namespace
}  // namespace ombrel::testing
