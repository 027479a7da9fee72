#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <deque>
#include <optional>

#include "WindowFixture.h"
#include "app/widgets/RadioGroup.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using sim::AnswerFault;

class DeviceLinkTest : public WindowTest {
protected:
    sim::SimAdapter& adapter() { return lib.adapter(0); }
    sim::SimUnit& unit() { return *adapter().unit(); }

    // One adapter with a unit, the window shown, the port searched.
    void SetUp() override {
        lib.addAdapter();
        unit().identity = {0x35, 5001, 0x00};  // the handshake 35 13 89 00 D1
        showWindow();
    }
    void connectUnit() {
        form->bbConnectClick();
        ASSERT_TRUE(enabled("bbRead"));
    }
    Bytes hostBytes() { return adapter().bytesFrom(sim::WireByte::From::Host); }
    QString label(const char* name) { return control<QLabel>(name)->text(); }
};

TEST_F(DeviceLinkTest, ConnectPowerCyclesHandshakesAndReadsQuietly) {
    form->ClearLog();
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Mit Gerät verbunden. ID: 5001")});
    EXPECT_EQ(label("lblVersion"), QStringLiteral("V5.3"));
    EXPECT_EQ(label("lblID"), QStringLiteral("ID:5001"));
    EXPECT_TRUE(visible("rgVibration"));
    for (const char* name : {"bbRead", "bbUpdate", "bbTest", "sbAbfrage", "bbReadVersion",
                             "bbConnect", "bbDisconnect", "bbSend"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(form->selectorColour(), SelectorColour::Lime);
    EXPECT_EQ(hostBytes(), (Bytes{0xF0, 0xFF, 0xEF, 0xFE, 0xFF, 0xFD}));

    // The pin sequence with its waits; the unit started in communication mode.
    const auto& pins = adapter().pinChanges();
    ASSERT_EQ(pins.size(), 5u);
    const std::uint8_t levels[] = {0x04, 0x00, 0x08, 0x0C, 0x04};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(pins[i].levels, levels[i]) << i;
    EXPECT_EQ(pins[2].time - pins[1].time, 500ms);
    EXPECT_EQ(pins[4].time - pins[3].time, 250ms);
    // 50 ms after the purge the handshake goes out.
    EXPECT_EQ(adapter().transcript().front().time - pins[4].time, 50ms + 4166666ns);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(DeviceLinkTest, HandshakeFailures) {
    form->ClearLog();
    adapter().queueAnswerFaults({AnswerFault::Kind::WrongChecksum});
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("NICHT verbunden(2) !")});
    EXPECT_FALSE(enabled("bbRead"));
    EXPECT_NE(form->state().adapter, 0u) << "the adapter stays open";

    form->ClearLog();
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer});
    form->bbConnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("NICHT verbunden(1) !")});
    EXPECT_FALSE(enabled("bbRead"));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(DeviceLinkTest, RawOutputListsTheAnswerBytes) {
    form->state().rawOutput = true;
    form->bbConnectClick();
    // The quiet read-out after the handshake lists its own answer and clears the log first.
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[37], QStringLiteral("#37 -> 0x35 (53)"));
    EXPECT_EQ(lines[40], QStringLiteral("#40 -> 0x00 (0)"));
}

TEST_F(DeviceLinkTest, RawOutputOnConnectListsFourBytesBeforeTheSuccessLine) {
    form->state().rawOutput = true;
    form->AppendLog("old line");
    // The handshake answers; the read-out after it does not, so its dump stays away.
    adapter().queueAnswerFaults({AnswerFault::Kind::None});
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer}, 3);
    form->bbConnectClick();
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList{QStringLiteral("#0 -> 0x35 (53)"), QStringLiteral("#1 -> 0x13 (19)"),
                           QStringLiteral("#2 -> 0x89 (137)"), QStringLiteral("#3 -> 0x00 (0)"),
                           QStringLiteral("Mit Gerät verbunden. ID: 5001")}));
}

TEST_F(DeviceLinkTest, ReadOutRetriesAndNumbersTheComment) {
    connectUnit();
    adapter().queueAnswerFaults({AnswerFault::Kind::WrongChecksum}, 2);
    adapter().clearTranscript();
    form->ClearLog();
    form->bbReadClick();
    EXPECT_TRUE(form->state().readout.ok);
    EXPECT_EQ(hostBytes(), (Bytes{0xFE, 0xFF, 0xFD, 0xFE, 0xFF, 0xFD, 0xFE, 0xFF, 0xFD}))
        << "two answers refused for their check byte, the third taken";
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Gerät wurde ausgelesen!"),
                                  QStringLiteral("Gerät muss kalibriert werden !!!")}));
    EXPECT_EQ(control<QLineEdit>("edComment")->text(), QStringLiteral("Ausgelesene Werte Nr.1"));
    form->bbReadClick();
    EXPECT_EQ(control<QLineEdit>("edComment")->text(), QStringLiteral("Ausgelesene Werte Nr.2"));
    EXPECT_TRUE(platform.beeps.empty());

    // A settings byte garbled on the line fails the sum as well; it never reaches the record.
    adapter().queueAnswerFaults({AnswerFault::Kind::CorruptByte, 0});
    adapter().clearTranscript();
    form->bbReadClick();
    EXPECT_EQ(form->state().record[0], 0x00);
    EXPECT_EQ(hostBytes().size(), 6u);
}

