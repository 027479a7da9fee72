#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "AppState.h"
#include "dongle/Exchange.h"
#include "dongle/Log.h"
#include "dongle/UnitLink.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace ombrel {

class AdapterLayer;
class Clock;
class PlatformServices;
class PreferenceStore;
struct ReadoutOutcome;

namespace widgets {
class ProgressBar;
class RadioGroup;
class SpeedButton;
class TrackBar;
class UpDown;
}  // namespace widgets

// A file dialog's settings as a window object, so window translation reaches its filter.
class FileDialogObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
public:
    FileDialogObject(const QString& name, const QString& filter, const QString& extension,
                     QObject* parent);
    QString filter() const { return filter_; }
    void setFilter(const QString& f) { filter_ = f; }
    QString defaultExtension() const { return extension_; }

private:
    QString filter_;
    QString extension_;
};

// What the main window works with; all of it outlives the window.
struct Environment {
    AdapterLayer& adapters;
    Clock& clock;
    PlatformServices& platform;
    PreferenceStore& preferences;
    QWidget* eepromWindow = nullptr;  // shown by a keyword
};

enum class SelectorColour { Normal, Red, Lime };

// The main window. Control and handler names are the window definition's, so a test finds
// `bbConnect` by object name. Handlers of each subsystem live in that subsystem's folder;
// the protocol code they call has no widgets.
class TForm1 : public QWidget, private Log {
    Q_OBJECT
public:
    explicit TForm1(Environment env, QWidget* parent = nullptr);
    ~TForm1() override;

    AppState& state() { return state_; }
    Log& log() { return *this; }
    Environment& env() { return env_; }

    // Log of the window (Memo1).
    void AppendLog(const std::string& line) override;
    void ClearLog() override;
    using Log::TraceExchange;
    QStringList logLines() const;

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose();
    void Memo1DblClick();
    void Memo1KeyDown();

    // Adapter group.
    void bbSearchComClick();
    void cbComChange();
    void bbConnectClick();
    void bbDisconnectClick();

    // Read-out and transfer; version and unit info.
    void bbReadClick();
    // The read-out behind the button, with the one-call options in the state; shows what
    // it got. Not ok when no adapter opens.
    ReadoutOutcome ReadOut();
    void bbSendClick();
    void bbReadVersionClick();
    void bInfoClick();
    // Version labels and the vibration choice from a unit's identity.
    void ShowVersion(std::uint8_t firmwareVersion, std::uint16_t unitId,
                     std::uint8_t requiredManagerVersion);
    // Level bar, status images and, in service mode, the value line and counter.
    void RefreshStatusDisplay(const ReadoutReply& reply);

    // Settings files.
    void bbSaveClick();
    void bbLoadClick();

    // Calibration, output test and continuous query, status display.
    void bbKalClick();
    void bbTestClick();
    void sbAbfrageClick();
    void Timer1Timer();
    // Ends the continuous query without running the button's handler.
    void StopContinuousQuery();

    // Firmware update.
    void bbUpdateClick();

    // Settings record <-> controls, and the controls' own rules.
    void SetFormA(int unused = 0);
    void set_var();
    void udDynamischClick();
    void edDynamischDblClick();
    void rgTasterClick();
    void udOnClick();
    void udOffClick();
    void udBlinkClick();
    void cbDeltaTastClick();
    void udDeltaDigitsClick();

    // Opens the adapter with the current port ID at 2400 baud unless one is open, and
    // colours the port selector by the outcome. True when an adapter is open afterwards.
    bool OpenOnDemand();
    // The adapter layer and this window's log, for the protocol functions.
    Link link() { return {env_.adapters, *this}; }
    // The same with the platform and the open adapter handle.
    UnitLink unitLink() { return {env_.adapters, env_.platform, *this, state_.adapter}; }

