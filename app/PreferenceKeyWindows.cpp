// Here the native store is a registry key. QSettings names it
// "\\HKEY_CURRENT_USER\Software\..." as its file name, which taken as a path is a share on a
// network server: no file there is ever made, and looking for one may wait on the network.
#include "PreferenceKey.h"
// windows.h last: it defines macros that other headers' names collide with.
#include <windows.h>

namespace ombrel {

void CreateNativePreferenceKeyIfAbsent(const QSettings& settings) {
    // The key QSettings reads and writes for a user-scope store of this organisation and
    // application.
    const QString path = QStringLiteral("Software\\%1\\%2")
                             .arg(settings.organizationName(), settings.applicationName());
    HKEY key = nullptr;
    // Opens the key when it is there already; reading is all that needs to be allowed.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

}  // namespace ombrel