TEST_F(DeviceLinkTest, ReadOutDecodesSettingsIntoTheRecordAndControls) {
    unit().eeprom[15] = 2;
    unit().eeprom[0] = 0x81;
    unit().sensor.references = {15000, 15500, 15890};
    connectUnit();
    EXPECT_EQ(form->state().record[0], 0x81);
    EXPECT_EQ(control<widgets::RadioGroup>("rgReaction")->itemIndex(), 2);
    EXPECT_EQ(form->state().readout.Tref, 15890);
    form->ClearLog();
    form->bbReadClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Gerät wurde ausgelesen!")})
        << "a calibrated unit needs no calibration line";
}

TEST_F(DeviceLinkTest, ThreeFailedReadOutsReportAndBeep) {
    connectUnit();
    form->ClearLog();
    const auto before = form->state().record;
    const auto start = clock.now();
    adapter().queueAnswerFaults({AnswerFault::Kind::Short, 20}, 3);
    form->bbReadClick();
    EXPECT_FALSE(form->state().readout.ok);
    EXPECT_EQ(log(), (QStringList{QString(71, QLatin1Char('-')),
                                  QStringLiteral("Keine oder falsche Antwort vom Gerät !!!")}));
    EXPECT_EQ(label("lblVersion"), QStringLiteral("V?.?"));
    EXPECT_EQ(label("lblID"), QStringLiteral("ID:?"));
    EXPECT_EQ(label("lblWVer"), QStringLiteral("V0.0x")) << "the read-out leaves lblWVer alone";
    EXPECT_EQ(platform.beeps, std::vector<Beep>{Beep::Exclamation});
    EXPECT_EQ(form->state().record, before);
    EXPECT_TRUE(enabled("bbRead"));
    EXPECT_LT(clock.now() - start, 5s) << "three attempts, each bounded by the time-out";
}

TEST_F(DeviceLinkTest, ReadOutWithoutAnAdapterMakesNoAttempt) {
    adapter().unplug();
    form->bbReadClick();
    EXPECT_EQ(form->selectorColour(), SelectorColour::Red);
    EXPECT_TRUE(log().endsWith(QString(35, QLatin1Char('-'))));
    EXPECT_TRUE(enabled("bbRead"));
    EXPECT_FALSE(form->state().readout.ok);
    EXPECT_TRUE(platform.beeps.empty());
}

TEST_F(DeviceLinkTest, TransferWritesSixteenFramesAndVerifies) {
    connectUnit();
    form->state().record = SettingsRecord();
    form->state().record[5] = 0x2A;
    form->state().record[15] = 0xFF;  // shown as the last reaction item, sent as 2
    form->SetFormA(0);
    adapter().clearTranscript();
    platform.yesNoAnswers = {true};
    form->bbSendClick();
    EXPECT_EQ(platform.questions, std::vector<std::string>{
                                      "ACHTUNG:\nSollen alle Einstellungen übertragen werden ?\n"});
    const Bytes wire = hostBytes();
    ASSERT_EQ(wire.size(), 16u * 3 + 3);
    EXPECT_EQ(Bytes(wire.begin() + 15, wire.begin() + 18), (Bytes{0x2A, 0x05, 0x2F}));
    EXPECT_EQ(Bytes(wire.begin() + 45, wire.begin() + 48), (Bytes{0x02, 0x0F, 0x11}));
    EXPECT_EQ(Bytes(wire.end() - 3, wire.end()), (Bytes{0xFE, 0xFF, 0xFD}));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Übertrage die Einstellungen..."),
                                  QStringLiteral("Prüfe die Übertragung..."),
                                  QStringLiteral("Die Einstellungen wurden übertragen!")}));
    EXPECT_EQ(unit().eeprom[5], 0x2A);
    EXPECT_TRUE(enabled("bbSend"));
    EXPECT_FALSE(visible("pbAktiv"));
    EXPECT_EQ(control<QLineEdit>("edComment")->text(), QStringLiteral("Standardwerte"))
        << "the verification read-out is quiet";
}

