#include "TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "Keywords.h"
#include "Preferences.h"
#include "app/localisation/WindowTranslation.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/TrackBar.h"
#include "app/widgets/UpDown.h"
#include "dongle/AdapterLayer.h"
#include "dongle/PlatformServices.h"
#include "dongle/Text.h"
#include "locale/Localisation.h"

namespace ombrel {

TForm1::TForm1(Environment env, QWidget* parent) : QWidget(parent), env_(env) {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    layOutControls();
    connectHandlers();
    loadPreferences();
    SetFormA(0);
    if (state_.serviceMode) showServiceControls(true);
    FormCreate();
    // Every wait on the unit lets the window repaint, so it never looks hung; the platform
    // keeps clicks and keys out meanwhile.
    env_.clock.setWaitObserver([this] { env_.platform.repaintWhileWaiting(); });
    // A close asked for during an operation comes once the operation is over.
    state_.device.onIdle = [this] {
        if (closeRequested_)
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
    };
}

TForm1::~TForm1() {
    env_.clock.setWaitObserver({});
}

void TForm1::connectHandlers() {
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    edDynamisch->installEventFilter(this);
    connect(udDynamisch, &widgets::UpDown::clicked, this, [this] { udDynamischClick(); });
    connect(udOn, &widgets::UpDown::clicked, this, [this] { udOnClick(); });
    connect(udOff, &widgets::UpDown::clicked, this, [this] { udOffClick(); });
    connect(udBlink, &widgets::UpDown::clicked, this, [this] { udBlinkClick(); });
    connect(udDeltaDigits, &widgets::UpDown::clicked, this, [this] { udDeltaDigitsClick(); });
    connect(rgTaster, &widgets::RadioGroup::clicked, this, [this] { rgTasterClick(); });
    connect(rgAusgang, &widgets::RadioGroup::clicked, this, [this] { rgTasterClick(); });
    connect(cbDeltaTast, &QCheckBox::clicked, this, [this] { cbDeltaTastClick(); });
    connect(bbSearchCom, &QPushButton::clicked, this, [this] { bbSearchComClick(); });
    connect(cbCom, &QComboBox::currentIndexChanged, this, [this] { cbComChange(); });
    const std::pair<QAbstractButton*, void (TForm1::*)()> clicks[] = {
        {bbConnect, &TForm1::bbConnectClick},
        {bbDisconnect, &TForm1::bbDisconnectClick},
        {bbRead, &TForm1::bbReadClick},
        {bbSend, &TForm1::bbSendClick},
        {bbReadVersion, &TForm1::bbReadVersionClick},
        {bInfo, &TForm1::bInfoClick},
        {bbSave, &TForm1::bbSaveClick},
        {bbLoad, &TForm1::bbLoadClick},
        {bbKal, &TForm1::bbKalClick},
        {bbTest, &TForm1::bbTestClick},
        {sbAbfrage, &TForm1::sbAbfrageClick},
        {bbUpdate, &TForm1::bbUpdateClick},
    };
    for (const auto& [button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this,
                [this, handler = handler] { (this->*handler)(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// --- Log -----------------------------------------------------------------------------

void TForm1::AppendLog(const std::string& line) {
    Memo1->appendPlainText(QString::fromStdString(line));
}

void TForm1::ClearLog() {
    Memo1->clear();
}

QStringList TForm1::logLines() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty() && Memo1->document()->blockCount() <= 1) return {};
    return text.split(QLatin1Char('\n'));
}

// --- Window events -------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing in the middle of a write to the unit would leave it half-written.
    if (state_.device.busy()) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        Memo1KeyDown();  // before the key reaches the text
    } else if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Memo1DblClick();
        return true;
    } else if (watched == edDynamisch && event->type() == QEvent::MouseButtonDblClick) {
        edDynamischDblClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    TranslationExclusions exclusions;
    // Help texts are no captions; the rest of what the window must not translate (object
    // names, fonts, non-text properties) the translation leaves alone by itself.
    exclusions.IgnoreClassProperty("QWidget", "whatsThis");
    UseLanguage("en");
    TranslateComponent(this, exclusions);
}

void TForm1::FormShow() {
    setWindowTitle(QString::fromUtf8(_("Ombrel-Manager V")) + QStringLiteral("5.32"));
    bbSearchComClick();
    tbLED1->setBackgroundColor(QColor(0xFF, 0x00, 0x00));
    tbLED2->setBackgroundColor(QColor(0x00, 0x80, 0x00));
    tbLED3->setBackgroundColor(QColor(0x00, 0x00, 0xFF));
}

void TForm1::FormClose() {
    if (closed_) return;
    closed_ = true;
    state_.selectorPosition = cbCom->currentIndex();
    savePreferences();
    if (state_.adapter != 0) {
        env_.adapters.CloseAdapter(state_.adapter);
        state_.adapter = 0;
    }
}

void TForm1::Memo1DblClick() {
    ClearLog();
}

void TForm1::Memo1KeyDown() {
    for (Keyword k : KeywordsIn(Memo1->toPlainText())) {
        switch (k) {
            case Keyword::ConfirmOff:
                ClearLog();
                AppendLog(_("Warnhinweise wurden deaktiviert !"));
                StoreConfirmSwitch(env_.preferences, false);
                state_.confirm = false;
                break;
            case Keyword::ConfirmOn:
                ClearLog();
                AppendLog(_("Warnhinweise wurden aktiviert !"));
                StoreConfirmSwitch(env_.preferences, true);
                state_.confirm = true;
                break;
            case Keyword::ServiceOn:
                ClearLog();
                AppendLog(_("...wurde aktiviert !"));
                StoreServiceMode(env_.preferences, true);
                state_.serviceMode = true;
                showServiceControls(true);
                break;
            case Keyword::ServiceOff:
                ClearLog();
                AppendLog(_("...wurde deaktiviert !"));
                StoreServiceMode(env_.preferences, false);
                state_.serviceMode = false;
                showServiceControls(false);
                break;
            case Keyword::ShowEepromWindow:
                if (env_.eepromWindow) {
                    env_.eepromWindow->show();
                    env_.eepromWindow->raise();
                }
                break;
            case Keyword::RawOutputOn:
                ClearLog();
                AppendLog(_("Datenausgabe wurde temporär aktiviert !"));
                state_.rawOutput = true;
                break;
        }
    }
}

// --- Shared window states ------------------------------------------------------------

void TForm1::showServiceControls(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(lblValues), static_cast<QWidget*>(bbKal),
                       static_cast<QWidget*>(bInfo), static_cast<QWidget*>(cbDeltaTast)})
        w->setVisible(visible);
}

