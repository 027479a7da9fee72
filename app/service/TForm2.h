#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "dongle/AdapterLayer.h"
#include "dongle/DeviceActivity.h"
#include "dongle/Log.h"
#include "dongle/PlatformServices.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrel {

namespace widgets {
class UpDown;
}

// What the EEPROM window borrows from the main window: its adapter, its log and the
// desktop services. Everything referred to outlives the window's use of it.
struct EepromWindowLink {
    AdapterLayer& adapters;
    PlatformServices& platform;
    Log& log;  // the main window's log
    // Opens the main window's adapter unless one is open already (colouring its port
    // selector by the outcome). The open handle, or 0 when none could be opened.
    std::function<FtHandle()> openOnDemand;
    // The main window's count of running device operations, which keeps the continuous
    // query's ticks out of this window's exchanges.
    DeviceActivity& device;
};

// The EEPROM service window: writes one byte to one address and lists a range of
// addresses in the main window's log. Created hidden at start; a keyword shows it and its
// close box hides it again. Its texts are English in its definition and never translated;
// only the write question goes through the catalog.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Connects the window to the main window once that exists (it is created after this
    // one). Until then the buttons do nothing.
    void attach(EepromWindowLink link);

    // Events, named as in the window definition.
    void bWriteClick();
    void bReadClick();
    void udAdrStartClick();

    // --- Controls, named as in the window definition ---
    QGroupBox* gbWrite;
    QLabel* Label1;
    QLineEdit* edAdress;
    widgets::UpDown* udAdress;
    QLabel* Label2;
    QLineEdit* edData;
    widgets::UpDown* udData;
    QPushButton* bWrite;
    QGroupBox* GroupBox1;
    QLabel* Label3;
    QLineEdit* edAdrStart;
    widgets::UpDown* udAdrStart;
    QLabel* Label4;
    QLineEdit* edAdrEnd;
    widgets::UpDown* udAdrEnd;
    QPushButton* bRead;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();

    std::optional<EepromWindowLink> link_;
    bool centred_ = false;
};

}  // namespace ombrel
