// The main window on the real adapter backends, libftdi1 and D2XX, over emulated chips, in
// real time: what a technician with a real adapter gets.
#include <stdlib.h>
#include <sys/wait.h>

#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RealPathFixture.h"
#include "sim/SimBootloader.h"
#include "support/HexRecords.h"

namespace ombrel::testing {
namespace {

using usbemu::ChipKind;
using Bytes = std::vector<std::uint8_t>;

// Every port search in the log ends with this line of hyphens, so each expected search log below
// closes with it.
const QString kHyphens = QStringLiteral("-----------------------------------");
// The second log line on the libftdi path when the system refuses access; it is compared verbatim,
// so any change to the window's wording must be made here too.
const QString kAccessFix = QStringLiteral(
    "Abhilfe: packaging/60-ombrel-dongle.rules nach /etc/udev/rules.d/ kopieren, \"udevadm "
    "control --reload-rules\" ausführen und den Adapter neu einstecken.");

// Collects the combo box texts in index order so a whole list can be compared in one check; an
// empty box gives an empty list.
QStringList ComboItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The dual-channel chip is added first, yet it shows up neither in the log nor in the combo box;
// the two unit chips are listed in the order they were added.
TEST_P(RealPathTest, PortSearchListsBothAdaptersAndSkipsTheDualChannelChip) {
    EmulatedAdapter dual = addDualChannelChip();
    EmulatedAdapter r = addUnitChip(ChipKind::FT232R, 0x1234, 0x5678);
    EmulatedAdapter x = addUnitChip(ChipKind::FTX, 0x38CB, 0x6032);
    showWindow();
    // Port IDs worked by hand from the EEPROM words.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("2 Ports gefunden:"),
                                  QStringLiteral("1. port-ID: 3166202780"),
                                  QStringLiteral("2. port-ID: 1130934213"), kHyphens}));
    // The combo box holds the same IDs as the log, in the same order, as bare numbers.
    EXPECT_EQ(ComboItems(control<QComboBox>("cbCom")),
              (QStringList{QStringLiteral("3166202780"), QStringLiteral("1130934213")}));
    // Each backend shows differently that a chip was never opened. On D2XX the sim line counts
    // opens; on libftdi1 no control request reached the chip. Handing an adapter back reads as
    // closed on D2XX and as the kernel driver attached again on libusb.
    if (onD2xx()) {
        EXPECT_EQ(dual.line->openCount(), 0) << "the dual-channel chip was never opened";
        for (EmulatedAdapter* chip : {&dual, &r, &x})
            EXPECT_FALSE(chip->d2xx->isOpen()) << "listing gives every adapter back";
    } else {
        EXPECT_TRUE(dual.usb->controlRequests().empty())
            << "the dual-channel chip was never opened";
        for (EmulatedAdapter* chip : {&dual, &r, &x})
            EXPECT_TRUE(chip->usb->kernelDriverAttached(0)) << "listing gives every adapter back";
    }
}

