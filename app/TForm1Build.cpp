// Construction of the main window's controls: names, texts, hints, ranges, initial states
// and their places. Positions are those of the window's design at 120 dpi, scaled to the
// screen.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "TForm1.h"
#include "app/widgets/CaptionColour.h"
#include "app/widgets/Images.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/TrackBar.h"
#include "app/widgets/UpDown.h"

namespace ombrel {
namespace {

constexpr int kDesignWidth = 772;
constexpr int kDesignHeight = 706;
constexpr double kDesignDpi = 120.0;

template <typename T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = named(new QLineEdit(text, parent), name);
    e->setReadOnly(true);
    return e;
}

// A button with its image above the caption.
QToolButton* imageButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setToolTip(hint);
    return b;
}

void setFontColour(QWidget* w, const QColor& colour, bool bold) {
    widgets::setCaptionColour(w, colour);
    if (bold) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
}

widgets::UpDown* upDown(QWidget* parent, const char* name, int min, int max, int position) {
    auto* u = named(new widgets::UpDown(parent), name);
    u->setRange(min, max);
    u->setPosition(position);
    return u;
}

}  // namespace

FileDialogObject::FileDialogObject(const QString& name, const QString& filter,
                                   const QString& extension, QObject* parent)
    : QObject(parent), filter_(filter), extension_(extension) {
    setObjectName(name);
}

