// Every device operation of the window against every fault the simulator injects, each at
// every point of the operation where it can strike. For each case: the operation ends in
// bounded time, the window comes back usable, the log says what happened and nothing it
// must not, and the settings record, the stored preferences and a settings file keep their
// contents unless the operation succeeded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "SweepWorld.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/UpDown.h"
#include "settings/SettingsFile.h"
#include "sim/SimBootloader.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using sim::AnswerFault;
using Problems = std::vector<std::string>;

enum class Op {
    Connect,
    Disconnect,
    ReadOut,
    Transfer,
    Version,
    Info,
    Query,
    OutputTest,
    Calibration,    // a unit calibrated for the first time: date and initials written
    Recalibration,  // a unit with a date: it must keep it
    Update,
    EepromRead,
    EepromWrite,
};

enum class Fault {
    NoAnswer,
    ShortAnswer,
    CorruptByte,
    WrongChecksum,
    Delayed,       // the answer comes, but only after the read time-out
    LibraryError,  // the adapter pulled out mid-operation, or its driver failing
    PartialWrite,
};

const char* Name(Op op) {
    switch (op) {
        case Op::Connect:
            return "Connect";
        case Op::Disconnect:
            return "Disconnect";
        case Op::ReadOut:
            return "ReadOut";
        case Op::Transfer:
            return "Transfer";
        case Op::Version:
            return "Version";
        case Op::Info:
            return "Info";
        case Op::Query:
            return "Query";
        case Op::OutputTest:
            return "OutputTest";
        case Op::Calibration:
            return "Calibration";
        case Op::Recalibration:
            return "Recalibration";
        case Op::Update:
            return "Update";
        case Op::EepromRead:
            return "EepromRead";
        case Op::EepromWrite:
            return "EepromWrite";
    }
    return "?";
}

const char* Name(Fault f) {
    switch (f) {
        case Fault::NoAnswer:
            return "NoAnswer";
        case Fault::ShortAnswer:
            return "ShortAnswer";
        case Fault::CorruptByte:
            return "CorruptByte";
        case Fault::WrongChecksum:
            return "WrongChecksum";
        case Fault::Delayed:
            return "Delayed";
        case Fault::LibraryError:
            return "LibraryError";
        case Fault::PartialWrite:
            return "PartialWrite";
    }
    return "?";
}

// How long each operation may take at worst on the virtual clock: its own waits plus a read
// time-out for every read that can come back empty, with the read-out's three attempts.
std::chrono::seconds Bound(Op op) {
    switch (op) {
        case Op::Connect:
            return 20s;
        case Op::Disconnect:
            return 2s;
        case Op::ReadOut:
            return 12s;
        case Op::Transfer:
            return 40s;
        case Op::Version:
            return 5s;
        case Op::Info:
            return 30s;
        case Op::Query:
            return 80s;
        case Op::OutputTest:
            return 80s;
        case Op::Calibration:
            return 60s;
        case Op::Recalibration:
            return 60s;
        case Op::Update:
            return 40s;
        case Op::EepromRead:
            return 15s;
        case Op::EepromWrite:
            return 5s;
    }
    return 0s;
}

bool IsAnswerFault(Fault f) {
    return f != Fault::LibraryError && f != Fault::PartialWrite;
}

AnswerFault AnswerFaultOf(Fault f) {
    switch (f) {
        case Fault::NoAnswer:
            return {AnswerFault::Kind::NoAnswer};
        case Fault::ShortAnswer:
            return {AnswerFault::Kind::Short, -1};  // last byte missing
        case Fault::CorruptByte:
            return {AnswerFault::Kind::CorruptByte, 0};
        case Fault::WrongChecksum:
            return {AnswerFault::Kind::WrongChecksum};
        case Fault::Delayed:
            return {AnswerFault::Kind::Delay, 2000};
        default:
            return {};
    }
}

// --- Texts ------------------------------------------------------------------------------

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
const QString kRule71(71, QLatin1Char('-'));
const QString kNoAnswer = Q("Keine oder falsche Antwort vom Gerät !!!");
const QString kConnected = Q("Mit Gerät verbunden. ID: 5001");
const QString kNotConnected1 = Q("NICHT verbunden(1) !");
const QString kNotConnected2 = Q("NICHT verbunden(2) !");
const QString kDisconnected = Q("Verbindung getrennt, Gerät im Betriebsmodus !");
const QString kReadOk = Q("Gerät wurde ausgelesen!");
const QString kMustCalibrate = Q("Gerät muss kalibriert werden !!!");
const QString kTransferring = Q("Übertrage die Einstellungen...");
const QString kChecking = Q("Prüfe die Übertragung...");
const QString kTransferError = Q("Fehler beim Übertragen der Einstellungen !");
const QString kTransferred = Q("Die Einstellungen wurden übertragen!");
const QString kDataError = Q("FEHLER IN DER DATENÜBERTRAGUNG !!!");
const QString kNotCalibrated = Q("Nicht kalibriert!");
const QString kTestStarted = Q("Ausgangstest ist gestartet");
const QString kTestEnded = Q("Ausgangstest ist beendet");
const QString kSwitched = Q("Ausgang hat umgeschaltet !");
const QString kUpdateSwitchFailed = Q("-> AUFRUF Updatemodus FEHLGESCHLAGEN!");
const QString kUpdateSwitching = Q("-> schalte Gerät in den Updatemodus !");
const QString kProgrammed = Q("Programmierung erfolgreich!");
const QString kSetUpFailed = Q("Fehler: Ungültige oder keine Antwort beim Verbindungsaufbau");