void TForm1::setBusy(bool busy) {
    setEnabled(!busy);
}

void TForm1::setSelectorColour(SelectorColour c) {
    selectorColour_ = c;
    if (c == SelectorColour::Normal) {
        cbCom->setPalette(QPalette());  // back to the window's colours
        return;
    }
    const QColor colour =
        c == SelectorColour::Red ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0xFF, 0x00);
    QPalette p = cbCom->palette();
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Base, colour);
    cbCom->setPalette(p);
}

// --- Preferences ---------------------------------------------------------------------

void TForm1::loadPreferences() {
    QStringList problems;
    const Preferences p = LoadPreferences(env_.preferences, &problems);
    state_.portId = p.portId;
    state_.selectorPosition = p.selectorPosition;
    state_.confirm = p.confirm;
    state_.serviceMode = p.serviceMode;
    state_.record = SettingsRecord(p.record);
    edP1->setText(p.initials[0]);
    edP2->setText(p.initials[1]);
    edP3->setText(p.initials[2]);
    for (const QString& line : problems) AppendLog(line.toStdString());
}

void TForm1::savePreferences() {
    Preferences p;
    p.portId = state_.portId;
    p.selectorPosition = state_.selectorPosition;
    p.record = state_.record.bytes();
    p.initials = {edP1->text(), edP2->text(), edP3->text()};
    SavePreferences(env_.preferences, p);
}

}  // namespace ombrel
