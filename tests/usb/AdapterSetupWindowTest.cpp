// An adapter whose EEPROM does not put CBUS2/CBUS3 in I/O mode, through the window on the
// real adapter paths: named at the search and after a connect without an answer, and once
// set up, it connects.
#include "RealPathFixture.h"
#include "dongle/AdapterSetup.h"
#include "support/TempDir.h"

namespace ombrel::testing {
namespace {

using usbemu::ChipKind;

const QString kHint = QStringLiteral(
    "Adapter 3166202780: CBUS2/CBUS3 sind TXDEN/PWREN statt I/O; so kann das Programm das "
    "Gerät nicht schalten. Abhilfe: \"ombrel adapter setup --port 3166202780\".");

TEST_P(RealPathTest, AFactoryAdapterIsNamedAndConnectsOnceSetUp) {
    addUnitChip(ChipKind::FT232R, 0x1234, 0x5678, 0x04, sim::EepromContents::Factory);
    showWindow();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("1 Ports gefunden:"),
                                  QStringLiteral("1. port-ID: 3166202780"), kHint,
                                  QStringLiteral("-----------------------------------")}));

    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("NICHT verbunden(1) !"), kHint}));

    // Set up as `ombrel adapter setup` does it, once the window has let go of the adapter.
    form->bbSearchComClick();
    TempDir dir;
    SetupRequest request;
    request.portId = 3166202780u;
    request.backupFolder = dir.path();
    request.timestamp = "20240131-235959";
    const SetupOutcome out = SetUpAdapter(*adapters, request);
    if (onD2xx()) {
        // The D2XX backend does not write adapter EEPROMs; nothing changed.
        EXPECT_EQ(out.result, SetupResult::NotSupported);
        return;
    }
    ASSERT_EQ(out.result, SetupResult::Done);
    EXPECT_EQ(out.after.serial, "OMB00001");

    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().size(), 4) << "no hint any more";
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
}

TEST_P(RealPathTest, ASetUpAdapterWithoutAUnitGetsNoHint) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FTX);
    chip.line->unit()->identity = {0x35, 5001, 0x00};
    chip.line->queueAnswerFaults({sim::AnswerFault::Kind::NoAnswer}, 1);
    showWindow();
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("NICHT verbunden(1) !")});
}

}  // namespace
}  // namespace ombrel::testing