// --- The unit and the files -------------------------------------------------------------

// The unit's settings when the sweep begins (reaction speed 1, so a calibration has a
// speed to restore), and other ones it is given behind the program's back.
constexpr SettingsRecord::Bytes kUnitSettings = {0x01, 0x00, 0x96, 0x05, 0x0A, 0x14, 150,  120,
                                                 0x01, 30,   40,   50,   20,   0x11, 0x22, 1};
constexpr SettingsRecord::Bytes kOtherSettings = {0x80, 0x01, 0x2C, 0x11, 0x22, 0x44, 170,  140,
                                                  0x00, 90,   80,   70,   40,   0x33, 0x0F, 2};

// A unit calibrated before: day, month, year and the tester's initials.
constexpr std::pair<int, int> kStoredCalibration[] = {{240, 12},  {241, 11},  {242, 25},
                                                      {230, 'X'}, {231, 'Y'}, {232, 'Z'}};

// The firmware the update sends: two blocks of the program region.
std::vector<std::uint8_t> FirmwareBytes() {
    std::vector<std::uint8_t> bytes(128);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// --- What the window shows ----------------------------------------------------------------

// The controls whose enabled state the operations change and restore.
const char* const kWatched[] = {
    "bbSearchCom", "cbCom",       "bbConnect",   "bbDisconnect",  "bbUpdate", "bbRead",    "bbSend",
    "bbKal",       "bbTest",      "sbAbfrage",   "bbReadVersion", "bInfo",    "bbLoad",    "bbSave",
    "Memo1",       "gbVersion",   "gbOff",       "gbOn",          "rgTaster", "rgAusgang", "gbLED",
    "gbDongle",    "udDynamisch", "rgVibration", "rgReaction",    "edComment"};
// Enabled by a successful connect; disabled by disconnect and by the update command.
const char* const kConnectEnables[] = {"bbRead",    "bbUpdate",     "bbKal",
                                       "bbTest",    "sbAbfrage",    "bbReadVersion",
                                       "bbConnect", "bbDisconnect", "bInfo"};
const char* const kUnitCommands[] = {"bbRead",    "bbSend",        "bbKal", "bbTest",
                                     "sbAbfrage", "bbReadVersion", "bInfo"};

using EnabledStates = std::map<std::string, bool>;

EnabledStates Enabled(World& w) {
    EnabledStates states;
    for (const char* name : kWatched) {
        auto* c = w.form->findChild<QWidget*>(QString::fromLatin1(name));
        states[name] = c && c->isEnabled();
    }
    states["Form2.bRead"] = w.eeprom.bRead->isEnabled();
    states["Form2.bWrite"] = w.eeprom.bWrite->isEnabled();
    return states;
}

struct Snapshot {
    SettingsRecord record;
    QMap<QString, QVariant> preferences;
    int preferenceWrites = 0;
    std::string settingsFile;
    EnabledStates enabled;
    Clock::Duration time{};
};

// --- Where a fault strikes ------------------------------------------------------------------

// What a clean run of an operation does on the line: how many answers the unit gives, how
// many library calls touch the adapter, and the writes with their sizes.
struct Footprint {
    int answers = 0;
    int calls = 0;
    std::vector<unsigned> writes;
};

struct Variant {
    std::string name;
    bool everywhere = false;  // the fault strikes throughout, not at one point
    std::function<void(sim::SimAdapter&)> inject;
};

// Up to `most` positions out of 0..n-1, both ends included, spread evenly.
std::vector<int> Positions(int n, int most) {
    std::vector<int> at;
    if (n <= 0) return at;
    if (n <= most) {
        for (int i = 0; i < n; ++i) at.push_back(i);
        return at;
    }
    for (int k = 0; k < most; ++k)
        at.push_back(static_cast<int>((std::int64_t{n - 1} * k) / (most - 1)));
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

std::vector<Variant> Variants(Fault fault, const Footprint& clean) {
    std::vector<Variant> variants;
    if (IsAnswerFault(fault)) {
        const AnswerFault f = AnswerFaultOf(fault);
        variants.push_back(
            {"every answer", true, [f](sim::SimAdapter& a) { a.queueAnswerFaults(f, 100000); }});
        // At one answer only, and from one answer on (a unit that turns bad midway).
        for (int k : Positions(clean.answers, 12)) {
            variants.push_back({"answer " + std::to_string(k), false, [f, k](sim::SimAdapter& a) {
                                    a.queueAnswerFaults({AnswerFault::Kind::None}, k);
                                    a.queueAnswerFaults(f, 1);
                                }});
            if (k == 0) continue;  // the same as every answer
            variants.push_back(
                {"answers from " + std::to_string(k) + " on", false, [f, k](sim::SimAdapter& a) {
                     a.queueAnswerFaults({AnswerFault::Kind::None}, k);
                     a.queueAnswerFaults(f, 100000);
                 }});
        }
    } else if (fault == Fault::LibraryError) {
        variants.push_back(
            {"driver failing", true, [](sim::SimAdapter& a) { a.failLibraryCalls(true); }});
        for (int k : Positions(clean.calls, 16)) {
            variants.push_back({"pulled out at library call " + std::to_string(k + 1), false,
                                [k](sim::SimAdapter& a) { a.pullOutAtCall(k + 1); }});
        }
    } else {
        variants.push_back(
            {"every write", true, [](sim::SimAdapter& a) { a.shortenWrites(true); }});
        for (int k : Positions(static_cast<int>(clean.writes.size()), 12)) {
            const unsigned size = clean.writes[static_cast<std::size_t>(k)];
            variants.push_back(
                {"write " + std::to_string(k) + " of " + std::to_string(size) + " bytes", false,
                 [k, size](sim::SimAdapter& a) {
                     std::deque<std::optional<unsigned>> limits(static_cast<std::size_t>(k),
                                                                std::nullopt);
                     limits.push_back(size > 0 ? size - 1 : 0);
                     a.limitWrites(std::move(limits));
                 }});
        }
    }
    return variants;
}

// --- One case -----------------------------------------------------------------------------

class SweepCase {
public:
    SweepCase(Op op, const std::string& dir) : op_(op), dir_(dir) {}

    // Brings the program to where the user starts the operation, without faults.
    void Prepare();
    // The user's actions.
    void Run();
    // What may be said and shown afterwards.
    void Judge(bool everywhere, Fault fault);
    // Faults gone, the user gets the program back to work with the documented steps.
    void Recover();

    World w;
    Problems problems;
    Snapshot before;
    QStringList opLog;  // the log as the operation left it
    bool waitedTooLong = false;

private:
    void problem(const std::string& text) { problems.push_back(text); }
    void expectLine(const QString& line) {
        if (!w.logHas(line)) problem("the log lacks \"" + line.toStdString() + "\"");
    }
    void onlyLines(const std::vector<QRegularExpression>& allowed);
    void judgeConnect();
    void judgeReadOut();
    void judgeTransfer();
    void judgeVersion();
    void judgeInfo();
    void judgeOutputTest();
    void judgeCalibration();
    void judgeUpdate();
    void judgeEepromRead();
    void expectFailureBlock(bool present);
    bool pulledOut() const { return pulledOut_; }

    Op op_;
    std::string dir_;
    std::string hexPath_;
    std::string settingsPath_;
    bool pulledOut_ = false;
    std::vector<std::uint16_t> measured_;  // references the unit took
};

void SweepCase::Prepare() {
    std::copy(kUnitSettings.begin(), kUnitSettings.end(), w.unit().eeprom.begin());
    settingsPath_ = dir_ + "/standard.ini";
    hexPath_ = dir_ + "/firmware.hex";
    if (op_ != Op::Connect && !w.connect(problems)) problem("the clean connect failed");
    switch (op_) {
        case Op::ReadOut:
            std::copy(kOtherSettings.begin(), kOtherSettings.end(), w.unit().eeprom.begin());
            break;
        case Op::Transfer:
            // The controls decide what is sent; the unit holds something else.
            w.form->set_var();
            std::copy(kOtherSettings.begin(), kOtherSettings.end(), w.unit().eeprom.begin());
            break;
        case Op::Info:
            for (auto [address, value] : {std::pair{240, 7},
                                          {241, 3},
                                          {242, 26},
                                          {230, 'A'},
                                          {231, 'B'},
                                          {232, 'C'},
                                          {254, 5},
                                          {255, 2}})
                w.unit().eeprom[static_cast<std::size_t>(address)] =
                    static_cast<std::uint8_t>(value);
            break;
        case Op::Recalibration:
            for (auto [address, value] : kStoredCalibration)
                w.unit().eeprom[static_cast<std::size_t>(address)] =
                    static_cast<std::uint8_t>(value);
            break;
        case Op::EepromRead:
            for (auto [address, value] : {std::pair{240, 7}, {241, 3}, {242, 26}})
                w.unit().eeprom[static_cast<std::size_t>(address)] =
                    static_cast<std::uint8_t>(value);
            w.eeprom.udAdrStart->setPosition(240);
            w.eeprom.udAdrEnd->setPosition(242);
            break;
        case Op::EepromWrite:
            w.eeprom.udAdress->setPosition(0x10);
            w.eeprom.udData->setPosition(0x55);
            break;
        case Op::Update:
            std::ofstream(hexPath_, std::ios::binary) << HexFile(FirmwareBytes());
            break;
        default:
            break;
    }
    if (op_ == Op::Calibration || op_ == Op::Recalibration) {
        // Every level the unit takes as a reference, whatever speed it was at.
        w.unit().afterFrame = [this](std::uint8_t b0, std::uint8_t b1) {
            if (b0 != 0xFC || b1 != 0xFF) return;
            const auto& r = w.unit().sensor.references;
            measured_.push_back(r[std::min<std::size_t>(w.unit().eeprom[15], 2)]);
        };
    }
    if (!SaveSettingsFile(settingsPath_, {w.form->state().record, "Standardwerte"}).ok())
        problem("cannot write the settings file");
    w.form->ClearLog();
    w.platform.beeps.clear();

    before.record = w.form->state().record;
    before.preferences = w.preferences.values;
    before.preferenceWrites = static_cast<int>(w.preferences.writes.size());
    before.settingsFile = FileBytes(settingsPath_);
    before.enabled = Enabled(w);
    before.time = w.clock.now();
}

void SweepCase::Run() {
    TForm1& f = *w.form;
    w.clock.arm(Bound(op_) * 3);
    try {
        switch (op_) {
            case Op::Connect:
                w.click(f.bbConnect, &TForm1::bbConnectClick, problems);
                break;
            case Op::Disconnect:
                w.click(f.bbDisconnect, &TForm1::bbDisconnectClick, problems);
                break;
            case Op::ReadOut:
                w.click(f.bbRead, &TForm1::bbReadClick, problems);
                break;
            case Op::Transfer:
                w.click(f.bbSend, &TForm1::bbSendClick, problems);
                break;
            case Op::Version:
                w.click(f.bbReadVersion, &TForm1::bbReadVersionClick, problems);
                break;
            case Op::Info:
                w.click(f.bInfo, &TForm1::bInfoClick, problems);
                break;
            case Op::Query:
                w.clickQuery(problems);  // pressed
                for (int i = 0; i < 3; ++i) w.tick();
                // The user ends the query: releases the button; when a failed read-out
                // already released it and left the controls locked, presses and releases it
                // again, as the query's own failure handling tells.
                for (int attempt = 0;
                     attempt < 3 && (f.sbAbfrage->down() || !f.bbRead->isEnabled()); ++attempt) {
                    w.clickQuery(problems);
                }
                break;
            case Op::OutputTest:
                w.click(f.bbTest, &TForm1::bbTestClick, problems);  // started
                w.tick();
                w.unit().press();
                w.tick();
                w.tick();
                // The test did not see the change: the user ends it.
                if (f.state().liveChecks.outputTest.state != OutputTestState::kIdle)
                    w.click(f.bbTest, &TForm1::bbTestClick, problems);
                w.unit().release();
                break;
            case Op::Calibration:
            case Op::Recalibration:
                w.click(f.bbKal, &TForm1::bbKalClick, problems);
                break;
            case Op::Update:
                w.platform.openAnswers = {hexPath_};
                w.click(f.bbUpdate, &TForm1::bbUpdateClick, problems);
                if (!w.platform.openAnswers.empty()) w.platform.openAnswers.clear();
                break;
            case Op::EepromRead:
                if (w.eeprom.bRead->isEnabled())
                    w.eeprom.bReadClick();
                else
                    problem("Form2.bRead disabled");
                break;
            case Op::EepromWrite:
                w.platform.yesNoAnswers = {true};
                if (w.eeprom.bWrite->isEnabled())
                    w.eeprom.bWriteClick();
                else
                    problem("Form2.bWrite disabled");
                break;
        }
    } catch (const WaitedTooLong& e) {
        waitedTooLong = true;
        problem("still waiting after " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::milliseconds>(e.waited).count()) +
                " ms");
    }
    w.clock.disarm();
    pulledOut_ = !w.adapter.plugged();
    opLog = w.log();
}

void SweepCase::onlyLines(const std::vector<QRegularExpression>& allowed) {
    for (const QString& line : w.log()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const auto& re) { return re.match(line).hasMatch(); });
        if (!known) problem("unexpected log line \"" + line.toStdString() + "\"");
    }
}