void TForm1::buildControls() {
    setObjectName(QStringLiteral("Form1"));

    // Level band
    gbPegel = named(new QGroupBox(QStringLiteral("Taster/Schaltpegel"), this), "gbPegel");
    tbLevel = named(new widgets::TrackBar(Qt::Horizontal, gbPegel), "tbLevel");
    tbLevel->setRange(14500, 16500);
    tbLevel->setValue(14500);
    tbLevel->setEnabled(false);
    lblValues = named(new QLabel(QStringLiteral("0"), gbPegel), "lblValues");
    gbP = named(new QGroupBox(QStringLiteral("Prüfer #"), gbPegel), "gbP");
    for (auto [edit, name] : {std::pair{&edP1, "edP1"}, {&edP2, "edP2"}, {&edP3, "edP3"}}) {
        *edit = named(new QLineEdit(gbP), name);
        (*edit)->setMaxLength(1);
        (*edit)->setToolTip(QStringLiteral("Prüfer #"));
        (*edit)->setAlignment(Qt::AlignCenter);
        QPalette p = (*edit)->palette();
        p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));  // info-tip background
        (*edit)->setPalette(p);
        setFontColour(*edit, Qt::black, true);
    }
    bbKal = button(gbPegel, "bbKal", QStringLiteral("Kalibrieren (offen)"),
                   QStringLiteral("Bezugswert (100%) für \"Nicht Betätigt\" einlernen"));
    setFontColour(bbKal, Qt::red, true);
    bbKal->setEnabled(false);
    bbKal->setVisible(false);

    // Row of small groups
    gbOn = named(new QGroupBox(QStringLiteral("Ein"), this), "gbOn");
    edOn = readOnlyEdit(gbOn, "edOn", QStringLiteral("0"));
    setFontColour(edOn, Qt::black, true);
    udOn = upDown(gbOn, "udOn", 0, 197, 0);
    gbOff = named(new QGroupBox(QStringLiteral("Aus"), this), "gbOff");
    edOff = readOnlyEdit(gbOff, "edOff", QStringLiteral("0"));
    setFontColour(edOff, Qt::black, true);
    udOff = upDown(gbOff, "udOff", 2, 199, 2);
    gbDeltaDigits =
        named(new QGroupBox(QStringLiteral("DeltaDigits(50/100/200ms)"), this), "gbDeltaDigits");
    gbDeltaDigits->setVisible(false);
    edDeltaDigits = readOnlyEdit(gbDeltaDigits, "edDeltaDigits", QStringLiteral("0"));
    udDeltaDigits = upDown(gbDeltaDigits, "udDeltaDigits", 0, 15, 0);
    rgReaction = named(new widgets::RadioGroup(this), "rgReaction");
    rgReaction->setTitle(QStringLiteral("Reaktion"));
    rgReaction->setToolTip(QStringLiteral("reaktionsgeschwindigkeit bei Betätigung"));
    rgReaction->setItems({QStringLiteral("Schnell(50ms)"), QStringLiteral("Mittel(100ms)"),
                          QStringLiteral("Langsam(200ms)")});
    rgReaction->setItemIndex(0);
    rgVibration = named(new widgets::RadioGroup(this), "rgVibration");
    rgVibration->setTitle(QStringLiteral("Vibration"));
    rgVibration->setToolTip(QStringLiteral("Haptische Wahrnehmung"));
    rgVibration->setItems({QStringLiteral("Aus"), QStringLiteral("Ein")});
    rgVibration->setItemIndex(0);
    rgVibration->setVisible(false);
    gbStatus = named(new QGroupBox(QStringLiteral("Status"), this), "gbStatus");
    for (auto [img, name] : {std::pair{&imgL1, "imgL1"},
                             {&imgL2, "imgL2"},
                             {&imgL3, "imgL3"},
                             {&imgL1ws, "imgL1ws"},
                             {&imgL2ws, "imgL2ws"},
                             {&imgL3ws, "imgL3ws"},
                             {&imgI1, "imgI1"},
                             {&imgI2, "imgI2"},
                             {&imgT, "imgT"},
                             {&imgQ, "imgQ"}}) {
        *img = named(new QLabel(gbStatus), name);
        (*img)->setScaledContents(true);
        (*img)->setAttribute(Qt::WA_TranslucentBackground);
        (*img)->setVisible(false);
    }
    gbVersion = named(new QGroupBox(QStringLiteral("Version"), this), "gbVersion");
    gbVersion->setAutoFillBackground(true);
    lblVersion = named(new QLabel(QStringLiteral("V?.?"), gbVersion), "lblVersion");
    lblVersion->setToolTip(QStringLiteral("Taster Softwareversion"));
    setFontColour(lblVersion, QColor(0x80, 0, 0), true);
    lblWVer = named(new QLabel(QStringLiteral("V?.?"), gbVersion), "lblWVer");
    lblWVer->setToolTip(QStringLiteral("Benötigte Version des Setup Managers"));
    lblID = named(new QLabel(QStringLiteral("ID:"), gbVersion), "lblID");
    lblID->setToolTip(QStringLiteral("Taster Hardware ID"));
    setFontColour(lblID, QColor(0x80, 0, 0), false);
    bbReadVersion =
        button(gbVersion, "bbReadVersion", {}, QStringLiteral("Versionszuordnung auslesen..."));
    bbReadVersion->setEnabled(false);

    // Left column
    rgTaster = named(new widgets::RadioGroup(this), "rgTaster");
    rgTaster->setTitle(QStringLiteral("Funktion"));
    rgTaster->setToolTip(QStringLiteral("Ausgangsfunktion"));
    rgTaster->setItems(
        {QStringLiteral("Statisch"), QStringLiteral("Dynamisch"), QStringLiteral("FlipFlop")});
    rgTaster->setItemIndex(-1);
    edDynamisch = readOnlyEdit(this, "edDynamisch");
    udDynamisch = upDown(this, "udDynamisch", 1, 500, 1);
    edCountFF = readOnlyEdit(this, "edCountFF");
    edCountFF->setFrame(false);
    edCountFF->setEnabled(false);
    edCountFF->setVisible(false);
    rgAusgang = named(new widgets::RadioGroup(this), "rgAusgang");
    rgAusgang->setTitle(QStringLiteral("Ausgang"));
    rgAusgang->setToolTip(QStringLiteral("Ausgangslogik"));
    rgAusgang->setItems({QStringLiteral("NO (Schließer)"), QStringLiteral("NC (Öffner)")});
    rgAusgang->setItemIndex(-1);
    gbLED = named(new QGroupBox(QStringLiteral("LED"), this), "gbLED");
    for (int row = 0; row < 8; ++row) {
        const auto make = [this, row](const char* prefix, const char* suffix) {
            auto* cb = new QCheckBox(gbLED);
            cb->setObjectName(QStringLiteral("%1%2%3")
                                  .arg(QLatin1String(prefix))
                                  .arg(row)
                                  .arg(QLatin1String(suffix)));
            return cb;
        };
        cbLED1_[static_cast<std::size_t>(row)] = make("cbLED1_", "");
        cbLED2_[static_cast<std::size_t>(row)] = make("cbLED2_", "");
        cbLED3_[static_cast<std::size_t>(row)] = make("cbLED3_", "");
        if (row < 7) {
            cb1_on[static_cast<std::size_t>(row)] = make("cb1_", "on");
            cb2_on[static_cast<std::size_t>(row)] = make("cb2_", "on");
        }
    }
    for (auto [bar, name] :
         {std::pair{&tbLED1, "tbLED1"}, {&tbLED2, "tbLED2"}, {&tbLED3, "tbLED3"}}) {
        *bar = named(new widgets::TrackBar(Qt::Vertical, gbLED), name);
        (*bar)->setRange(1, 4);
        (*bar)->setValue(1);
        (*bar)->setInvertedAppearance(true);  // the top end is "max"
        (*bar)->setPageStep(1);
    }
    edBlink = readOnlyEdit(gbLED, "edBlink");
    edBlink->setToolTip(QStringLiteral("Intervall der Blinkzeit"));
    udBlink = upDown(gbLED, "udBlink", 1, 25, 1);
    udBlink->setToolTip(QStringLiteral("Blinkzeit"));

    // Right side
    cbDeltaTast =
        named(new QCheckBox(QStringLiteral("Dynamische Tasterauswertung"), this), "cbDeltaTast");
    setFontColour(cbDeltaTast, Qt::black, true);
    cbDeltaTast->setVisible(false);
    lblUpdate = named(new QLabel(QStringLiteral("NICHT trennen!"), this), "lblUpdate");
    setFontColour(lblUpdate, Qt::red, true);
    lblUpdate->setVisible(false);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pbAktiv = named(new widgets::ProgressBar(this), "pbAktiv");
    pbAktiv->setRange(0, 100);
    pbAktiv->setTextVisible(false);
    pbAktiv->setEnabled(false);
    pbAktiv->setVisible(false);
    bbTest = imageButton(this, "bbTest", QStringLiteral("&Test"), QStringLiteral("Ausgangstest"));
    bbTest->setEnabled(false);
    lblCounts = named(new QLabel(this), "lblCounts");
    lblCounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edComment = named(new QLineEdit(QStringLiteral("Standardwerte"), this), "edComment");
    edComment->setToolTip(QStringLiteral("Beschreibung zur Einstellung"));

    // Adapter group
    gbDongle = named(new QGroupBox(QStringLiteral("Dongle"), this), "gbDongle");
    bbSearchCom = button(gbDongle, "bbSearchCom", {}, QStringLiteral("Suche Ports..."));
    cbCom = named(new QComboBox(gbDongle), "cbCom");
    cbCom->setEditable(false);
    cbCom->setAutoFillBackground(true);
    bbConnect = button(gbDongle, "bbConnect", QStringLiteral("&Verbinden"),
                       QStringLiteral("Verbindung zum Gerät aktivieren"));
    setFontColour(bbConnect, QColor(0, 0x80, 0), true);
    bbConnect->setLayoutDirection(Qt::RightToLeft);  // image right of the caption
    bbDisconnect = button(gbDongle, "bbDisconnect", QStringLiteral("Trennen"),
                          QStringLiteral("Verbindung zum Gerät trennen Bzw. Power On"));
    setFontColour(bbDisconnect, Qt::red, true);
    bbDisconnect->setLayoutDirection(Qt::RightToLeft);
    bbDisconnect->setEnabled(false);

    // Bottom groups. Load and save lie over the "Datei" group but belong to the window.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Datei"), this), "GroupBox1");
    bbLoad = button(this, "bbLoad", QStringLiteral("Laden"),
                    QStringLiteral("Alle Einstellungen aus Datei laden..."));
    bbSave = button(this, "bbSave", QStringLiteral("Speichern"),
                    QStringLiteral("Alle Einstellungen in Datei speichern..."));
    GroupBox3 = named(new QGroupBox(QStringLiteral("Taster"), this), "GroupBox3");
    bbRead = imageButton(GroupBox3, "bbRead", QStringLiteral("Auslesen"),
                         QStringLiteral("Alle Daten aus dem Taster auslesen..."));
    setFontColour(bbRead, QColor(0, 0x80, 0), false);
    bbRead->setEnabled(false);
    sbAbfrage = named(new widgets::SpeedButton(GroupBox3), "sbAbfrage");
    sbAbfrage->setToolTip(QStringLiteral("Gerät dauernd auslesen..."));
    sbAbfrage->setEnabled(false);
    // Image above the caption, as on "Auslesen" beside it: beside the image the caption
    // would not fit the group.
    bbSend = imageButton(GroupBox3, "bbSend", QStringLiteral("Übertragen"),
                         QStringLiteral("Alle Einstellungen in den Taster übertragen"));
    setFontColour(bbSend, Qt::red, false);
    bbSend->setEnabled(false);
    bInfo = button(GroupBox3, "bInfo", QStringLiteral("Info"), {});
    bInfo->setEnabled(false);
    bInfo->setVisible(false);
    gbUpdate = named(new QGroupBox(QStringLiteral("Programm"), this), "gbUpdate");
    bbUpdate = imageButton(gbUpdate, "bbUpdate", QStringLiteral("&Update"),
                           QStringLiteral("Prgramm flashen..."));
    setFontColour(bbUpdate, Qt::blue, false);
    bbUpdate->setEnabled(false);

    // Non-visual
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(400);
    dlgOpen = new FileDialogObject(
        QStringLiteral("dlgOpen"),
        QStringLiteral("Einstellungen (*.ini)|*.ini|Einstellungen (*.ini)|*.ini"),
        QStringLiteral("ini"), this);
    dlgSave = new FileDialogObject(QStringLiteral("dlgSave"),
                                   QStringLiteral("Einstellungen (*.ini)|*.ini"),
                                   QStringLiteral("ini"), this);
    dlgOpenHex = new FileDialogObject(QStringLiteral("dlgOpenHex"),
                                      QStringLiteral("code (*.hex)|*.hex"), {}, this);
}

