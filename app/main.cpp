#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlatformPlugin.h"
#include "QSettingsPreferenceStore.h"
#include "QtPlatformServices.h"
#include "SimulatorPanel.h"
#include "TForm1.h"
#include "UsbEmulation.h"
#include "app/service/MainWindowLink.h"
#include "app/service/TForm2.h"
#include "app/widgets/Images.h"
#include "dongle/AdapterLayer.h"
#include "dongle/RealBackend.h"
#include "dongle/Text.h"
#include "dongle/Utf8Path.h"
#include "locale/Localisation.h"
#include "sim/DeliveredUnit.h"
#include "sim/SimAdapterLibrary.h"

namespace {

// The adapters of --simulate: one with a unit behind it, optionally a second one and a
// chip of another kind that the port search must skip.
std::unique_ptr<ombrel::AdapterLibrary> simulatedAdapters(ombrel::Clock& clock, int count,
                                                          bool otherChip) {
    auto sim = std::make_unique<ombrel::sim::SimAdapterLibrary>(clock);
    if (otherChip) sim->addOtherChip();
    for (int i = 0; i < count; ++i) {
        ombrel::sim::SimAdapterConfig config;
        config.eepromWord43 = static_cast<std::uint16_t>(0x1234 + i);
        ombrel::sim::SimAdapter& adapter = sim->addAdapter(config);
        adapter.keepRecords(false);
        ombrel::sim::SetUpAsDelivered(*adapter.unit());
    }
    return sim;
}

struct UsbSimulation {
    bool wanted = false;
    std::string problem;  // why it cannot run, if it cannot
};

int run(QApplication& app, const UsbSimulation& usb) {
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Setup tool for Taster units"));
    args.addHelpOption();
    // --simulate=usb is taken off the arguments before they get here (UsbEmulation.h).
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Use the built-in simulated unit; --simulate=usb runs it behind FTDI "
                       "chips emulated %1.")
            .arg(QString::fromUtf8(ombrel::kUsbSimulationPath)));
    const QCommandLineOption simAdapters(QStringLiteral("sim-adapters"),
                                         QStringLiteral("Number of simulated adapters (1-4)."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption simOther(QStringLiteral("sim-other-chip"),
                                      QStringLiteral("Attach a simulated dual-channel chip too."));
    const QCommandLineOption selfTest(
        QStringLiteral("self-test"),
        QStringLiteral("Start, search for adapters, print the log to standard output and quit."));
    const QCommandLineOption backend(
        QStringLiteral("backend"),
        QStringLiteral("Adapter library for real adapters: libftdi (the default on Linux) or d2xx "
                       "(FTDI's D2XX driver, the default on Windows). Without it, "
                       "OMBREL_BACKEND decides."),
        QStringLiteral("libftdi|d2xx"));
    args.addOptions({simulate, simAdapters, simOther, selfTest, backend});
    args.process(app);

    ombrel::SteadyClock clock;
    std::unique_ptr<ombrel::AdapterLibrary> library;
    std::vector<ombrel::sim::SimUnit*> emulatedUnits;
    std::string backendProblem;
    if (usb.wanted) {
        const int n = std::clamp(args.value(simAdapters).toInt(), 1, 4);
        ombrel::UsbSimulatedAdapters emulated =
            ombrel::MakeUsbSimulatedAdapters(clock, n, args.isSet(simOther), usb.problem);
        emulatedUnits = std::move(emulated.units);
        library = std::move(emulated.library);
    } else if (args.isSet(simulate)) {
        const int n = std::clamp(args.value(simAdapters).toInt(), 1, 4);
        library = simulatedAdapters(clock, n, args.isSet(simOther));
    } else {
        std::string error;
        const std::optional<ombrel::BackendKind> kind =
            ombrel::ChooseBackend(args.value(backend).toStdString(), error);
        if (!kind) throw std::runtime_error(error);
        ombrel::RealBackend real = ombrel::MakeRealBackend(*kind, clock);
        library = std::move(real.library);
        backendProblem = real.problem;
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
    // The search found nothing; the log says why (the D2XX driver is not installed).
    if (!backendProblem.empty()) window.AppendLog(ombrel::_(backendProblem.c_str()));
    if (args.isSet(selfTest)) {
        // Shows that the program starts where it was put and finds its catalog there.
        const QStringList lines = window.logLines();
        for (const QString& line : lines) std::printf("%s\n", line.toUtf8().constData());
        window.close();
        return lines.isEmpty() ? 1 : 0;
    }
    // With --simulate, a panel to press the simulated unit's button and watch its level.
    const auto simulatorPanel = usb.wanted
                                    ? ombrel::ShowSimulatorPanel(emulatedUnits, clock, &window)
                                    : ombrel::ShowSimulatorPanel(*library, clock, &window);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    UsbSimulation usb;
    usb.wanted = ombrel::TakeUsbSimulationArgument(argc, argv);
    // Returns only when the stand-in is in place already or cannot be put there.
    if (usb.wanted) usb.problem = ombrel::ReenterWithUsbStandIn(argc, argv);
    ombrel::ChoosePlatformPluginOptions();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel-Manager"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(ombrel::widgets::icon(ombrel::widgets::image::kWindowIcon));
    // As UTF-8 text: a plain string would be read in the narrow code page on Windows.
    ombrel::SetUpTextDomain(ombrel::Utf8Path(QCoreApplication::applicationDirPath().toStdString()));
    try {
        return run(app, usb);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromLocal8Bit(e.what()));
        return 0;
    }
}