QRegularExpression Exactly(const QString& text) {
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(text) +
                              QStringLiteral("$"));
}

void SweepCase::expectFailureBlock(bool present) {
    const QStringList log = w.log();
    const qsizetype at = log.indexOf(kNoAnswer);
    if (!present) {
        if (at >= 0) problem("a read-out failure was logged");
        return;
    }
    if (at < 1 || log[at - 1] != kRule71) problem("the read-out's failure lines are missing");
}

void SweepCase::judgeConnect() {
    onlyLines({Exactly(kConnected), Exactly(kNotConnected1), Exactly(kNotConnected2),
               Exactly(kRule71), Exactly(kNoAnswer)});
    const bool connected = w.logHas(kConnected);
    const bool notConnected = w.logHas(kNotConnected1) || w.logHas(kNotConnected2);
    if (connected) {
        if (notConnected) problem("connected and not connected");
        if (!pulledOut_ && w.unit().mode() != sim::SimUnit::Mode::Communication)
            problem("said connected, but the unit is not in communication mode");
    } else if (!notConnected) {
        // Only an adapter that cannot be opened ends a connect without a line.
        if (w.form->selectorColour() != SelectorColour::Red)
            problem("a failed connect without its line");
    }
    if (w.logHas(kNoAnswer) && !connected) problem("a read-out ran without a connection");
}