void TForm1::layOutControls() {
    const double k = logicalDpiX() / kDesignDpi;
    const auto s = [k](int v) { return static_cast<int>(v * k + 0.5); };
    const auto place = [&s](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(s(x), s(y), s(width), s(height));
    };
    const auto plainLabel = [&](QWidget* parent, const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, parent);
        place(l, x, y, w, h);
        return l;
    };

    QFont windowFont = font();
    windowFont.setPixelSize(s(14));
    setFont(windowFont);
    // Group titles sit on the frame line, as in the window's design, so the groups keep the
    // room their controls were placed in.
    setStyleSheet(
        QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: %1px;"
            " padding-top: %2px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
            " left: %3px; padding: 0 %4px; }")
            .arg(s(8))
            .arg(s(4))
            .arg(s(8))
            .arg(s(3)));
    setFixedSize(s(kDesignWidth), s(kDesignHeight));

    // Level band
    place(gbPegel, 8, 4, 756, 96);
    place(tbLevel, 10, 22, 736, 34);
    place(lblValues, 14, 62, 420, 24);
    place(gbP, 440, 54, 132, 38);
    place(edP1, 10, 16, 30, 20);
    place(edP2, 50, 16, 30, 20);
    place(edP3, 90, 16, 30, 20);
    place(bbKal, 578, 58, 172, 30);

    // Row of small groups
    // "DeltaDigits(50/100/200ms)" needs the room of both groups it stands in for.
    place(gbOn, 8, 106, 99, 92);
    place(edOn, 8, 36, 60, 26);
    place(udOn, 68, 36, 18, 26);
    place(gbOff, 111, 106, 99, 92);
    place(edOff, 8, 36, 60, 26);
    place(udOff, 68, 36, 18, 26);
    place(gbDeltaDigits, 8, 106, 202, 92);
    place(edDeltaDigits, 47, 34, 80, 32);
    place(udDeltaDigits, 127, 34, 22, 32);
    {
        QFont big = edDeltaDigits->font();
        big.setPixelSize(s(20));
        edDeltaDigits->setFont(big);
    }
    place(rgReaction, 214, 106, 164, 92);
    place(rgVibration, 382, 106, 72, 92);
    place(gbStatus, 458, 106, 186, 92);
    // Each lit LED shares its spot with the white one.
    const int ledX[3] = {8, 52, 96};
    QLabel* lit[3] = {imgL1, imgL2, imgL3};
    QLabel* white[3] = {imgL1ws, imgL2ws, imgL3ws};
    for (int i = 0; i < 3; ++i) {
        place(lit[i], ledX[i], 24, 41, 17);
        place(white[i], ledX[i], 24, 41, 17);
    }
    place(imgI1, 8, 54, 25, 25);
    place(imgI2, 36, 54, 25, 25);
    place(imgT, 66, 54, 71, 25);
    place(imgQ, 142, 46, 41, 33);
    place(gbVersion, 648, 106, 116, 92);
    place(lblVersion, 8, 24, 52, 22);
    place(lblWVer, 60, 24, 52, 22);
    place(lblID, 8, 52, 72, 22);
    place(bbReadVersion, 80, 50, 30, 30);

    // Left column
    place(rgTaster, 8, 204, 150, 84);
    place(edDynamisch, 166, 236, 96, 26);
    place(udDynamisch, 262, 236, 20, 26);
    place(edCountFF, 166, 268, 120, 22);
    place(rgAusgang, 8, 292, 300, 64);
    place(gbLED, 8, 360, 300, 340);
    const char* rowLabels[8] = {"Taster Ein->", "Taster Aus->", "Ausgang Ein->", "Ausgang Aus->",
                                "Eingang#1->",  "Eingang#2->",  "EIN->",         "<Blink>"};
    const int colX[5] = {142, 168, 194, 232, 258};
    const char* heads[5] = {"R", "G", "B", "1", "2"};
    const QColor headColours[3] = {Qt::red, QColor(0, 0x80, 0), Qt::blue};
    for (int c = 0; c < 5; ++c) {
        QLabel* h = plainLabel(gbLED, QString::fromUtf8(heads[c]), colX[c], 18, 20, 18);
        h->setAlignment(Qt::AlignCenter);
        if (c < 3) setFontColour(h, headColours[c], true);
        if (c == 3) h->setToolTip(QStringLiteral("LED-Reihe 1 aktiv"));
        if (c == 4) h->setToolTip(QStringLiteral("LED-Reihe 2 aktiv"));
    }
    const auto rowY = [](int row) { return 38 + row * 24 + (row == 7 ? 14 : 0); };
    for (int row = 0; row < 8; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (row < 7) {
            QLabel* l =
                plainLabel(gbLED, QString::fromUtf8(rowLabels[row]), 10, rowY(row), 128, 20);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        place(cbLED1_[r], colX[0] + 2, rowY(row), 17, 20);
        place(cbLED2_[r], colX[1] + 2, rowY(row), 17, 20);
        place(cbLED3_[r], colX[2] + 2, rowY(row), 17, 20);
        if (row < 7) {
            place(cb1_on[r], colX[3] + 2, rowY(row), 17, 20);
            place(cb2_on[r], colX[4] + 2, rowY(row), 17, 20);
        }
    }
    for (int c = 0; c < 3; ++c) {
        QLabel* bar = plainLabel(gbLED, QStringLiteral("|"), colX[c], rowY(6) + 20, 20, 14);
        bar->setAlignment(Qt::AlignCenter);
    }
    // Row 7: the blink interval, then the label, then the blink colours.
    place(edBlink, 10, rowY(7), 44, 22);
    place(udBlink, 54, rowY(7), 18, 22);
    QLabel* blink = plainLabel(gbLED, QStringLiteral("<Blink>"), 76, rowY(7), 62, 20);
    blink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int barTop = rowY(7) + 28;
    place(tbLED1, colX[0], barTop, 22, 82);
    place(tbLED2, colX[1], barTop, 22, 82);
    place(tbLED3, colX[2], barTop, 22, 82);
    plainLabel(gbLED, QStringLiteral("max"), 100, barTop, 40, 18)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    plainLabel(gbLED, QStringLiteral("Helligkeit"), 50, barTop + 32, 90, 18)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    plainLabel(gbLED, QStringLiteral("min"), 100, barTop + 64, 40, 18)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Right side
    place(cbDeltaTast, 316, 204, 274, 22);
    place(lblUpdate, 590, 204, 170, 22);
    place(Memo1, 316, 228, 448, 262);
    {
        QFont memoFont = Memo1->font();
        memoFont.setPixelSize(s(17));
        Memo1->setFont(memoFont);
    }
    place(pbAktiv, 316, 494, 448, 12);
    place(bbTest, 316, 512, 92, 82);
    place(gbDongle, 412, 508, 352, 86);
    place(bbSearchCom, 10, 20, 34, 28);
    place(cbCom, 50, 22, 290, 26);
    place(bbConnect, 10, 52, 160, 28);
    place(bbDisconnect, 180, 52, 160, 28);
    place(edComment, 316, 600, 330, 26);
    place(lblCounts, 650, 602, 112, 22);

    // Bottom groups
    place(GroupBox1, 316, 630, 110, 72);
    place(bbLoad, 321, 648, 100, 24);
    place(bbSave, 321, 674, 100, 24);
    place(GroupBox3, 430, 630, 234, 72);
    place(bbRead, 6, 14, 84, 56);
    place(sbAbfrage, 94, 22, 40, 40);
    place(bbSend, 138, 16, 90, 54);
    place(bInfo, 190, 0, 40, 16);
    place(gbUpdate, 668, 630, 96, 72);
    place(bbUpdate, 6, 14, 84, 56);
    bbLoad->raise();
    bbSave->raise();

    setImages(s(20));
}

