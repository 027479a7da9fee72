#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <memory>

#include "dongle/AdapterLayer.h"
#include "dongle/LibFtdiBackend.h"
#include "sim/SimAdapterLibrary.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel-Manager"));
    const bool simulate = QApplication::arguments().contains(QStringLiteral("--simulate"));

    ombrel::SteadyClock clock;
    std::unique_ptr<ombrel::AdapterLibrary> library;
    if (simulate) {
        auto sim = std::make_unique<ombrel::sim::SimAdapterLibrary>(clock);
        sim->addAdapter();
        library = std::move(sim);
    } else {
        library = std::make_unique<ombrel::LibFtdiBackend>(clock);
    }
    ombrel::AdapterLayer adapters(*library, clock);

    QStringList lines{QStringLiteral("Ombrel-Manager V5.32")};
    for (const auto& entry : adapters.ListAdapters(50))
        lines << QStringLiteral("port-ID: %1").arg(entry.portId);
    QLabel window(lines.join(QLatin1Char('\n')));
    window.setMinimumSize(320, 120);
    window.show();
    return QApplication::exec();
}
