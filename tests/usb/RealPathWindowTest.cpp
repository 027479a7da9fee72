// The main window on the real adapter backend and libftdi1, over emulated chips, in real
// time: what a technician with a real adapter gets.
#include <stdlib.h>

#include <QComboBox>
#include <filesystem>
#include <fstream>

#include "RealPathFixture.h"
#include "sim/SimBootloader.h"
#include "support/HexRecords.h"

namespace ombrel::testing {
namespace {

using usbemu::ChipKind;
using Bytes = std::vector<std::uint8_t>;

const QString kHyphens = QStringLiteral("-----------------------------------");
const QString kAccessFix = QStringLiteral(
    "Abhilfe: packaging/60-ombrel-dongle.rules nach /etc/udev/rules.d/ kopieren, \"udevadm "
    "control --reload-rules\" ausführen und den Adapter neu einstecken.");

QStringList ComboItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

TEST_F(RealPathTest, PortSearchListsBothAdaptersAndSkipsTheDualChannelChip) {
    usbemu::Chip& dual = addDualChannelChip();
    usbemu::Chip& r = addUnitChip(ChipKind::FT232R, 0x1234, 0x5678);
    usbemu::Chip& x = addUnitChip(ChipKind::FTX, 0x38CB, 0x6032);
    showWindow();
    // Port IDs worked by hand from the EEPROM words.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("2 Ports gefunden:"),
                                  QStringLiteral("1. port-ID: 3166202780"),
                                  QStringLiteral("2. port-ID: 1130934213"), kHyphens}));
    EXPECT_EQ(ComboItems(control<QComboBox>("cbCom")),
              (QStringList{QStringLiteral("3166202780"), QStringLiteral("1130934213")}));
    EXPECT_TRUE(dual.controlRequests().empty()) << "the dual-channel chip was never opened";
    for (usbemu::Chip* chip : {&dual, &r, &x})
        EXPECT_TRUE(chip->kernelDriverAttached(0)) << "listing gives every adapter back";
}

TEST_F(RealPathTest, ConnectReadOutTransferVersionDisconnectAndClose) {
    usbemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    sim::SimUnit& unit = *chip.line().unit();
    unit.eeprom[5] = 0x2A;
    showWindow();
    form->ClearLog();

    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
    // The power cycle reached the chip's CBUS pins, and bit-bang left the line at 2400 8N1.
    std::vector<std::uint8_t> masks;
    for (const auto& p : chip.line().pinChanges()) masks.push_back(p.mask);
    EXPECT_EQ(masks, (Bytes{0xF4, 0xF0, 0xF8, 0xFC, 0xF4}));
    EXPECT_EQ(chip.bitMode(), 0x20);
    EXPECT_DOUBLE_EQ(chip.lineBaud(), 2400.0);
    EXPECT_TRUE(chip.lineIs8N1());
    EXPECT_EQ(chip.latencyMs(), 2);
    EXPECT_FALSE(chip.kernelDriverAttached(0)) << "the program holds the adapter";
    EXPECT_EQ(form->state().record[5], 0x2A) << "the quiet read-out after the handshake";

    chip.line().clearTranscript();
    unit.eeprom[6] = 0x33;
    form->bbReadClick();
    EXPECT_TRUE(form->state().readout.ok);
    EXPECT_EQ(form->state().record[6], 0x33);
    EXPECT_EQ(hostBytes(chip), (Bytes{0xFE, 0xFF, 0xFD}));

    form->ClearLog();
    form->state().record[5] = 0x17;
    form->SetFormA(0);
    form->state().confirm = false;
    form->bbSendClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Übertrage die Einstellungen..."),
                                  QStringLiteral("Prüfe die Übertragung..."),
                                  QStringLiteral("Die Einstellungen wurden übertragen!")}));
    EXPECT_EQ(unit.eeprom[5], 0x17);

    form->ClearLog();
    unit.identity = {0x35, 5001, 0x35};
    form->bbReadVersionClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Gerät V5.3"), QStringLiteral("ID:5001"),
                                  QStringLiteral("Manager-Software V5.32 ist kompatibel")}));

    form->ClearLog();
    form->bbDisconnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Verbindung getrennt, Gerät im Betriebsmodus !")});
    EXPECT_EQ(unit.mode(), sim::SimUnit::Mode::Operating);

    closeWindow();
    EXPECT_EQ(emulator.openHandles(), 0);
    EXPECT_TRUE(chip.kernelDriverAttached(0)) << "ftdi_sio has the adapter again";
    EXPECT_FALSE(chip.claimed(0));
}

