// libFuzzer target for the preferences loader on a damaged store. Each input is the file
// the program keeps its preferences in on Linux (QSettings' INI format), as a crash, a full
// disk or a hand edit might leave it. Loading must give every value either as stored or
// its default, with a line for each value of the wrong kind; saving then rewrites the
// values the program owns, and a second load must give exactly what was saved.
//
// The file's values are read in memory into a store that reads them by the same rules as
// the window's QSettings store: a QSettings object and a file for every input held the
// fuzzer to below a thousand inputs a second. With FUZZ_THROUGH_FILES set (run.sh sets it
// for the corpus) each input also goes through a real file and QSettings' own reader.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Preferences.h"
#include "app/QSettingsPreferenceStore.h"
#include "fuzz/InMemoryPreferenceStore.h"
#include "fuzz/QSettingsIniText.h"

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

struct Loaded {
    ombrel::Preferences preferences;
    QStringList problems;
};

// Loads as the window starts, then saves as it closes and as the two keywords store their
// switches. Returns what was loaded (and so saved).
Loaded LoadAndSave(ombrel::PreferenceStore& store) {
    Loaded loaded;
    loaded.preferences = ombrel::LoadPreferences(store, &loaded.problems);
    for (const QString& line : loaded.problems) {
        if (!line.startsWith(QStringLiteral("Gespeicherter Wert \""))) std::abort();
    }
    ombrel::SavePreferences(store, loaded.preferences);
    ombrel::StoreConfirmSwitch(store, loaded.preferences.confirm);
    ombrel::StoreServiceMode(store, loaded.preferences.serviceMode);
    return loaded;
}

void CheckLoadsAsSaved(ombrel::PreferenceStore& store, const ombrel::Preferences& saved) {
    QStringList problems;
    const ombrel::Preferences again = ombrel::LoadPreferences(store, &problems);
    if (!problems.isEmpty() || !Same(again, saved)) std::abort();
}

Loaded CheckInMemory(QByteArrayView text) {
    ombrel::fuzz::InMemoryPreferenceStore store(ombrel::fuzz::ReadQSettingsIni(text));
    Loaded loaded = LoadAndSave(store);
    CheckLoadsAsSaved(store, loaded.preferences);
    return loaded;
}

// Also checks that QSettings read the file as the in-memory reading did, so that reading
// stays true to Qt's for every input of the corpus.
void CheckThroughFile(QByteArrayView text, const Loaded& inMemory) {
    static const std::string dir = ScratchDir();
    static const std::string file = dir + "/prefs.ini";
    const QString path = QString::fromStdString(file);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        out.write(text.data(), text.size());
    }
    // One file for every input, each with a time of its own: QSettings keeps what it read
    // of a file by name and reads it again when its size or time changed, so it never hands
    // out the last input's values. (A new name per input kept that cache growing, and the
    // growth made the fuzzer hunt for leaks after every input.)
    static long long inputNumber = 0;
    ++inputNumber;
    const timespec times[2] = {{inputNumber, 0}, {inputNumber, 0}};
    if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) std::abort();

    Loaded loaded;
    {
        ombrel::QSettingsPreferenceStore store(path);
        loaded = LoadAndSave(store);
    }
    if (!Same(loaded.preferences, inMemory.preferences) || loaded.problems != inMemory.problems)
        std::abort();
    ombrel::QSettingsPreferenceStore store(path);
    CheckLoadsAsSaved(store, loaded.preferences);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool throughFiles = std::getenv("FUZZ_THROUGH_FILES") != nullptr;
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    const Loaded inMemory = CheckInMemory(text);
    if (throughFiles) CheckThroughFile(text, inMemory);
    return 0;
}