TEST_P(RealPathTest, ConnectReadOutTransferVersionDisconnectAndClose) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FT232R);
    sim::SimUnit& unit = *chip.line->unit();
    // Seeded before the window opens, so record[5] below can only hold 0x2A if connecting already
    // read the unit out.
    unit.eeprom[5] = 0x2A;
    showWindow();
    form->ClearLog();

    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
    // The power cycle reached the chip's CBUS pins, and bit-bang left the line at 2400 8N1.
    std::vector<std::uint8_t> masks;
    // Only the masks are compared; the order of the pin changes matters.
    for (const auto& p : chip.line->pinChanges()) masks.push_back(p.mask);
    EXPECT_EQ(masks, (Bytes{0xF4, 0xF0, 0xF8, 0xFC, 0xF4}));
    // D2XX reports the baud rate that was set, while the libusb chip reports the rate decoded from
    // the divisor. The latency timer is checked only on the libftdi1 path.
    if (onD2xx()) {
        EXPECT_EQ(chip.d2xx->bitMode(), 0x20);
        EXPECT_EQ(chip.d2xx->baud(), 2400u);
        EXPECT_TRUE(chip.d2xx->lineIs8N1());
        EXPECT_TRUE(chip.d2xx->flowControlOff());
        EXPECT_TRUE(chip.d2xx->isOpen()) << "the program holds the adapter";
    } else {
        EXPECT_EQ(chip.usb->bitMode(), 0x20);
        EXPECT_DOUBLE_EQ(chip.usb->lineBaud(), 2400.0);
        EXPECT_TRUE(chip.usb->lineIs8N1());
        EXPECT_EQ(chip.usb->latencyMs(), 2);
        EXPECT_FALSE(chip.usb->kernelDriverAttached(0)) << "the program holds the adapter";
    }
    EXPECT_EQ(form->state().record[5], 0x2A) << "the quiet read-out after the handshake";

    // Clearing the transcript leaves only the read's own bytes for hostBytes below.
    chip.line->clearTranscript();
    // Changed after the connect, so the read has to fetch it anew rather than reuse the record.
    unit.eeprom[6] = 0x33;
    form->bbReadClick();
    EXPECT_TRUE(form->state().readout.ok);
    EXPECT_EQ(form->state().record[6], 0x33);
    EXPECT_EQ(hostBytes(chip), (Bytes{0xFE, 0xFF, 0xFD}));

    form->ClearLog();
    // The value in the window's record; once it is sent, the unit's EEPROM byte 5 must hold it.
    form->state().record[5] = 0x17;
    form->SetFormA(0);
    form->state().confirm = false;
    form->bbSendClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Übertrage die Einstellungen..."),
                                  QStringLiteral("Prüfe die Übertragung..."),
                                  QStringLiteral("Die Einstellungen wurden übertragen!")}));
    EXPECT_EQ(unit.eeprom[5], 0x17);

    form->ClearLog();
    // The identity the unit gives the version read; the three expected lines are built from these
    // fields.
    unit.identity = {0x35, 5001, 0x35};
    form->bbReadVersionClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Gerät V5.3"), QStringLiteral("ID:5001"),
                                  QStringLiteral("Manager-Software V5.32 ist kompatibel")}));

    form->ClearLog();
    form->bbDisconnectClick();
    // Disconnecting must leave the unit in operating mode as well as log the line.
    EXPECT_EQ(log(), QStringList{QStringLiteral("Verbindung getrennt, Gerät im Betriebsmodus !")});
    EXPECT_EQ(unit.mode(), sim::SimUnit::Mode::Operating);

    // Closing the window has to release everything: no handle is left, and on libusb the interface
    // is released and the serial driver is back.
    closeWindow();
    EXPECT_EQ(openHandles(), 0);
    if (onD2xx()) {
        EXPECT_FALSE(chip.d2xx->isOpen());
    } else {
        EXPECT_TRUE(chip.usb->kernelDriverAttached(0)) << "ftdi_sio has the adapter again";
        EXPECT_FALSE(chip.usb->claimed(0));
    }
}

TEST_P(RealPathTest, SmallFirmwareUpdate) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FTX, 0x1234, 0x5678, 0x0C);
    sim::SimUnit& unit = *chip.line->unit();
    // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable; afterwards
    // pattern holds the new directory's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-usb-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // Three blocks of firmware.
    Bytes program(3 * 64);
    // i * 7 is cut to 8 bits, so byte 40 becomes 280 mod 256 = 24; the varied values reveal a
    // block that lands in the wrong place.
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<std::uint8_t>(i * 7);
    std::string text;
    // One data record (type 0x00) per 16 bytes gives 12 records at addresses 0, 16, … 176.
    for (std::size_t a = 0; a < program.size(); a += 16)
        text += HexRecord(0x00, static_cast<std::uint16_t>(a),
                          Bytes(program.begin() + a, program.begin() + a + 16)) +
                "\r\n";
    text += ":00000001FF\r\n";
    const std::string path = (dir / "small.hex").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // update reads it.
    std::ofstream(path) << text;

    showWindow();
    form->ClearLog();
    // The platform's answers are queued before the click that asks for them: yes to the question,
    // then this path from the open dialog.
    platform.yesNoAnswers = {true};
    platform.openAnswers = {path};
    form->bbUpdateClick();
    std::filesystem::remove_all(dir);

    EXPECT_EQ(unit.bootloader->blocksWritten(), 3);
    EXPECT_EQ(Bytes(unit.bootloader->flash().begin(), unit.bootloader->flash().begin() + 192),
              program);
    EXPECT_EQ(unit.mode(), sim::SimUnit::Mode::Operating);
    // Guards the mid() below, which needs at least two lines.
    ASSERT_GE(log().size(), 2);
    EXPECT_EQ(log().mid(log().size() - 2),
              (QStringList{QStringLiteral("Programmierung erfolgreich!"),
                           QStringLiteral("Bitte neu verbinden!")}));
    // After the update the window reopens its adapter, so exactly one handle is open.
    EXPECT_NE(form->state().adapter, 0u) << "the window's adapter is open again";
    EXPECT_EQ(openHandles(), 1);
}