// One error line for every frame that never reached the unit, wherever it stood: the
// first address, one in the middle, the last, and two in a row.
TEST_F(DeviceLinkTest, TransferReportsEveryByteTheUnitDidNotTake) {
    connectUnit();
    form->state().confirm = false;
    struct Lost {
        std::size_t address;
        std::uint8_t value;  // what the record sends; the unit holds 0 there
    };
    const std::vector<Lost> cases[] = {{{0, 0x81}}, {{7, 60}}, {{15, 1}}, {{3, 0x11}, {4, 0x22}}};
    for (const std::vector<Lost>& lost : cases) {
        SCOPED_TRACE(lost.front().address);
        for (std::size_t a = 0; a < SettingsRecord::kSize; ++a) unit().eeprom[a] = 0;
        form->state().record = SettingsRecord();
        std::deque<std::optional<unsigned>> writes(SettingsRecord::kSize);
        for (const Lost& l : lost) {
            form->state().record[l.address] = l.value;
            writes[l.address] = 0u;
        }
        form->SetFormA(0);
        adapter().limitWrites(writes);
        form->bbSendClick();
        QStringList expected{QStringLiteral("Übertrage die Einstellungen..."),
                             QStringLiteral("Prüfe die Übertragung...")};
        for (std::size_t i = 0; i < lost.size(); ++i)
            expected << QStringLiteral("Fehler beim Übertragen der Einstellungen !");
        EXPECT_EQ(log(), expected);
        for (const Lost& l : lost) {
            EXPECT_EQ(form->state().record[l.address], l.value) << "the record keeps what was sent";
            EXPECT_EQ(unit().eeprom[l.address], 0);
        }
        EXPECT_TRUE(enabled("bbSend"));
    }
}

TEST_F(DeviceLinkTest, TransferFrameOfTheLastAddress) {
    EXPECT_EQ(CommandFrame(0xFF, 0x0F), (std::array<std::uint8_t, 3>{0xFF, 0x0F, 0x0E}));
}

TEST_F(DeviceLinkTest, TransferRefusedOrUnconfirmed) {
    connectUnit();
    adapter().clearTranscript();
    platform.yesNoAnswers = {false};
    form->bbSendClick();
    EXPECT_TRUE(hostBytes().empty());

    form->state().confirm = false;  // no box at all
    form->bbSendClick();
    EXPECT_EQ(hostBytes().size(), 51u);
}

TEST_F(DeviceLinkTest, VersionCommand) {
    connectUnit();
    adapter().clearTranscript();
    unit().identity = {0x35, 5001, 0x35};
    form->bbReadVersionClick();
    EXPECT_EQ(hostBytes(), (Bytes{0x02, 0xFF, 0x01}));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Gerät V5.3"), QStringLiteral("ID:5001"),
                                  QStringLiteral("Manager-Software V5.32 ist kompatibel")}));
    EXPECT_EQ(label("lblWVer"), QStringLiteral("V5.3x"));
    EXPECT_TRUE(enabled("bbReadVersion"));

    const QColor normal = control<QGroupBox>("gbVersion")->palette().color(QPalette::Window);
    unit().identity = {7, 4711, 52};
    form->bbReadVersionClick();
    EXPECT_EQ(log().last(), QStringLiteral("Falsche Manager-Software Version, benötige V5.2x !!!"));
    EXPECT_EQ(label("lblVersion"), QStringLiteral("V0.7"));
    EXPECT_FALSE(visible("rgVibration"));
    EXPECT_EQ(control<QGroupBox>("gbVersion")->palette().color(QPalette::Window),
              QColor(Qt::yellow));
    EXPECT_TRUE(enabled("bbRead")) << "a mismatch locks nothing";

    unit().identity = {255, 5001, 53};
    form->bbReadVersionClick();
    EXPECT_EQ(label("lblVersion"), QStringLiteral("V25.5"));
    EXPECT_EQ(control<QGroupBox>("gbVersion")->palette().color(QPalette::Window), normal);
}

TEST_F(DeviceLinkTest, VersionCommandFailures) {
    connectUnit();
    form->ClearLog();
    adapter().queueAnswerFaults({AnswerFault::Kind::WrongChecksum});
    form->bbReadVersionClick();
    EXPECT_EQ(log(), (QStringList{QString(71, QLatin1Char('-')),
                                  QStringLiteral("FEHLER IN DER DATENÜBERTRAGUNG !!!")}));
    EXPECT_EQ(label("lblWVer"), QStringLiteral("V?.?"));
    EXPECT_EQ(platform.beeps.size(), 1u);

    form->ClearLog();
    adapter().queueAnswerFaults({AnswerFault::Kind::Short, 4});
    form->bbReadVersionClick();
    EXPECT_EQ(log().last(), QStringLiteral("Keine oder falsche Antwort vom Gerät !!!"));
    EXPECT_EQ(label("lblID"), QStringLiteral("ID:?"));
    EXPECT_EQ(platform.beeps.size(), 1u) << "a short answer does not beep";
    EXPECT_TRUE(enabled("bbReadVersion"));
}