void SweepCase::judgeReadOut() {
    onlyLines({Exactly(kReadOk), Exactly(kMustCalibrate), Exactly(kRule71), Exactly(kNoAnswer)});
    const bool read = w.logHas(kReadOk);
    expectFailureBlock(!read);
    TForm1& f = *w.form;
    if (read) {
        if (f.state().record != w.unitRecord()) problem("read, but the record is not the unit's");
        if (f.lblVersion->text() != QStringLiteral("V5.3")) problem("read, wrong version label");
        const bool uncalibrated =
            std::any_of(w.unit().sensor.references.begin(), w.unit().sensor.references.end(),
                        [](std::uint16_t r) { return (r >> 8) == 0xFF || (r & 0xFF) == 0xFF; });
        if (w.logHas(kMustCalibrate) != uncalibrated) problem("wrong calibration hint");
    } else {
        if (f.lblVersion->text() != QStringLiteral("V?.?") ||
            f.lblID->text() != QStringLiteral("ID:?"))
            problem("failed, but the version labels were kept");
        if (w.platform.beeps.empty()) problem("failed without a beep");
    }
}

void SweepCase::judgeTransfer() {
    onlyLines({Exactly(kTransferring), Exactly(kChecking), Exactly(kTransferError),
               Exactly(kTransferred), Exactly(kRule71), Exactly(kNoAnswer)});
    const QStringList log = w.log();
    if (log.value(0) != kTransferring || log.value(1) != kChecking)
        problem("the transfer's first lines are missing");
    const SettingsRecord sent = before.record;
    const SettingsRecord unit = w.unitRecord();
    int differing = 0;
    for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) differing += sent[i] != unit[i];
    const auto errors = log.count(kTransferError);
    const bool verified = w.logHas(kTransferred);
    const bool readFailed = w.logHas(kNoAnswer);
    if (verified + (errors > 0) + readFailed != 1)
        problem("not exactly one outcome of the verification");
    if (verified && differing != 0) problem("said transferred, but the unit differs");
    if (errors > 0 && errors != differing)
        problem("reported " + std::to_string(errors) + " differing bytes, the unit has " +
                std::to_string(differing));
    expectFailureBlock(readFailed);
    if (!w.form->pbAktiv->isHidden()) problem("the progress bar stayed");
}

