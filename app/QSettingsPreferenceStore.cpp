#include "QSettingsPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "StoredPreferenceValue.h"

namespace ombrel {

QSettingsPreferenceStore::QSettingsPreferenceStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tessaro"),
                QStringLiteral("Ombrel5")) {}

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString& iniFile)
    : settings_(iniFile, QSettings::IniFormat) {}

// The key is a file here; QSettings writes one only when a value changes. NewOnly never
// truncates a file that is already there, even one made meanwhile by another instance.
void QSettingsPreferenceStore::createKeyIfAbsent() {
    const QString path = settings_.fileName();
    if (QFileInfo::exists(path)) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Should this fail (a folder without write access), the close's save fails alike.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.close();
}

PreferenceStore::IntValue QSettingsPreferenceStore::readInt(const QString& name) {
    if (!settings_.contains(name)) return {};
    return IntFromStoredValue(settings_.value(name));
}

PreferenceStore::StringValue QSettingsPreferenceStore::readString(const QString& name) {
    if (!settings_.contains(name)) return {};
    return StringFromStoredValue(settings_.value(name));
}

void QSettingsPreferenceStore::writeInt(const QString& name, qint32 value) {
    settings_.setValue(name, value);
}

void QSettingsPreferenceStore::writeString(const QString& name, const QString& value) {
    settings_.setValue(name, value);
}

void QSettingsPreferenceStore::flush() {
    settings_.sync();
}

}  // namespace ombrel
