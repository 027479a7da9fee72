#include "QSettingsPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QVariant v = settings_.value(name);
    bool ok = false;
    // A 32-bit value: the registry's DWORD; the port ID is stored as its signed image.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return {Read::WrongType, 0};
    return {Read::Ok, static_cast<qint32>(static_cast<quint32>(n))};
}

PreferenceStore::StringValue QSettingsPreferenceStore::readString(const QString& name) {
    if (!settings_.contains(name)) return {};
    const QVariant v = settings_.value(name);
    if (!v.canConvert<QString>() || v.typeId() == QMetaType::QStringList)
        return {Read::WrongType, {}};
    return {Read::Ok, v.toString()};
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