void SweepCase::judgeVersion() {
    const QStringList log = w.log();
    TForm1& f = *w.form;
    const QStringList good = {Q("Gerät V5.3"), QStringLiteral("ID:5001"),
                              Q("Manager-Software V5.32 ist kompatibel")};
    if (log == good) {
        if (f.lblVersion->text() != QStringLiteral("V5.3") ||
            f.lblWVer->text() != QStringLiteral("V5.3x") ||
            f.lblID->text() != QStringLiteral("ID:5001"))
            problem("version logged, labels wrong");
        return;
    }
    const bool noAnswer = log == QStringList{kRule71, kNoAnswer};
    const bool dataError = log == QStringList{kRule71, kDataError};
    if (!noAnswer && !dataError) problem("unexpected version log " + Joined(log));
    if (f.lblVersion->text() != QStringLiteral("V?.?") ||
        f.lblWVer->text() != QStringLiteral("V?.?") || f.lblID->text() != QStringLiteral("ID:?"))
        problem("failed, but the version labels were kept");
    if (dataError != !w.platform.beeps.empty()) problem("beep does not match the failure");
}

void SweepCase::judgeInfo() {
    const QStringList log = w.log();
    if (log.isEmpty()) problem("the info said nothing");
    // Each line either as the unit's EEPROM has it, or, for a byte that did not come back
    // twice the same, "not calibrated" or "?" in place of an initial.
    const QRegularExpression dateLine(Q(R"(^Erstmalig kalibriert am \d+\.\d+\.\d+$)"));
    const QRegularExpression initialsLine(Q("^Prüfer: (.)(.)(.)$"));
    const QRegularExpression countLine(QStringLiteral(R"(^(Kalibrierungen|Update): \d+$)"));
    bool dated = false;
    bool initials = false;
    for (const QString& line : log) {
        bool right = true;
        if (line == kNotCalibrated) {
            continue;
        } else if (dateLine.match(line).hasMatch()) {
            dated = true;
            right = line == Q("Erstmalig kalibriert am 7.03.26");
        } else if (const auto m = initialsLine.match(line); m.hasMatch()) {
            initials = true;
            for (int i = 0; i < 3; ++i) {
                const QString c = m.captured(i + 1);
                right = right && (c == QString(QChar('A' + i)) || c == QStringLiteral("?"));
            }
        } else if (countLine.match(line).hasMatch()) {
            right =
                line == QStringLiteral("Kalibrierungen: 5") || line == QStringLiteral("Update: 2");
        } else {
            problem("unexpected log line \"" + line.toStdString() + "\"");
            continue;
        }
        if (!right) problem("listed a wrong value: " + line.toStdString());
    }
    if (dated == w.logHas(kNotCalibrated)) problem("dated and not calibrated, or neither");
    if (initials != dated) problem("initials without a date, or a date without them");
}

