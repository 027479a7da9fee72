#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <exception>
#include <memory>

#include "QSettingsPreferenceStore.h"
#include "QtPlatformServices.h"
#include "SimulatorPanel.h"
#include "TForm1.h"
#include "app/localisation/Localisation.h"
#include "app/widgets/Images.h"
#include "dongle/AdapterLayer.h"
#include "dongle/LibFtdiBackend.h"
#include "service/MainWindowLink.h"
#include "service/TForm2.h"
#include "sim/SimAdapterLibrary.h"

namespace {

// A simulated unit as it leaves the factory: sensible settings, calibrated once.
void setUpAsDelivered(ombrel::sim::SimUnit& unit) {
    const std::uint8_t settings[16] = {0x00, 0x00, 0x96, 0x01, 0x02, 0x04, 190,  195,
                                       0,    2,    2,    2,    50,   0x7F, 0x00, 1};
    std::copy(std::begin(settings), std::end(settings), unit.eeprom.begin());
    unit.sensor.references = {16000, 16000, 16000};
    const std::uint8_t history[][2] = {{0xF0, 12},  {0xF1, 11},  {0xF2, 26}, {0xE6, 'S'},
                                       {0xE7, 'I'}, {0xE8, 'M'}, {0xFE, 1}};
    for (const auto& [address, value] : history) unit.eeprom[address] = value;
}

// The adapters of --simulate: one with a unit behind it, optionally a second one and a
// chip of another kind that the port search must skip.
std::unique_ptr<ombrel::AdapterLibrary> simulatedAdapters(ombrel::Clock& clock, int count,
                                                          bool otherChip) {
    auto sim = std::make_unique<ombrel::sim::SimAdapterLibrary>(clock);
    if (otherChip) sim->addOtherChip();
    for (int i = 0; i < count; ++i) {
        ombrel::sim::SimAdapterConfig config;
        config.eepromWord43 = static_cast<std::uint16_t>(0x1234 + i);
        setUpAsDelivered(*sim->addAdapter(config).unit());
    }
    return sim;
}

int run(QApplication& app) {
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Setup tool for Taster units"));
    args.addHelpOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Use the built-in simulated unit."));
    const QCommandLineOption simAdapters(QStringLiteral("sim-adapters"),
                                         QStringLiteral("Number of simulated adapters (1-4)."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption simOther(QStringLiteral("sim-other-chip"),
                                      QStringLiteral("Attach a simulated dual-channel chip too."));
    args.addOptions({simulate, simAdapters, simOther});
    args.process(app);

    ombrel::SteadyClock clock;
    std::unique_ptr<ombrel::AdapterLibrary> library;
    if (args.isSet(simulate)) {
        const int n = std::clamp(args.value(simAdapters).toInt(), 1, 4);
        library = simulatedAdapters(clock, n, args.isSet(simOther));
    } else {
        library = std::make_unique<ombrel::LibFtdiBackend>(clock);
    }
    ombrel::AdapterLayer adapters(*library, clock);
    ombrel::QtPlatformServices platform(clock);
    ombrel::QSettingsPreferenceStore preferences;

    ombrel::TForm2 eepromWindow;
    ombrel::TForm1 window({adapters, clock, platform, preferences, &eepromWindow});
    eepromWindow.attach(ombrel::MainWindowLink(window));
    platform.setParentWindow(&window);
    window.setWindowIcon(QApplication::windowIcon());
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - window.rect().center());
    }
    window.show();
    // With --simulate, a panel to press the simulated unit's button and watch its level.
    const auto simulatorPanel = ombrel::ShowSimulatorPanel(*library, clock, &window);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel-Manager"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(ombrel::widgets::icon(ombrel::widgets::image::kWindowIcon));
    ombrel::SetUpTextDomain(QCoreApplication::applicationDirPath().toStdString());
    try {
        return run(app);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromLocal8Bit(e.what()));
        return 0;
    }
}