void TForm1::setImages(int iconSize) {
    using namespace widgets::image;
    const QSize small(iconSize, iconSize);
    const QSize large(iconSize * 3 / 2, iconSize * 3 / 2);
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {bbKal, kCalibrate},           {bbReadVersion, kReadVersion}, {bbTest, kOutputTest},
        {bbSearchCom, kSearchPorts},   {bbConnect, kConnect},         {bbDisconnect, kDisconnect},
        {bbLoad, kLoadFile},           {bbSave, kSaveFile},           {bbRead, kReadUnit},
        {sbAbfrage, kContinuousQuery}, {bbSend, kSendUnit},           {bbUpdate, kFirmwareUpdate},
    };
    for (const auto& [b, name] : buttons) {
        b->setIcon(widgets::icon(name));
        b->setIconSize(small);
    }
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{bbRead, bbUpdate, bbTest,
                                                                      sbAbfrage, bbReadVersion})
        b->setIconSize(large);
    const std::pair<QLabel*, const char*> pictures[] = {
        {imgL1, kLedRed},        {imgL2, kLedGreen},     {imgL3, kLedBlue}, {imgL1ws, kLedRedOff},
        {imgL2ws, kLedGreenOff}, {imgL3ws, kLedBlueOff}, {imgI1, kInput1},  {imgI2, kInput2},
        {imgT, kButtonPressed},  {imgQ, kOutputOn},
    };
    for (const auto& [label, name] : pictures)
        label->setPixmap(widgets::picture(name, label->size(), devicePixelRatioF()));
}

}  // namespace ombrel
