#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "PreferenceKey.h"

namespace ombrel {

// QSettings writes the file only when a value changes. NewOnly never truncates a file that
// is already there, even one made meanwhile by another instance.
void CreatePreferenceFileIfAbsent(const QString& path) {
    if (QFileInfo::exists(path)) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.close();
}

}  // namespace ombrel
