#include "Preferences.h"

namespace ombrel {
namespace {

const QString kInitialNames[3] = {QStringLiteral("edP1"), QStringLiteral("edP2"),
                                  QStringLiteral("edP3")};
// The settings bytes are kept under their numbers.
const QString kRecordNames[16] = {
    QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
    QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7"),
    QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
    QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")};

void reportWrongType(QStringList* problems, const QString& name) {
    if (problems) {
        problems->append(
            QStringLiteral("Gespeicherter Wert \"%1\" ist ungültig, Standardwert benutzt")
                .arg(name));
    }
}

template <typename Apply>
void readInto(PreferenceStore& store, const QString& name, QStringList* problems, Apply apply) {
    const PreferenceStore::IntValue v = store.readInt(name);
    if (v.state == PreferenceStore::Read::Ok) apply(v.value);
    if (v.state == PreferenceStore::Read::WrongType) reportWrongType(problems, name);
}

}  // namespace

Preferences LoadPreferences(PreferenceStore& store, QStringList* problems) {
    // The key is there from the first start on, not only after the first close or keyword.
    store.createKeyIfAbsent();
    Preferences p;
    readInto(store, QStringLiteral("ComPort"), problems,
             [&](qint32 v) { p.portId = static_cast<std::uint32_t>(v); });
    readInto(store, QStringLiteral("ComPortIndex"), problems,
             [&](qint32 v) { p.selectorPosition = v; });
    readInto(store, QStringLiteral("Warning"), problems, [&](qint32 v) { p.confirm = v != 0; });
    readInto(store, QStringLiteral("Admin"), problems, [&](qint32 v) { p.serviceMode = v != 0; });
    for (int i = 0; i < 16; ++i) {
        readInto(store, kRecordNames[i], problems, [&](qint32 v) {
            p.record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
        });
    }
    for (int i = 0; i < 3; ++i) {
        const PreferenceStore::StringValue v = store.readString(kInitialNames[i]);
        if (v.state == PreferenceStore::Read::Ok) p.initials[static_cast<std::size_t>(i)] = v.value;
        if (v.state == PreferenceStore::Read::WrongType)
            reportWrongType(problems, kInitialNames[i]);
    }
    return p;
}

void SavePreferences(PreferenceStore& store, const Preferences& prefs) {
    store.writeInt(QStringLiteral("ComPort"), static_cast<qint32>(prefs.portId));
    store.writeInt(QStringLiteral("ComPortIndex"), prefs.selectorPosition);
    for (int i = 0; i < 16; ++i)
        store.writeInt(kRecordNames[i], prefs.record[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i)
        store.writeString(kInitialNames[i], prefs.initials[static_cast<std::size_t>(i)]);
    store.flush();
}

void StoreConfirmSwitch(PreferenceStore& store, bool on) {
    store.writeInt(QStringLiteral("Warning"), on ? 1 : 0);
    store.flush();
}

void StoreServiceMode(PreferenceStore& store, bool on) {
    store.writeInt(QStringLiteral("Admin"), on ? 1 : 0);
    store.flush();
}

}  // namespace ombrel