void SweepCase::judgeOutputTest() {
    onlyLines({Exactly(kTestStarted), Exactly(Q("Ausgang ist AUS, warte auf EIN...")),
               Exactly(Q("Ausgang ist EIN, warte auf AUS...")), Exactly(kSwitched),
               Exactly(QStringLiteral("---------OK---------")), Exactly(kTestEnded),
               Exactly(kRule71), Exactly(kNoAnswer)});
    const QStringList log = w.log();
    if (log.value(0) != kTestStarted || log.value(log.size() - 1) != kTestEnded)
        problem("the test's start and end lines are missing");
    const qsizetype switched = log.indexOf(kSwitched);
    if (switched >= 0) {
        const qsizetype noted = log.indexOf(Q("Ausgang ist AUS, warte auf EIN..."));
        if (noted < 0 || noted > switched) problem("switched without a noted level");
        if (log.value(switched + 1) != QStringLiteral("---------OK---------"))
            problem("switched without OK");
    }
    if (w.form->state().liveChecks.outputTest.state != OutputTestState::kIdle)
        problem("the test still runs");
}

void SweepCase::judgeCalibration() {
    const QRegularExpression reference(
        Q(R"(^Abgleich Reaktion \[(langsam|normal|schnell)\] OK: \[ (\d+) \]$)"));
    onlyLines(
        {Exactly(kRule71), Exactly(kNoAnswer),
         QRegularExpression(Q(R"(^Referenz für Reaktion \[(langsam|normal|schnell)\]\.\.\.$)")),
         reference, Exactly(Q("bisherige Reaktion wieder herstellen...")),
         Exactly(Q("Fehler beim Wiederherstellen der Reaktionsgeschwindigkeit!")),
         Exactly(QStringLiteral("OK")), Exactly(Q("Datum geschrieben...")),
         Exactly(Q("Prüferkennung geschrieben...")),
         Exactly(Q("Kalibrierung abgebrochen, Senden an den Taster fehlgeschlagen!")),
         Exactly(Q("Kalibrierung abgebrochen, keine oder falsche Antwort! Der Taster läuft jetzt "
                   "mit Reaktion [schnell]."))});
    for (const QString& line : w.log()) {
        const auto m = reference.match(line);
        if (!m.hasMatch()) continue;
        // A frame the unit did not take goes unnoticed, so a level may be logged under
        // another speed's name; but it must be one the unit took.
        const auto level = static_cast<std::uint16_t>(m.captured(2).toUInt());
        if (std::find(measured_.begin(), measured_.end(), level) == measured_.end())
            problem("logged reference " + m.captured(2).toStdString() +
                    ", which the unit never took");
    }
    if (op_ == Op::Recalibration) {
        for (auto [address, value] : kStoredCalibration) {
            if (w.unit().eeprom[static_cast<std::size_t>(address)] != value)
                problem("the stored calibration at " + std::to_string(address) +
                        " was overwritten");
        }
    }
    if (w.logHas(QStringLiteral("OK")) && w.unit().eeprom[15] != kUnitSettings[15])
        problem("OK, but the reaction speed was not restored");
    if (w.logHas(Q("Datum geschrieben...")) && !w.logHas(QStringLiteral("OK")))
        problem("date written without the restore checked");
}

void SweepCase::judgeUpdate() {
    const QStringList log = w.log();
    TForm1& f = *w.form;
    const sim::SimBootloader& boot = *w.unit().bootloader;
    if (w.logHas(kProgrammed)) {
        // A completed run leaves only its result in the log.
        if (log != QStringList{kProgrammed, Q("Bitte neu verbinden!")})
            problem("more than the result after a run");
        const std::vector<std::uint8_t> image = FirmwareBytes();
        if (!std::equal(image.begin(), image.end(), boot.flash().begin()))
            problem("said programmed, but the flash does not hold the image");
    } else {
        const bool reason = std::any_of(log.begin(), log.end(), [](const QString& l) {
            return l.startsWith(Q("Fehler: ")) || l == kUpdateSwitchFailed;
        });
        // Silent ends the update command allows: no adapter at the start (red selector), or
        // none for the programming run after the file was chosen.
        const bool noAdapterAtStart =
            log == QStringList{kUpdateSwitching} && f.selectorColour() == SelectorColour::Red;
        const bool noAdapterForRun = log.size() >= 2 && log.last().isEmpty() &&
                                     log[log.size() - 2] == QString::fromStdString(hexPath_);
        if (log.value(0) != kUpdateSwitching) problem("the update's first line is missing");
        if (!reason && !noAdapterAtStart && !noAdapterForRun)
            problem("the update ended without saying why: " + Joined(log));
        if (w.logHas(Q("Programmierung fehlgeschlagen!")) && boot.blocksWritten() == 0)
            problem("a completed run that wrote nothing");
    }
    if (!f.lblUpdate->isHidden() || f.bbUpdate->isHidden()) problem("the update look stayed");
}

