// The update command: firmware from an Intel HEX file into the unit.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/TForm1.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/AdapterLayer.h"
#include "dongle/PlatformServices.h"
#include "dongle/Text.h"
#include "firmware/Bootloader.h"
#include "firmware/UpdateRun.h"

namespace ombrel {
namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// The main window's display of a programming run.
class WindowFlashView final : public FlashView {
public:
    explicit WindowFlashView(TForm1& form) : form_(form) {}

    void ShowProgress(int maximum, Rgb bar) override {
        form_.pbAktiv->setMaximum(maximum);
        form_.pbAktiv->setVisible(true);
        form_.pbAktiv->setBarColor(ToQColor(bar));
    }
    void SetProgress(int position) override { form_.pbAktiv->setValue(position); }
    void SetWarningBackground(Rgb colour) override {
        form_.lblUpdate->setAutoFillBackground(true);
        SetRole(form_.lblUpdate, QPalette::Window, ToQColor(colour));
    }
    void RestoreAdapterColours() override {
        form_.setSelectorColour(SelectorColour::Normal);
        SetRole(form_.gbDongle, QPalette::Window,
                QApplication::palette(form_.gbDongle).color(QPalette::Button));
    }
    void HideProgress(Rgb bar) override {
        form_.pbAktiv->setVisible(false);
        form_.pbAktiv->setBarColor(ToQColor(bar));
    }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::bbUpdateClick() {
    if (state().confirm &&
        !env().platform.askYesNo(
            _("ACHTUNG:\nDas Update wird auf eigene Gefahr durchgeführt.\n\nWird ein laufendes "
              "Update unterbrochen,\nso ist das Gerät nicht mehr funktionsfähig!\n\nIch erkläre "
              "mich damit einverstanden.\n")))
        return;
    const DeviceOperation operation(state().device);

    // These stay disabled afterwards whatever happens: the unit has to be connected again.
    for (QWidget* w : std::initializer_list<QWidget*>{bbRead, bbSend, bbKal, bbTest, sbAbfrage,
                                                      bbReadVersion, bInfo})
        w->setEnabled(false);
    bbUpdate->setVisible(false);
    lblUpdate->setVisible(true);
    setBusy(true);

    WindowFlashView view(*this);
    UpdateSteps steps;
    steps.openAdapter = [this] { return OpenOnDemand() ? state().adapter : FtHandle{0}; };
    steps.chooseFile = [this] {
        return env().platform.openFileName(
            {dlgOpenHex->filter().toStdString(), dlgOpenHex->defaultExtension().toStdString(), {}});
    };
    steps.fileChosen = [this] { SetRole(Memo1, QPalette::Base, QColor(0xFF, 0xFF, 0x00)); };
    RunUpdate(env().adapters, env().platform, log(), state().adapter, state().portId, view, steps);

    lblUpdate->setVisible(false);
    bbUpdate->setVisible(true);
    SetRole(Memo1, QPalette::Base, QApplication::palette(Memo1).color(QPalette::Base));
    setBusy(false);
}

}  // namespace ombrel