    void setSelectorColour(SelectorColour c);
    SelectorColour selectorColour() const { return selectorColour_; }
    void showServiceControls(bool visible);
    // Disables or enables the whole window (no input reaches any control meanwhile).
    void setBusy(bool busy);

    // --- Controls, named as in the window definition ---
    // Level band
    QGroupBox* gbPegel;
    widgets::TrackBar* tbLevel;
    QLabel* lblValues;
    QGroupBox* gbP;
    QLineEdit* edP1;
    QLineEdit* edP2;
    QLineEdit* edP3;
    QPushButton* bbKal;
    // Row of small groups
    QGroupBox* gbOn;
    QLineEdit* edOn;
    widgets::UpDown* udOn;
    QGroupBox* gbOff;
    QLineEdit* edOff;
    widgets::UpDown* udOff;
    QGroupBox* gbDeltaDigits;
    QLineEdit* edDeltaDigits;
    widgets::UpDown* udDeltaDigits;
    widgets::RadioGroup* rgReaction;
    widgets::RadioGroup* rgVibration;
    QGroupBox* gbStatus;
    QLabel* imgL1;
    QLabel* imgL2;
    QLabel* imgL3;
    QLabel* imgL1ws;
    QLabel* imgL2ws;
    QLabel* imgL3ws;
    QLabel* imgI1;
    QLabel* imgI2;
    QLabel* imgT;
    QLabel* imgQ;
    QGroupBox* gbVersion;
    QLabel* lblVersion;
    QLabel* lblWVer;
    QLabel* lblID;
    QPushButton* bbReadVersion;
    // Left column
    widgets::RadioGroup* rgTaster;
    QLineEdit* edDynamisch;
    widgets::UpDown* udDynamisch;
    QLineEdit* edCountFF;
    widgets::RadioGroup* rgAusgang;
    QGroupBox* gbLED;
    std::array<QCheckBox*, 8> cbLED1_{};  // column R, rows 0-7
    std::array<QCheckBox*, 8> cbLED2_{};  // column G
    std::array<QCheckBox*, 8> cbLED3_{};  // column B
    std::array<QCheckBox*, 7> cb1_on{};   // LED row 1 active, rows 0-6
    std::array<QCheckBox*, 7> cb2_on{};   // LED row 2 active
    widgets::TrackBar* tbLED1;
    widgets::TrackBar* tbLED2;
    widgets::TrackBar* tbLED3;
    QLineEdit* edBlink;
    widgets::UpDown* udBlink;
    // Right side
    QCheckBox* cbDeltaTast;
    QLabel* lblUpdate;
    QPlainTextEdit* Memo1;
    widgets::ProgressBar* pbAktiv;
    QToolButton* bbTest;
    QLabel* lblCounts;
    QLineEdit* edComment;
    // Adapter group
    QGroupBox* gbDongle;
    QPushButton* bbSearchCom;
    QComboBox* cbCom;
    QPushButton* bbConnect;
    QPushButton* bbDisconnect;
    // Bottom groups
    QGroupBox* GroupBox1;
    QPushButton* bbLoad;
    QPushButton* bbSave;
    QGroupBox* GroupBox3;
    QToolButton* bbRead;
    widgets::SpeedButton* sbAbfrage;
    QToolButton* bbSend;
    QPushButton* bInfo;
    QGroupBox* gbUpdate;
    QToolButton* bbUpdate;
    // Non-visual
    QTimer* Timer1;
    FileDialogObject* dlgOpen;
    FileDialogObject* dlgSave;
    FileDialogObject* dlgOpenHex;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layOutControls();
    void setImages(int iconSize);
    void connectHandlers();
    void loadPreferences();
    void savePreferences();

    Environment env_;
    AppState state_;
    SelectorColour selectorColour_ = SelectorColour::Normal;
    bool shown_ = false;
    bool closed_ = false;
    bool closeRequested_ = false;  // during a device operation, to follow at its end
};

}  // namespace ombrel
