#pragma once

#include <QSettings>

#include "PreferenceStore.h"

namespace ombrel {

// Preferences in QSettings under organisation "tessaro", application "Ombrel5": on Windows
// exactly the registry key HKCU\Software\tessaro\Ombrel5, on Linux a per-user file.
class QSettingsPreferenceStore final : public PreferenceStore {
public:
    QSettingsPreferenceStore();
    // For tests: the native store under names of their own, not the program's key.
    QSettingsPreferenceStore(const QString& organisation, const QString& application);
    // For tests: the same layout in a file of one's own.
    explicit QSettingsPreferenceStore(const QString& iniFile);

    void createKeyIfAbsent() override;
    IntValue readInt(const QString& name) override;
    StringValue readString(const QString& name) override;
    void writeInt(const QString& name, qint32 value) override;
    void writeString(const QString& name, const QString& value) override;
    void flush() override;

private:
    QSettings settings_;
};

}  // namespace ombrel