TEST_F(RealPathTest, SmallFirmwareUpdate) {
    usbemu::Chip& chip = addUnitChip(ChipKind::FTX, 0x1234, 0x5678, 0x0C);
    sim::SimUnit& unit = *chip.line().unit();
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-usb-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // Three blocks of firmware.
    Bytes program(3 * 64);
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<std::uint8_t>(i * 7);
    std::string text;
    for (std::size_t a = 0; a < program.size(); a += 16)
        text += HexRecord(0x00, static_cast<std::uint16_t>(a),
                          Bytes(program.begin() + a, program.begin() + a + 16)) +
                "\r\n";
    text += ":00000001FF\r\n";
    const std::string path = (dir / "small.hex").string();
    std::ofstream(path) << text;

    showWindow();
    form->ClearLog();
    platform.yesNoAnswers = {true};
    platform.openAnswers = {path};
    form->bbUpdateClick();
    std::filesystem::remove_all(dir);

    EXPECT_EQ(unit.bootloader->blocksWritten(), 3);
    EXPECT_EQ(Bytes(unit.bootloader->flash().begin(), unit.bootloader->flash().begin() + 192),
              program);
    EXPECT_EQ(unit.mode(), sim::SimUnit::Mode::Operating);
    ASSERT_GE(log().size(), 2);
    EXPECT_EQ(log().mid(log().size() - 2),
              (QStringList{QStringLiteral("Programmierung erfolgreich!"),
                           QStringLiteral("Bitte neu verbinden!")}));
    EXPECT_NE(form->state().adapter, 0u) << "the window's adapter is open again";
    EXPECT_EQ(emulator.openHandles(), 1);
}

TEST_F(RealPathTest, RefusedAccessIsExplainedAtTheSearchAndAtConnect) {
    usbemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    chip.denyAccess(true);
    showWindow();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("0 Ports gefunden:"),
                                  QStringLiteral("Adapter an USB 001/002: Zugriff verweigert."),
                                  kAccessFix, kHyphens}));

    // The rule installed: found; then access goes again before the connect.
    chip.denyAccess(false);
    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("1 Ports gefunden:"));
    chip.denyAccess(true);
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Adapter an USB 001/002: Zugriff verweigert."),
                                  kAccessFix}));
    EXPECT_EQ(form->selectorColour(), SelectorColour::Red);
}

TEST_F(RealPathTest, AnAdapterHeldByAnotherProgramIsNamed) {
    usbemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    chip.holdByOtherProgram(true);
    showWindow();
    EXPECT_EQ(log(),
              (QStringList{
                  QStringLiteral("------ Suche Ports ------"), QStringLiteral("0 Ports gefunden:"),
                  QStringLiteral("Adapter an USB 001/002 wird von einem anderen Programm benutzt."),
                  kHyphens}));
    EXPECT_TRUE(chip.kernelDriverAttached(0));
}

TEST_F(RealPathTest, PulledOutDuringAReadOutThenPluggedBackIn) {
    usbemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    showWindow();
    form->bbConnectClick();
    ASSERT_TRUE(enabled("bbRead"));

    chip.pullOutAtTransfer(2);
    form->ClearLog();
    form->bbReadClick();
    EXPECT_FALSE(form->state().readout.ok);
    ASSERT_FALSE(log().isEmpty());
    EXPECT_EQ(log().last(), QStringLiteral("Keine oder falsche Antwort vom Gerät !!!"));

    // The search lets go of the dead handle and finds nothing.
    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("0 Ports gefunden:"));
    EXPECT_EQ(emulator.openHandles(), 0);

    // Back in, at a new address: found again, and the unit connects.
    chip.plugIn();
    chip.line().unit()->identity = {0x35, 5001, 0x00};
    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("1 Ports gefunden:"));
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
}

}  // namespace
}  // namespace ombrel::testing
