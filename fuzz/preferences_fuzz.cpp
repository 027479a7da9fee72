// libFuzzer target for the preferences loader on a damaged store. Each input is the file
// the program keeps its preferences in on Linux (QSettings' INI format), as a crash, a full
// disk or a hand edit might leave it. Loading must give every value either as stored or
// its default, with a line for each value of the wrong kind; saving then rewrites the
// values the program owns, and a second load must give exactly what was saved.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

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
    static const std::string file = dir + "/prefs.ini";
    const QString path = QString::fromStdString(file);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // One file for every input, each with a time of its own: QSettings keeps what it read
    // of a file by name and reads it again when its size or time changed, so it never hands
    // out the last input's values. (A new name per input kept that cache growing, and the
    // growth made the fuzzer hunt for leaks after every input: 75 inputs a second.)
    static long long inputNumber = 0;
    ++inputNumber;
    const timespec times[2] = {{inputNumber, 0}, {inputNumber, 0}};
    if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) std::abort();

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
    return 0;
}