void SweepCase::judgeEepromRead() {
    const QRegularExpression listing(QStringLiteral(R"(^Adr:(\d+) -> 0x([0-9A-F]{2}) \((\d+)\)$)"));
    int last = -1;
    for (const QString& line : w.log()) {
        const auto m = listing.match(line);
        if (!m.hasMatch()) {
            problem("unexpected log line \"" + line.toStdString() + "\"");
            continue;
        }
        const int address = m.captured(1).toInt();
        const int value = m.captured(3).toInt();
        if (address <= last || address < 240 || address > 242) problem("address out of order");
        last = address;
        if (value != w.unit().eeprom[static_cast<std::size_t>(address)] ||
            m.captured(2).toInt(nullptr, 16) != value)
            problem("listed a wrong value: " + line.toStdString());
    }
}

void SweepCase::Judge(bool everywhere, Fault fault) {
    TForm1& f = *w.form;
    const auto took = w.clock.now() - before.time;
    if (took > Bound(op_))
        problem(
            "took " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            " ms");
    if (waitedTooLong) return;  // the rest of the state is whatever the throw left

    switch (op_) {
        case Op::Connect:
            judgeConnect();
            break;
        case Op::Disconnect:
            onlyLines({Exactly(kDisconnected)});
            expectLine(kDisconnected);
            break;
        case Op::ReadOut:
            judgeReadOut();
            break;
        case Op::Transfer:
            judgeTransfer();
            break;
        case Op::Version:
            judgeVersion();
            break;
        case Op::Info:
            judgeInfo();
            break;
        case Op::Query:
            onlyLines({Exactly(kRule71), Exactly(kNoAnswer)});
            break;
        case Op::OutputTest:
            judgeOutputTest();
            break;
        case Op::Calibration:
        case Op::Recalibration:
            judgeCalibration();
            break;
        case Op::Update:
            judgeUpdate();
            break;
        case Op::EepromRead:
            judgeEepromRead();
            break;
        case Op::EepromWrite:
            if (!w.log().isEmpty()) problem("the write logged " + Joined(w.log()));
            break;
    }

    // What the document's Parts say when the fault strikes every answer, every write or
    // every library call.
    if (everywhere) {
        QStringList expected;
        switch (op_) {
            case Op::Connect:
                if (fault == Fault::CorruptByte || fault == Fault::WrongChecksum)
                    expected = {kNotConnected2};
                else if (fault != Fault::LibraryError)  // the adapter does not even open
                    expected = {kNotConnected1};
                break;
            case Op::Disconnect:
                expected = {kDisconnected};
                break;
            case Op::Version:
                expected = {kRule71, (fault == Fault::CorruptByte || fault == Fault::WrongChecksum)
                                         ? kDataError
                                         : kNoAnswer};
                break;
            case Op::ReadOut:
            case Op::Transfer:
            case Op::Query:
            case Op::Calibration:
            case Op::Recalibration:
                // Late answers can fall into step again within the read-out's three
                // attempts, and then it succeeds, rightly.
                if (fault != Fault::Delayed) expected = {kRule71, kNoAnswer};
                break;
            case Op::OutputTest:
                expected = {kTestStarted, kTestEnded};
                if (fault != Fault::Delayed) expected << kRule71 << kNoAnswer;
                break;
            case Op::Info:
                expected = {kNotCalibrated};
                break;
            case Op::Update:
                expected = {fault == Fault::LibraryError ? kUpdateSwitchFailed : kSetUpFailed};
                break;
            case Op::EepromRead:
            case Op::EepromWrite:
                break;
        }
        for (const QString& line : expected) expectLine(line);
        if (op_ == Op::Info && w.log() != expected) problem("info said more than it knew");
        if ((op_ == Op::EepromRead || op_ == Op::EepromWrite) && !w.log().isEmpty())
            problem("the EEPROM window logged " + Joined(w.log()));
    }

    // The window is usable again: nothing stays disabled that the operation does not
    // leave disabled on purpose.
    if (!f.isEnabled()) problem("the window stays disabled");
    if (f.state().device.busy()) problem("a device operation is still marked as running");
    if (f.Timer1->isActive()) problem("the query timer still runs");
    if (f.sbAbfrage->down()) problem("the query button stays down");
    EnabledStates expected = before.enabled;
    switch (op_) {
        case Op::Connect:
            if (w.logHas(kConnected)) {
                for (const char* name : kConnectEnables) expected[name] = true;
                if (f.state().readout.ok) expected["bbSend"] = true;
            }
            break;
        case Op::Disconnect:
        case Op::Update:
            for (const char* name : kUnitCommands) expected[name] = false;
            break;
        case Op::Query:
        case Op::OutputTest:
            expected["bbSend"] = f.state().readout.ok;
            break;
        default:
            break;
    }
    const EnabledStates now = Enabled(w);
    for (const auto& [name, on] : expected) {
        if (now.at(name) != on) problem(name + (on ? " stays disabled" : " was enabled"));
    }

    // What must not change unless the operation succeeded.
    const SettingsRecord record = f.state().record;
    const bool decodes = op_ == Op::Connect || op_ == Op::ReadOut || op_ == Op::Query ||
                         op_ == Op::OutputTest || op_ == Op::Calibration ||
                         op_ == Op::Recalibration;
    if (record != before.record && (!decodes || record != w.unitRecord()))
        problem("the settings record changed to what the unit does not hold");
    if (w.preferences.values != before.preferences ||
        static_cast<int>(w.preferences.writes.size()) != before.preferenceWrites)
        problem("the stored preferences changed");
    if (FileBytes(settingsPath_) != before.settingsFile) problem("the settings file changed");
}