TEST_P(RealPathTest, RefusedAccessIsExplainedAtTheSearchAndAtConnect) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FT232R);
    refuseAccess(chip, true);
    showWindow();
    // D2XX cannot tell a refusal from a device held elsewhere and names the likelier one.
    const QStringList refusal =
        onD2xx() ? QStringList{heldElsewhereLine()}
                 : QStringList{QStringLiteral("Adapter an USB 001/002: Zugriff verweigert."),
                               kAccessFix};
    EXPECT_EQ(log(), QStringList({QStringLiteral("------ Suche Ports ------"),
                                  QStringLiteral("0 Ports gefunden:")}) +
                         refusal + QStringList{kHyphens});

    // The rule installed: found; then access goes again before the connect.
    refuseAccess(chip, false);
    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("1 Ports gefunden:"));
    refuseAccess(chip, true);
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), refusal);
    EXPECT_EQ(form->selectorColour(), SelectorColour::Red);
}

TEST_P(RealPathTest, AnAdapterHeldByAnotherProgramIsNamed) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FT232R);
    holdByOtherProgram(chip);
    showWindow();
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("------ Suche Ports ------"),
                           QStringLiteral("0 Ports gefunden:"), heldElsewhereLine(), kHyphens}));
    // On libusb the failed open leaves the serial driver attached.
    if (!onD2xx()) {
        EXPECT_TRUE(chip.usb->kernelDriverAttached(0));
    }
}

TEST_P(RealPathTest, PulledOutDuringAReadOutThenPluggedBackIn) {
    EmulatedAdapter chip = addUnitChip(ChipKind::FT232R);
    showWindow();
    form->bbConnectClick();
    ASSERT_TRUE(enabled("bbRead"));

    // The second USB transfer, or D2XX call, of the read-out: the read after the frame.
    pullOutSoon(chip, 2);
    form->ClearLog();
    form->bbReadClick();
    EXPECT_FALSE(form->state().readout.ok);
    ASSERT_FALSE(log().isEmpty());
    EXPECT_EQ(log().last(), QStringLiteral("Keine oder falsche Antwort vom Gerät !!!"));

    // The search lets go of the dead handle and finds nothing.
    form->ClearLog();
    // The search drops the dead handle: no handle is left open.
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("0 Ports gefunden:"));
    EXPECT_EQ(openHandles(), 0);

    // Back in (on USB at a new address): found again, and the unit connects.
    plugBackIn(chip);
    chip.line->unit()->identity = {0x35, 5001, 0x00};
    form->ClearLog();
    form->bbSearchComClick();
    EXPECT_EQ(log().at(1), QStringLiteral("1 Ports gefunden:"));
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
}

// Each TEST_P runs once per backend, and BackendName adds libftdi or d2xx to the test names.
INSTANTIATE_TEST_SUITE_P(Backends, RealPathTest,
                         ::testing::Values(BackendKind::LibFtdi, BackendKind::D2xx), BackendName);

// The program as a technician starts it with D2XX chosen but not installed: it comes up,
// finds nothing, and its log says why.
TEST(WindowWithoutD2xx, TheLogSaysTheDriverIsMissing) {
    // The window is run as its own process with the offscreen Qt platform. XDG_CONFIG_HOME points
    // at a fresh directory so no existing settings are read or written. stdout goes to a file, and
    // stderr and stdin are cut off.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrel-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string command =
        "env XDG_CONFIG_HOME='" + dir.string() + "' QT_QPA_PLATFORM=offscreen " +
        "OMBREL_BACKEND=d2xx OMBREL_D2XX_LIBRARY=/nonexistent/libftd2xx.so '" OMBREL_WINDOW
        "' --self-test >'" +
        (dir / "out.txt").string() + "' 2>/dev/null </dev/null";
    // std::system returns a wait status, so WEXITSTATUS below extracts the exit code from it.
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out.txt");
    const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The directory is removed before any check; the output is already in out.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // Matched with its newline, so the count has to end a line of the self-test output.
    EXPECT_NE(out.find("0 Ports found:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nThe FTDI D2XX driver is not installed (get it from "
                       "https://ftdichip.com/drivers/d2xx-drivers/).\n"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace ombrel::testing