TEST_F(DeviceLinkTest, UnitInfoListsTheCalibrationHistory) {
    connectUnit();
    unit().eeprom[240] = 7;
    unit().eeprom[241] = 3;
    unit().eeprom[242] = 8;
    unit().eeprom[230] = 'A';
    unit().eeprom[231] = 'B';
    unit().eeprom[232] = 0xC4;  // Ä in the system code page
    unit().eeprom[254] = 2;
    unit().eeprom[255] = 1;
    adapter().clearTranscript();
    const auto start = clock.now();
    form->bInfoClick();
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("Erstmalig kalibriert am 7.03.08"),
                           QStringLiteral("Prüfer: ABÄ"), QStringLiteral("Kalibrierungen: 2"),
                           QStringLiteral("Update: 1")}));
    const Bytes wire = hostBytes();
    ASSERT_EQ(wire.size(), 8u * 3);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 3), (Bytes{0xF0, 0xFE, 0xEE}));
    EXPECT_EQ(Bytes(wire.end() - 3, wire.end()), (Bytes{0xFF, 0xFE, 0xFD}));
    EXPECT_GE(clock.now() - start, 8 * 250ms);

    unit().eeprom[241] = 0xFF;
    adapter().clearTranscript();
    form->bInfoClick();
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("Nicht kalibriert!"), QStringLiteral("Kalibrierungen: 2"),
                           QStringLiteral("Update: 1")}));
    EXPECT_EQ(hostBytes().size(), 5u * 3) << "no initials read";

    // A byte that does not come back twice the same counts as not read.
    adapter().queueAnswerFaults({AnswerFault::Kind::None}, 3);
    adapter().queueAnswerFaults({AnswerFault::Kind::CorruptByte, 1});
    form->bInfoClick();
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("Nicht kalibriert!"), QStringLiteral("Update: 1")}));

    // Likewise an initial: it shows as "?".
    unit().eeprom[241] = 3;
    adapter().queueAnswerFaults({AnswerFault::Kind::None}, 3);
    adapter().queueAnswerFaults({AnswerFault::Kind::CorruptByte, 0});
    form->bInfoClick();
    EXPECT_EQ(log().at(1), QStringLiteral("Prüfer: ?BÄ"));
}

// A unit fresh from the factory: its calibration date and its update count still read as
// erased EEPROM, and the info shows that count as it is.
TEST_F(DeviceLinkTest, UnitInfoOfANeverUpdatedUnit) {
    connectUnit();
    form->bInfoClick();
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("Nicht kalibriert!"), QStringLiteral("Kalibrierungen: 0"),
                           QStringLiteral("Update: 255")}));
    unit().countUpdate();  // what the end of a firmware update does
    form->bInfoClick();
    EXPECT_EQ(log().last(), QStringLiteral("Update: 1"));
}

TEST_F(DeviceLinkTest, UnitInfoWithoutAnOpenAdapterReadsNothingAndSaysSo) {
    form->AppendLog("earlier line");
    form->bInfoClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Kein Adapter geöffnet! Bitte zuerst verbinden.")});
    EXPECT_TRUE(adapter().transcript().empty());
}

TEST_F(DeviceLinkTest, DisconnectWithoutConnect) {
    form->ClearLog();
    form->bbDisconnectClick();
    EXPECT_EQ(log(), QStringList{QStringLiteral("Verbindung getrennt, Gerät im Betriebsmodus !")});
    const auto& pins = adapter().pinChanges();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins.back().levels, 0x04);
    EXPECT_EQ(pins[2].time - pins[1].time, 500ms);
    EXPECT_EQ(unit().mode(), sim::SimUnit::Mode::Operating);
    EXPECT_TRUE(enabled("bbConnect"));
    EXPECT_FALSE(enabled("bbRead"));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(DeviceLinkTest, SearchWhileConnectedClosesAndTheNextOperationReopens) {
    connectUnit();
    const int opens = adapter().openCount();
    form->bbSearchComClick();
    EXPECT_EQ(form->state().adapter, 0u);
    EXPECT_TRUE(enabled("bbRead"));
    form->bbReadClick();
    EXPECT_NE(form->state().adapter, 0u);
    EXPECT_GT(adapter().openCount(), opens);
    EXPECT_TRUE(form->state().readout.ok);
}

}  // namespace
}  // namespace ombrel::testing
