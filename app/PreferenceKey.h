#pragma once

#include <QSettings>
#include <QString>

namespace ombrel {

// The preferences' key exists from the first start on, although QSettings makes it only
// with the first write. Each of these leaves an existing key as it is, and ignores a failure
// to create one: the close's save then fails alike, and a start never does.

// A store kept in a file (the INI file on every platform, the native store where that is a
// file): the empty file, with its folders.
void CreatePreferenceFileIfAbsent(const QString& path);

// The native store of the current user: one file per platform. On Windows the registry key
// HKEY_CURRENT_USER\Software\<organisation>\<application>, elsewhere the file QSettings
// names.
void CreateNativePreferenceKeyIfAbsent(const QSettings& settings);

}  // namespace ombrel
