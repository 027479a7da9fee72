#include "app/service/TForm2.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/widgets/UpDown.h"
#include "dongle/Text.h"
#include "service/EepromService.h"

namespace ombrel {
namespace {

template <typename T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An edit field with its spinner beside it; the spinner shows its position in the edit
// and takes a number typed there when it lies within the range.
widgets::UpDown* spinner(QWidget* parent, QLineEdit*& edit, const char* editName,
                         const char* upDownName, int maximum) {
    edit = named(new QLineEdit(QStringLiteral("0"), parent), editName);
    auto* u = named(new widgets::UpDown(parent), upDownName);
    u->setRange(0, maximum);
    u->setPosition(0);
    u->setBuddy(edit);
    return u;
}

QLayout* editWithSpinner(QLineEdit* edit, widgets::UpDown* u) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    row->addWidget(u);
    return row;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("EEprom"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // A service window left open must not keep the program running once the main window
    // is closed; its own close box only hides it (it is not deleted on close).
    setAttribute(Qt::WA_QuitOnClose, false);
    buildControls();
    connect(bWrite, &QPushButton::clicked, this, [this] { bWriteClick(); });
    connect(bRead, &QPushButton::clicked, this, [this] { bReadClick(); });
    connect(udAdrStart, &widgets::UpDown::clicked, this, [this] { udAdrStartClick(); });
}

void TForm2::buildControls() {
    gbWrite = named(new QGroupBox(QStringLiteral("WriteEEprom"), this), "gbWrite");
    Label1 = named(new QLabel(QStringLiteral("Adress"), gbWrite), "Label1");
    udAdress = spinner(gbWrite, edAdress, "edAdress", "udAdress", kEepromLastWritableAddress);
    Label2 = named(new QLabel(QStringLiteral("Data"), gbWrite), "Label2");
    udData = spinner(gbWrite, edData, "edData", "udData", 0xFF);
    bWrite = named(new QPushButton(QStringLiteral("Write"), gbWrite), "bWrite");
    auto* write = new QGridLayout(gbWrite);
    write->addWidget(Label1, 0, 0);
    write->addLayout(editWithSpinner(edAdress, udAdress), 0, 1);
    write->addWidget(Label2, 1, 0);
    write->addLayout(editWithSpinner(edData, udData), 1, 1);
    write->addWidget(bWrite, 2, 0, 1, 2);

    GroupBox1 = named(new QGroupBox(QStringLiteral("ReadEEprom"), this), "GroupBox1");
    Label3 = named(new QLabel(QStringLiteral("from"), GroupBox1), "Label3");
    udAdrStart = spinner(GroupBox1, edAdrStart, "edAdrStart", "udAdrStart", kEepromLastAddress);
    Label4 = named(new QLabel(QStringLiteral("to"), GroupBox1), "Label4");
    udAdrEnd = spinner(GroupBox1, edAdrEnd, "edAdrEnd", "udAdrEnd", kEepromLastAddress);
    bRead = named(new QPushButton(QStringLiteral("Read"), GroupBox1), "bRead");
    auto* read = new QGridLayout(GroupBox1);
    read->addWidget(Label3, 0, 0);
    read->addLayout(editWithSpinner(edAdrStart, udAdrStart), 0, 1);
    read->addWidget(Label4, 1, 0);
    read->addLayout(editWithSpinner(edAdrEnd, udAdrEnd), 1, 1);
    read->addWidget(bRead, 2, 0, 1, 2);

    auto* groups = new QHBoxLayout(this);
    groups->addWidget(gbWrite);
    groups->addWidget(GroupBox1);
}

void TForm2::attach(EepromWindowLink link) {
    link_.emplace(std::move(link));
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TForm2::bWriteClick() {
    if (!link_) return;
    // Asked every time, whatever the main window's confirmation switch says: a wrong byte
    // can leave the unit unusable.
    if (!link_->platform.askYesNo(
            _("ACHTUNG:\nSoll das EEprom an der angegebenen Adresse überschrieben werden?\n")))
        return;
    const DeviceOperation operation(link_->device);
    const FtHandle handle = link_->openOnDemand();
    if (handle == 0) return;
    bWrite->setEnabled(false);
    WriteEepromByte(link_->adapters, handle, static_cast<std::uint8_t>(udAdress->position()),
                    static_cast<std::uint8_t>(udData->position()));
    bWrite->setEnabled(true);
}

void TForm2::bReadClick() {
    if (!link_) return;
    const DeviceOperation operation(link_->device);
    const FtHandle handle = link_->openOnDemand();
    if (handle == 0) return;
    bRead->setEnabled(false);
    link_->log.ClearLog();
    // The run blocks the program, so the end cannot change while it goes.
    ListEepromRange(link_->adapters, link_->platform, link_->log, handle, udAdrStart->position(),
                    udAdrEnd->position());
    bRead->setEnabled(true);
}

void TForm2::udAdrStartClick() {
    udAdrEnd->setPosition(udAdrStart->position());
}

}  // namespace ombrel