void SweepCase::Recover() {
    if (waitedTooLong) return;
    w.adapter.clearFaults();
    if (!w.adapter.plugged()) w.adapter.plugIn();
    TForm1& f = *w.form;
    const bool connectedBefore = w.logHas(kConnected);
    f.ClearLog();
    // A pulled-out adapter is found again by a search; a unit switched out of its
    // communication mode, or never in it, is connected again.
    if (pulledOut_ && !w.click(f.bbSearchCom, &TForm1::bbSearchComClick, problems)) return;
    const bool connected = op_ != Op::Disconnect && op_ != Op::Update && !pulledOut_ &&
                           (op_ != Op::Connect || connectedBefore) &&
                           w.unit().mode() == sim::SimUnit::Mode::Communication;
    if (!connected && !w.connect(problems)) {
        problem("no connect after the fault: " + Joined(w.log()));
        return;
    }
    f.ClearLog();
    if (!w.click(f.bbRead, &TForm1::bbReadClick, problems)) return;
    if (!w.logHas(kReadOk)) {
        // Bytes of an answer that came too late stay in the adapter and shift every later
        // answer, as only the connect empties the buffer; connecting again is the cure.
        if (!w.connect(problems)) problem("no connect after a failed read-out: " + Joined(w.log()));
        f.ClearLog();
        if (!w.click(f.bbRead, &TForm1::bbReadClick, problems)) return;
    }
    if (!w.logHas(kReadOk) || f.state().record != w.unitRecord())
        problem("the next read-out fails: " + Joined(w.log()));
}

// --- The table ------------------------------------------------------------------------------

struct Cell {
    Op op;
    Fault fault;
};

class FaultSweep : public ::testing::TestWithParam<Cell> {
protected:
    TempDir scratch;
    const std::string dir = scratch.path();
};

TEST_P(FaultSweep, EndsInTimeLeavesTheWindowUsableAndTellsTheTruth) {
    const Cell cell = GetParam();

    // A clean run first: it must succeed, and it shows where the fault can strike.
    Footprint footprint;
    {
        SweepCase clean(cell.op, dir);
        clean.Prepare();
        const int answers = clean.w.adapter.answers();
        const int calls = clean.w.adapter.libraryCalls();
        const std::size_t writes = clean.w.adapter.writeSizes().size();
        clean.Run();
        footprint.answers = clean.w.adapter.answers() - answers;
        footprint.calls = clean.w.adapter.libraryCalls() - calls;
        footprint.writes.assign(
            clean.w.adapter.writeSizes().begin() + static_cast<std::ptrdiff_t>(writes),
            clean.w.adapter.writeSizes().end());
        clean.Judge(false, cell.fault);
        clean.Recover();
        for (const std::string& p : clean.problems) ADD_FAILURE() << "clean run: " << p;
        if (!clean.problems.empty()) return;
    }

    const std::vector<Variant> variants = Variants(cell.fault, footprint);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        SweepCase c(cell.op, dir);
        c.Prepare();
        v.inject(c.w.adapter);
        c.Run();
        c.Judge(v.everywhere, cell.fault);
        c.Recover();
        for (const std::string& p : c.problems) {
            ADD_FAILURE() << Name(cell.op) << " / " << Name(cell.fault) << " / " << v.name << ": "
                          << p << "\nlog: " << Joined(c.opLog);
        }
    }
    RecordProperty("cases", static_cast<int>(variants.size()));
    std::printf("[ sweep    ] %s x %s: %zu cases\n", Name(cell.op), Name(cell.fault),
                variants.size());
}

std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    for (Op op : {Op::Connect, Op::Disconnect, Op::ReadOut, Op::Transfer, Op::Version, Op::Info,
                  Op::Query, Op::OutputTest, Op::Calibration, Op::Recalibration, Op::Update,
                  Op::EepromRead, Op::EepromWrite}) {
        for (Fault fault :
             {Fault::NoAnswer, Fault::ShortAnswer, Fault::CorruptByte, Fault::WrongChecksum,
              Fault::Delayed, Fault::LibraryError, Fault::PartialWrite})
            cells.push_back({op, fault});
    }
    return cells;
}

INSTANTIATE_TEST_SUITE_P(AllOperations, FaultSweep, ::testing::ValuesIn(AllCells()),
                         [](const auto& info) {
                             return std::string(Name(info.param.op)) + "_" + Name(info.param.fault);
                         });

}  // namespace
}  // namespace ombrel::testing
