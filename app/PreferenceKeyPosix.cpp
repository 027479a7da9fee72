#include "PreferenceKey.h"

namespace ombrel {

// Here the native store is a file of the user's configuration folder.
void CreateNativePreferenceKeyIfAbsent(const QSettings& settings) {
    CreatePreferenceFileIfAbsent(settings.fileName());
}

}  // namespace ombrel
