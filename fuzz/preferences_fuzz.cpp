// libFuzzer target for the preferences loader on a damaged store. Each input is the file
// the program keeps its preferences in on Linux (QSettings' INI format), as a crash, a full
// disk or a hand edit might leave it. Loading must give every value either as stored or
// its default, with a line for each value of the wrong kind; saving then rewrites the
// values the program owns, and a second load must give exactly what was saved.
#include <stdlib.h>

#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Preferences.h"
#include "app/QSettingsPreferenceStore.h"

namespace {

std::string ScratchDir() {
    const char* base = std::getenv("FUZZ_SCRATCH");
    std::string pattern = std::string(base ? base : "/tmp") + "/ombrel-prefs-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

bool Same(const ombrel::Preferences& a, const ombrel::Preferences& b) {
    return a.portId == b.portId && a.selectorPosition == b.selectorPosition &&
           a.confirm == b.confirm && a.serviceMode == b.serviceMode && a.record == b.record &&
           a.initials == b.initials;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = ScratchDir();
    // A new name for every input: QSettings keeps what it read of a file by its name.
    static unsigned long long n = 0;
    const QString path = QString::fromStdString(dir) + QStringLiteral("/prefs-%1.ini").arg(++n);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    ombrel::Preferences loaded;
    {
        ombrel::QSettingsPreferenceStore store(path);
        QStringList problems;
        loaded = ombrel::LoadPreferences(store, &problems);
        for (const QString& line : problems) {
            if (!line.startsWith(QStringLiteral("Gespeicherter Wert \""))) std::abort();
        }
        ombrel::SavePreferences(store, loaded);
        ombrel::StoreConfirmSwitch(store, loaded.confirm);
        ombrel::StoreServiceMode(store, loaded.serviceMode);
    }
    {
        ombrel::QSettingsPreferenceStore store(path);
        QStringList problems;
        const ombrel::Preferences again = ombrel::LoadPreferences(store, &problems);
        if (!problems.isEmpty() || !Same(again, loaded)) std::abort();
    }
    QFile::remove(path);
    return 0;
}
