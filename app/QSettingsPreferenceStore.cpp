#include "QSettingsPreferenceStore.h"

#include "PreferenceKey.h"
#include "StoredPreferenceValue.h"

namespace ombrel {

QSettingsPreferenceStore::QSettingsPreferenceStore()
    : QSettingsPreferenceStore(QStringLiteral("tessaro"), QStringLiteral("Ombrel5")) {}

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString& organisation,
                                                   const QString& application)
    : settings_(QSettings::NativeFormat, QSettings::UserScope, organisation, application) {}

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString& iniFile)
    : settings_(iniFile, QSettings::IniFormat) {}

// The ini-file store is a file on every platform; where the native store lives is the
// platform's affair.
void QSettingsPreferenceStore::createKeyIfAbsent() {
    if (settings_.format() == QSettings::NativeFormat)
        CreateNativePreferenceKeyIfAbsent(settings_);
    else
        CreatePreferenceFileIfAbsent(settings_.fileName());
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
